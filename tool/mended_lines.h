#ifndef UNNEST_TOOL_MENDED_LINES_H_
#define UNNEST_TOOL_MENDED_LINES_H_

#include <cstdint>
#include <vector>

#include "reading/line_counter.h"

// The lines a mended comment spans: those of its opening '/' and of its
// closing '/', counted as the refusal lines are (LineCounter), in the text
// (a UTF-16 file's in characters).
struct LineSpan {
  std::uint64_t first;
  std::uint64_t last;
  bool operator==(const LineSpan& other) const {
    return first == other.first && last == other.last;
  }
};
using LineSpans = std::vector<LineSpan>;

// Finds the line spans of the comments a rewrite changes, as the write pass
// walks the text: told of each outermost comment's opening and closing '/'
// and of each change, it counts the lines of the chunk up to them, so that
// only a file that is rewritten is counted, in the pass that writes it.
// With no list to fill it counts nothing. Feed the chunks in order; each
// event's offset lies in the chunk started last, but for an opening '/'
// that a chunk before ended with (an opener cut by the chunk's end, or by
// splices up to it).
class MendedLines {
 public:
  explicit MendedLines(LineSpans* into) : spans(into) {}

  void StartChunk(const char* begin, std::uint64_t offset) {
    chunk = begin;
    chunk_offset = offset;
  }
  void Changed() { changed = true; }
  // An outermost comment opened, or closed, with its '/' at slash.
  void Outer(std::uint64_t slash, bool opened) {
    if (spans != nullptr) See(slash, opened);
  }
  // The chunk, up to end, is walked.
  void EndChunk(const char* end) {
    if (spans != nullptr) Count(end);
  }

 private:
  void See(std::uint64_t slash, bool opened);
  void Count(const char* end);
  // The line of the '/' at offset, counting the chunk up to it.
  std::uint64_t LineOf(std::uint64_t slash);

  LineSpans* spans;
  LineCounter counter;
  const char* chunk = nullptr;
  std::uint64_t chunk_offset = 0;
  std::uint64_t counted = 0;          // the text before this offset is counted
  std::uint64_t last_slash_line = 1;  // of the last '/' counted
  std::uint64_t open_line = 1;
  bool changed = false;
};

#endif  // UNNEST_TOOL_MENDED_LINES_H_
