#ifndef UNNEST_READING_NESTING_READING_H_
#define UNNEST_READING_NESTING_READING_H_

#include <cstdint>

#include "reading/compiler_comment_reader.h"
#include "reading/event_calls.h"

// The nesting reading of a C text: as a C compiler reads it (splices, line
// ends, "//" comments, literals, pp-numbers), except that a block comment
// nests with the filter's rules (CommentRule::kNesting). Outside comments,
// a "//****" banner, a "//*" toggle or a glob in a string is what a compiler
// takes it for; inside one, a "/*" counts wherever it stands.
//
// Its rewrite turns the last character of every inner delimiter, an opener
// that raises the depth above one or a closer that leaves it above zero,
// into a space: in the file, the byte of that '*' or '/'. A splice inside
// the delimiter stays as it is.

// Hands each byte offset that the nesting rewrite replaces, in order, to
// on_replace(offset), and, where asked, each outermost comment's opening
// '/' and closing '/' to on_outer(offset, opened). Feed the chunks in order.
// Plain value, no allocation.
class NestingRewrite {
 public:
  explicit NestingRewrite(SourceEncoding encoding)
      : reader(encoding, CommentRule::kNesting) {}

  template <typename OnReplace>
  void Feed(const char* begin, const char* end, OnReplace on_replace) {
    Feed(begin, end, on_replace, [](std::uint64_t, bool) {});
  }
  template <typename OnReplace, typename OnOuter>
  void Feed(const char* begin, const char* end, OnReplace on_replace,
            OnOuter on_outer) {
    struct Calls {
      OnReplace& on_replace;
      OnOuter& on_outer;
    } calls{on_replace, on_outer};
    EventCalls events;
    events.context = &calls;
    events.comment_opened = [](void* c, std::uint64_t open, std::uint64_t) {
      static_cast<Calls*>(c)->on_outer(open, true);
    };
    events.comment_closed = [](void* c, std::uint64_t, std::uint64_t close) {
      static_cast<Calls*>(c)->on_outer(close, false);
    };
    events.inner_opener = [](void* c, std::uint64_t, std::uint64_t star,
                             std::uint64_t) {
      static_cast<Calls*>(c)->on_replace(star);
    };
    events.inner_closer = [](void* c, std::uint64_t slash, std::uint64_t) {
      static_cast<Calls*>(c)->on_replace(slash);
    };
    reader.Read(begin, end, offset, events);
    offset += static_cast<std::uint64_t>(end - begin);
  }

 private:
  CompilerCommentReader reader;
  std::uint64_t offset = 0;  // of the next chunk
};

// Finds, in a text whose last comment the nesting reading leaves open at
// `depth` at the end, the '/' of the innermost opener still open there: the
// last opener that raised the depth to `depth`, since the depth never falls
// below it afterwards. That needs no stack, only the depth, known from an
// earlier pass. Feed the chunks in order. Plain value, no allocation.
class InnermostOpenerSearch {
 public:
  InnermostOpenerSearch(SourceEncoding encoding, std::uint64_t depth)
      : reader(encoding, CommentRule::kNesting), depth(depth) {}

  void Feed(const char* begin, const char* end);
  std::uint64_t Opener() const { return found; }

 private:
  CompilerCommentReader reader;
  std::uint64_t depth;
  std::uint64_t found = 0;
  std::uint64_t offset = 0;  // of the next chunk
};

#endif  // UNNEST_READING_NESTING_READING_H_
