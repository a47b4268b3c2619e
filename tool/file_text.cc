#include "tool/file_text.h"

#include <cstring>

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
  if (record != nullptr || expect != nullptr) {
    const std::uint64_t hash = HashOfChunk(buffer, read);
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

namespace {

// Odd, so that each step maps its input one to one.
constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15u;

// One to one in h for a given word, and in the word for a given h. The
// rotation brings the product's high bits down: without it, a change in the
// top bit of one word would stay in the top bit and could cancel the same
// change in another.
inline std::uint64_t Step(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * kMultiplier;
  return (h << 31) | (h >> 33);
}

inline std::uint64_t WordAt(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

std::uint64_t HashOfChunk(const char* bytes, std::size_t size) {
  // Four lanes, so that the multiplications do not wait on each other.
  std::uint64_t lanes[4] = {1, 2, 3, 4};
  std::size_t at = 0;
  for (; at + 32 <= size; at += 32) {
    for (int lane = 0; lane < 4; ++lane) {
      lanes[lane] = Step(lanes[lane], WordAt(bytes + at + 8 * lane));
    }
  }
  std::uint64_t hash = size;
  for (std::uint64_t lane : lanes) hash = Step(hash, lane);
  for (; at + 8 <= size; at += 8) hash = Step(hash, WordAt(bytes + at));
  if (at < size) {
    char last[8] = {};
    std::memcpy(last, bytes + at, size - at);
    hash = Step(hash, WordAt(last));
  }
  return hash;
}
