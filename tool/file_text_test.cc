#include "tool/file_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "tests/support/test_files.h"
#include "tests/support/utf16.h"

namespace {

std::uint64_t HashOf(const std::string& bytes) {
  return HashOfChunk(RunHashKey(), bytes.data(), bytes.size());
}

std::string RandomBytes(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// What another program may do to a chunk between the check and the write
// pass: change a byte to any other value, wherever it stands (in a lane, in
// the words after them, in the last partial word); change the top bits of
// two words, which a multiplication alone carries nowhere and lets cancel;
// or leave the bytes and change the size.
TEST(HashOfChunkTest, TellsEveryChangedByteAndSize) {
  std::mt19937 random(31);
  const std::string chunk = RandomBytes(random, 75);  // 2 lanes' blocks + 11
  for (std::size_t at = 0; at < chunk.size(); ++at) {
    for (int value = 0; value < 256; ++value) {
      std::string changed = chunk;
      changed[at] = static_cast<char>(value);
      if (changed == chunk) continue;
      ASSERT_NE(HashOf(changed), HashOf(chunk)) << at << " " << value;
    }
  }
  const std::string words = RandomBytes(random, 256);
  for (std::size_t first = 7; first < words.size(); first += 8) {
    for (std::size_t second = first + 8; second < words.size(); second += 8) {
      std::string changed = words;
      changed[first] = static_cast<char>(changed[first] ^ 0x80);
      changed[second] = static_cast<char>(changed[second] ^ 0x80);
      ASSERT_NE(HashOf(changed), HashOf(words)) << first << " " << second;
    }
  }
  std::set<std::uint64_t> zeros;
  for (std::size_t size = 0; size <= 600; ++size) {
    zeros.insert(HashOf(std::string(size, '\0')));
  }
  EXPECT_EQ(zeros.size(), 601u);
}

// A UTF-16 file cut, between two passes, to less than its byte-order mark:
// the next pass finds an empty text, and nothing is written.
TEST(FileTextTest, ReadsAUtf16FileCutBelowItsMark) {
  TemporaryDirectory dir;
  const std::string path = dir.PathOf("file.c");
  for (std::size_t left : {0, 1, 2, 3}) {
    SCOPED_TRACE(left);
    WriteFileBytes(path,
                   InForm("/* a /* b */ c */", SourceForm::kUtf16BigEndian));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    static char buffer[FileText::kChunkSize];
    FileText text(file, RealStreamOps(), buffer);
    std::size_t size = 0;
    ASSERT_TRUE(text.Next(&size));
    EXPECT_EQ(size, 17u);
    std::filesystem::resize_file(std::filesystem::u8path(path), left);
    ASSERT_TRUE(text.Rewind());
    ASSERT_TRUE(text.Next(&size));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(text.AtEnd());
    std::fclose(file);
  }
}

}  // namespace
