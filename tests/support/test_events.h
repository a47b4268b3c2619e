#ifndef UNNEST_TESTS_SUPPORT_TEST_EVENTS_H_
#define UNNEST_TESTS_SUPPORT_TEST_EVENTS_H_

#include <cstdint>

#include "reading/reading_events.h"

// For tests: a listener whose events a test overrides. Its walks are made
// at every vector width (test_events-avx2.cc, test_events-avx512.cc), so
// that a test holds each width to the plain reading. Hand Read() the
// listener as a TestEvents: a type derived from it has no walks of its own,
// and does not link.
struct TestEvents : ReadingEvents {
  static constexpr bool kEveryVectorWidth = true;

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
};

#endif  // UNNEST_TESTS_SUPPORT_TEST_EVENTS_H_
