/*
 * Counts line ends in one forward pass: LineOf moves the counter up to each comment's '/', and
 * Count takes the rest of the chunk.
 */
#include "tool/mended_lines.h"

#include <algorithm>

void MendedLines::See(std::uint64_t slash, bool opened) {
  const std::uint64_t line = LineOf(slash);
  if (opened) {
    open_line = line;
  } else if (changed) {
    spans->push_back({open_line, line});
  }
  // Cleared at an opening too, so a change reported earlier is not charged to this comment.
  changed = false;
}

void MendedLines::Count(const char* end) {
  const char* from = chunk + (counted - chunk_offset);
  // An opener's '/' may end the chunk with its '*' in the next: the line of
  // the chunk's last '/' is kept for it.
  const std::reverse_iterator<const char*> last_slash =
      std::find(std::reverse_iterator<const char*>(end),
                std::reverse_iterator<const char*>(from), '/');
  // With no '/' left, base() equals from and the earlier line stands.
  if (last_slash.base() != from) {
    const char* slash = last_slash.base() - 1;
    counter.Feed(from, slash);
    last_slash_line = counter.Line();
    from = slash;
  }
  counter.Feed(from, end);
  counted = chunk_offset + static_cast<std::uint64_t>(end - chunk);
}

std::uint64_t MendedLines::LineOf(std::uint64_t slash) {
  // A '/' at offset 9 that ended its chunk leaves counted at 10, so Count's saved line answers.
  if (slash < counted) return last_slash_line;
  const char* at = chunk + (slash - chunk_offset);
  counter.Feed(chunk + (counted - chunk_offset), at);
  counted = slash;
  last_slash_line = counter.Line();
  return last_slash_line;
}
