#ifndef UNNEST_TESTS_SUPPORT_READER_PROBE_H_
#define UNNEST_TESTS_SUPPORT_READER_PROBE_H_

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

// What tests ask of a reading's state that the tool itself never needs.
struct CompilerCommentReaderProbe {
  static bool InLineComment(const CompilerCommentReader& reader) {
    return reader.lexer == CompilerCommentReader::kLine;
  }
};

#endif  // UNNEST_TESTS_SUPPORT_READER_PROBE_H_
