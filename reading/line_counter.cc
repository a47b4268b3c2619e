#include "reading/line_counter.h"

void LineCounter::Feed(const char* begin, const char* end) {
  for (const char* p = begin; p != end; ++p) {
    if (*p == '\n') {
      if (!after_cr) ++line_ends;  // a CR LF counted at its CR
      after_cr = false;
    } else if (*p == '\r') {
      ++line_ends;
      after_cr = true;
    } else {
      after_cr = false;
    }
  }
}
