#include "reading/nesting_reading.h"

// The one walk of the nesting readings, with SSE2: they run only on a file
// with something to rewrite, where the wide vectors gain nothing that
// shows.
#include "reading/compiler_comment_blocks-inl.h"

template void CompilerCommentReader::RunBlockWalk<NestingEvents>(
    const unsigned char*, const unsigned char*, std::uint64_t, NestingEvents&);

void InnermostOpenerSearch::Feed(const char* begin, const char* end) {
  NestingEvents events;
  events.context = this;
  events.opened = [](void* search, std::uint64_t open, std::uint64_t) {
    auto& s = *static_cast<InnermostOpenerSearch*>(search);
    if (s.depth == 1) s.found = open;
  };
  events.inner_opener = [](void* search, std::uint64_t open, std::uint64_t,
                           std::uint64_t raised) {
    auto& s = *static_cast<InnermostOpenerSearch*>(search);
    if (raised == s.depth) s.found = open;
  };
  reader.Read(begin, end, offset, events);
  offset += static_cast<std::uint64_t>(end - begin);
}
