#ifndef UNNEST_TESTS_SUPPORT_COMMENT_CLOSED_TO_H_
#define UNNEST_TESTS_SUPPORT_COMMENT_CLOSED_TO_H_

#include <cstdint>

#include "reading/compiler_comment_reader.h"

// A listener that hands each closed comment to on_closed(open, close).
template <typename OnClosed>
struct CommentClosedTo : ReadingEvents {
  explicit CommentClosedTo(OnClosed on_closed) : on_closed(on_closed) {}
  void CommentClosed(std::uint64_t open, std::uint64_t close) {
    on_closed(open, close);
  }
  OnClosed on_closed;
};

#endif  // UNNEST_TESTS_SUPPORT_COMMENT_CLOSED_TO_H_
