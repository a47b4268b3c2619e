/*
 * Notes the '/' of each opener that brings the nesting to the wanted depth, a later one replacing
 * an earlier, in a single forward pass.
 */
#include "reading/nesting_reading.h"

void InnermostOpenerSearch::Feed(const char* begin, const char* end) {
  EventCalls events;
  events.context = this;
  events.comment_opened = [](void* search, std::uint64_t open, std::uint64_t) {
    auto& s = *static_cast<InnermostOpenerSearch*>(search);
    if (s.depth == 1) s.found = open;
  };
  events.inner_opener = [](void* search, std::uint64_t open, std::uint64_t,
                           std::uint64_t raised) {
    auto& s = *static_cast<InnermostOpenerSearch*>(search);
    if (raised == s.depth) s.found = open;
  };
  reader.Read(begin, end, offset, events);
  // Keeps the reader's offsets text-wide across chunks.
  offset += static_cast<std::uint64_t>(end - begin);
}
