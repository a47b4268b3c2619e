#include "tool/file_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "tests/support/test_files.h"
#include "tests/support/utf16.h"
#include "tool/platform.h"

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

// The hash is SipHash-2-4: the reference outputs for the key 00 01 .. 0f
// and the messages 00 01 .. (n - 1), from the algorithm's paper and its
// reference code.
TEST(HashOfChunkTest, IsSipHash24) {
  const HashKey key = {0x0706050403020100u, 0x0f0e0d0c0b0a0908u};
  struct {
    std::size_t size;
    std::uint64_t hash;
  } cases[] = {
      {0, 0x726fdb47dd0e0e31u},
      {1, 0x74f839c593dc67fdu},
      {15, 0xa129ca6149be45e5u},
  };
  for (const auto& c : cases) {
    std::string message;
    for (std::size_t i = 0; i < c.size; ++i) message += static_cast<char>(i);
    EXPECT_EQ(HashOfChunk(key, message.data(), message.size()), c.hash)
        << c.size;
  }
}

// The write pass hashes a chunk in pieces, cut at each replacement: any
// cut gives the hash of the whole.
TEST(HashOfChunkTest, HashesPiecesAsTheirWhole) {
  std::mt19937 random(36);
  const HashKey key = {random(), random()};
  for (int round = 0; round < 500; ++round) {
    const std::string bytes = RandomBytes(random, random() % 200);
    ChunkHash pieces(key);
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t piece =
          std::min<std::size_t>(random() % 20, bytes.size() - at);
      pieces.Add(bytes.data() + at, piece);
      at += piece;
    }
    ASSERT_EQ(pieces.Finish(), HashOfChunk(key, bytes.data(), bytes.size()))
        << round;
  }
}

// A pair of chunks that the unkeyed hash this tool once kept took for one:
// an outer "*/" turned into "*+", and 8 bytes of a // line 32 bytes on
// that made up for it. Keyed, they differ, under this run's key and under
// any other; and the key is drawn anew for each run.
TEST(HashOfChunkTest, TellsApartAPairCraftedToCollide) {
  const std::string before = "/* outer /* inner */ outer */int a;\n// " +
                             std::string(60, '.') +
                             "\n/* x /* y */ z */\nint b;\n";
  std::string crafted = before;
  crafted[28] = '+';
  crafted.replace(56, 8, "\x04\x26\x83\x20....");
  EXPECT_NE(HashOf(crafted), HashOf(before));
  std::mt19937 random(3636);
  for (int round = 0; round < 1000; ++round) {
    const HashKey key = {random() * std::uint64_t{random()}, random()};
    ASSERT_NE(HashOfChunk(key, crafted.data(), crafted.size()),
              HashOfChunk(key, before.data(), before.size()));
  }
  HashKey drawn[2];
  ASSERT_TRUE(DrawRandomBytes(drawn, sizeof drawn));
  EXPECT_FALSE(drawn[0].first == drawn[1].first &&
               drawn[0].second == drawn[1].second);
  EXPECT_NE(HashOfChunk(drawn[0], before.data(), before.size()),
            HashOfChunk(drawn[1], before.data(), before.size()));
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
