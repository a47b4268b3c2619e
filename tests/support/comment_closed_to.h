#ifndef UNNEST_TESTS_SUPPORT_COMMENT_CLOSED_TO_H_
#define UNNEST_TESTS_SUPPORT_COMMENT_CLOSED_TO_H_

#include <cstdint>

#include "tests/support/test_events.h"

// A listener that hands each closed comment to on_closed(open, close). Read()
// takes it as a TestEvents.
template <typename OnClosed>
struct CommentClosedTo : TestEvents {
  explicit CommentClosedTo(OnClosed on_closed) : on_closed(on_closed) {}
  void CommentClosed(std::uint64_t open, std::uint64_t close) override {
    on_closed(open, close);
  }
  OnClosed on_closed;
};

#endif  // UNNEST_TESTS_SUPPORT_COMMENT_CLOSED_TO_H_
