#include "reading/line_counter.h"

#include <algorithm>
#include <cstring>

// Most texts hold no CR: between two, the LFs are counted in one sweep,
// which the compiler vectorizes, so that a rewritten file's lines cost
// little beside its write.
void LineCounter::Feed(const char* begin, const char* end) {
  const char* p = begin;
  if (p == end) return;
  if (after_cr && *p == '\n') ++p;  // a CR LF counted at its CR
  after_cr = false;
  while (p != end) {
    const void* found = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
    const char* cr = found == nullptr ? end : static_cast<const char*>(found);
    line_ends += static_cast<std::uint64_t>(std::count(p, cr, '\n'));
    if (cr == end) return;
    ++line_ends;
    p = cr + 1;
    if (p == end) {
      after_cr = true;
      return;
    }
    if (*p == '\n') ++p;
  }
}
