#include "reading/comment_comparison.h"

void CommentComparison::StartChunk(const char* begin, std::uint64_t offset) {
  chunk = begin;
  chunk_offset = offset;
  read_to = begin;
}

void CommentComparison::ReadTo(const char* to) {
  if (to <= read_to) return;
  CompilerEvents events(this);
  reader.Read(read_to, to, OffsetOf(read_to), events);
  read_to = to;
}

void CommentComparison::CompilerEvents::CommentClosed(std::uint64_t open,
                                                      std::uint64_t close) {
  CommentComparison& c = *comparison;
  if (c.outer_open && c.compiler_opened && !c.compiler_closed &&
      open == c.outer_start) {
    c.compiler_closed = true;
    c.compiler_close = close;
  }
}

void CommentComparison::OuterOpened(const char* star, std::uint64_t start) {
  ReadTo(star + 1);
  outer_open = true;
  outer_changed = false;
  outer_start = start;
  compiler_opened = reader.InBlockComment() && reader.CommentStart() == start;
  compiler_closed = false;
}

void CommentComparison::OuterClosed(const char* slash) {
  ReadTo(slash + 1);
  const std::uint64_t close = OffsetOf(slash);
  if (outer_changed) {
    if (!compiler_opened) {
      Fail(CheckResult::kCommentsDiffer, outer_start);
    } else if (!compiler_closed) {
      Fail(CheckResult::kCommentsDiffer, close);  // the compiler's is later
    } else if (compiler_close != close) {
      Fail(CheckResult::kCommentsDiffer, compiler_close);
    }
  }
  outer_open = false;
}

void CommentComparison::TextEnded() {
  if (!outer_open || !outer_changed) return;
  if (!compiler_opened) {
    Fail(CheckResult::kCommentsDiffer, outer_start);
  } else if (compiler_closed) {
    Fail(CheckResult::kCommentsDiffer, compiler_close);
  } else {
    Fail(CheckResult::kCommentNeverCloses, outer_start);
  }
}

void CommentComparison::Fail(CheckResult::Outcome outcome,
                             std::uint64_t offset) {
  if (failed) return;  // the first changed comment that fails decides
  failed = true;
  finding = {outcome, offset};
}
