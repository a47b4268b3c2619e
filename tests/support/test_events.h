#ifndef UNNEST_TESTS_SUPPORT_TEST_EVENTS_H_
#define UNNEST_TESTS_SUPPORT_TEST_EVENTS_H_

#include <cstdint>

#include "reading/compiler_comment_reader.h"
#include "reading/event_calls.h"
#include "reading/reading_events.h"

// For tests: a listener whose events a test overrides, read through the
// tool's own walks (EventCalls) with ReadTelling(), at every vector width
// the processor runs.
struct TestEvents : ReadingEvents {
  virtual ~TestEvents() = default;
  virtual void CommentOpened(std::uint64_t /*open*/, std::uint64_t /*star*/) {}
  virtual void CommentClosed(std::uint64_t /*open*/, std::uint64_t /*close*/) {}
  virtual void InnerOpener(std::uint64_t /*open*/, std::uint64_t /*star*/,
                           std::uint64_t /*depth*/) {}
  virtual void InnerCloser(std::uint64_t /*slash*/, std::uint64_t /*depth*/) {}
  virtual void StarSlashInCode(std::uint64_t /*slash*/) {}
  virtual void LiteralCutOff(std::uint64_t /*where*/) {}
  virtual void LiteralClosed(std::uint64_t /*quote*/) {}
  virtual void BackslashBeforeBlank(std::uint64_t /*backslash*/) {}

  // The calls that hand every event to this listener.
  EventCalls Calls() {
    EventCalls calls;
    calls.context = this;
    calls.comment_opened = [](void* e, std::uint64_t open, std::uint64_t star) {
      static_cast<TestEvents*>(e)->CommentOpened(open, star);
    };
    calls.comment_closed = [](void* e, std::uint64_t open,
                              std::uint64_t close) {
      static_cast<TestEvents*>(e)->CommentClosed(open, close);
    };
    calls.inner_opener = [](void* e, std::uint64_t open, std::uint64_t star,
                            std::uint64_t depth) {
      static_cast<TestEvents*>(e)->InnerOpener(open, star, depth);
    };
    calls.inner_closer = [](void* e, std::uint64_t slash, std::uint64_t depth) {
      static_cast<TestEvents*>(e)->InnerCloser(slash, depth);
    };
    calls.star_slash_in_code = [](void* e, std::uint64_t slash) {
      static_cast<TestEvents*>(e)->StarSlashInCode(slash);
    };
    calls.literal_cut_off = [](void* e, std::uint64_t where) {
      static_cast<TestEvents*>(e)->LiteralCutOff(where);
    };
    calls.literal_closed = [](void* e, std::uint64_t quote) {
      static_cast<TestEvents*>(e)->LiteralClosed(quote);
    };
    calls.backslash_before_blank = [](void* e, std::uint64_t backslash) {
      static_cast<TestEvents*>(e)->BackslashBeforeBlank(backslash);
    };
    return calls;
  }
};

// reader.Read() through the tool's walks, telling events.
inline void ReadTelling(CompilerCommentReader& reader, const char* begin,
                        const char* end, std::uint64_t offset,
                        TestEvents& events) {
  EventCalls calls = events.Calls();
  reader.Read(begin, end, offset, calls);
}

#endif  // UNNEST_TESTS_SUPPORT_TEST_EVENTS_H_
