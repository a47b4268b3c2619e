#include "tool/file_text.h"

#include <chrono>
#include <cstring>

#include "tool/platform.h"

bool FileText::Rewind() {
  at_end = false;
  file_position = 0;
  chunk = 0;
  if (record != nullptr) record->clear();
  return ops.seek(file, 0) == 0;
}

bool FileText::Next(std::size_t* size) {
  const bool at_start = file_position == 0;
  const std::size_t read = ops.read(buffer, kChunkSize, file);
  if (read < kChunkSize && ops.failed(file)) return false;
  // A short read without an error is the end of the file.
  at_end = read < kChunkSize;
  file_position += read;
  if (file_position > furthest) furthest = file_position;
  chunk_bytes = read;
  if (record != nullptr || expect != nullptr) {
    const std::uint64_t hash = HashOfChunk(RunHashKey(), buffer, read);
    if (record != nullptr) record->push_back(hash);
    if (expect != nullptr &&
        (chunk >= expect->size() || (*expect)[chunk] != hash ||
         (at_end && chunk + 1 != expect->size()))) {
      return false;
    }
  }
  ++chunk;
  if (!form_known) {
    form = FormOf(buffer, buffer + read);
    form_known = true;
  }
  if (form == SourceForm::kBytes) {
    *size = read;
    return true;
  }
  if (keep != nullptr) std::memcpy(keep, buffer, read);
  // The mark, where the first chunk still holds it (a file cut short since
  // may not).
  std::size_t skip = 0;
  if (at_start) skip = read < TextStart(form) ? read : TextStart(form);
  // Every chunk but the last holds whole units: reads start at even
  // offsets and are of an even size. A last odd byte is no unit.
  *size = (read - skip) / 2;
  NarrowUnits(form, buffer + skip, *size, buffer);
  return true;
}

bool FileText::ChunkHashesAs(std::size_t index, std::uint64_t expected) {
  const std::uint64_t start = std::uint64_t{index} * kChunkSize;
  if (ops.seek(file, start) != 0) return false;
  const std::size_t read = ops.read(buffer, kChunkSize, file);
  if (read < kChunkSize && ops.failed(file)) return false;
  file_position = start + read;
  return HashOfChunk(RunHashKey(), buffer, read) == expected;
}

const HashKey& RunHashKey() {
  static const HashKey key = [] {
    HashKey drawn;
    if (!DrawRandomBytes(&drawn, sizeof drawn)) {
      // No source of random bytes: a key no other program can know in
      // advance all the same, from the moment and the place of this run.
      drawn.first = static_cast<std::uint64_t>(
          std::chrono::steady_clock::now().time_since_epoch().count());
      drawn.second =
          static_cast<std::uint64_t>(
              std::chrono::system_clock::now().time_since_epoch().count()) ^
          reinterpret_cast<std::uintptr_t>(&drawn);
    }
    return drawn;
  }();
  return key;
}

namespace {

inline std::uint64_t RotateLeft(std::uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

inline void SipRound(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2,
                     std::uint64_t& v3) {
  v0 += v1;
  v1 = RotateLeft(v1, 13);
  v1 ^= v0;
  v0 = RotateLeft(v0, 32);
  v2 += v3;
  v3 = RotateLeft(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = RotateLeft(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = RotateLeft(v1, 17);
  v1 ^= v2;
  v2 = RotateLeft(v2, 32);
}

constexpr int kCompressionRounds = 2;
constexpr int kFinalRounds = 4;

// Little-endian, as SipHash reads its words, on every system this builds
// for.
inline std::uint64_t WordAt(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

ChunkHash::ChunkHash(const HashKey& key)
    : v0(key.first ^ 0x736f6d6570736575u),
      v1(key.second ^ 0x646f72616e646f6du),
      v2(key.first ^ 0x6c7967656e657261u),
      v3(key.second ^ 0x7465646279746573u) {}

inline void ChunkHash::Compress(std::uint64_t word) {
  v3 ^= word;
  for (int round = 0; round < kCompressionRounds; ++round) {
    SipRound(v0, v1, v2, v3);
  }
  v0 ^= word;
}

void ChunkHash::Add(const char* bytes, std::size_t size) {
  std::size_t at = 0;
  unsigned held = static_cast<unsigned>(total % 8);
  total += size;
  // First the word begun by the last piece.
  for (; held != 0 && at < size; ++at) {
    tail |= std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * held);
    if (++held == 8) {
      Compress(tail);
      tail = 0;
      held = 0;
    }
  }
  // Copies of the state in locals, which the compiler keeps in registers.
  std::uint64_t a = v0, b = v1, c = v2, d = v3;
  for (; at + 8 <= size; at += 8) {
    const std::uint64_t word = WordAt(bytes + at);
    d ^= word;
    for (int round = 0; round < kCompressionRounds; ++round) {
      SipRound(a, b, c, d);
    }
    a ^= word;
  }
  v0 = a, v1 = b, v2 = c, v3 = d;
  for (unsigned shift = 0; at < size; ++at, shift += 8) {
    tail |= std::uint64_t{static_cast<unsigned char>(bytes[at])} << shift;
  }
}

std::uint64_t ChunkHash::Finish() const {
  ChunkHash last = *this;
  last.Compress(last.tail | (total << 56));
  last.v2 ^= 0xff;
  for (int round = 0; round < kFinalRounds; ++round) {
    SipRound(last.v0, last.v1, last.v2, last.v3);
  }
  return last.v0 ^ last.v1 ^ last.v2 ^ last.v3;
}
