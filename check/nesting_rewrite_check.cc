/*
 * Lets the nesting reading drive both the rewrite and the comparison: its events, fired while it
 * reads a chunk, mark outer comments for the comparison and blank one byte of each inner delimiter
 * in the caller's buffer. Offsets and state carry over between chunks, so these must come in text
 * order, with Finish() after the last.
 */
#include "check/nesting_rewrite_check.h"

#include "reading/event_calls.h"

NestingRewriteCheck::NestingRewriteCheck(SourceEncoding encoding)
    : nesting(encoding, CommentRule::kNesting), comparison(encoding) {}

void NestingRewriteCheck::Feed(char* begin, char* end) {
  comparison.StartChunk(begin, end, offset);
  Walk walk;
  walk.comparison = &comparison;
  walk.changes = &changes;
  walk.last_change = &last_change;
  walk.chunk = begin;
  walk.chunk_offset = offset;
  EventCalls events;
  // The callbacks capture nothing, so they reach this chunk's state through the context pointer;
  // the walk is a local and serves this one Read() only.
  events.context = &walk;
  events.comment_opened = [](void* w, std::uint64_t open, std::uint64_t star) {
    static_cast<Walk*>(w)->CommentOpened(open, star);
  };
  events.comment_closed = [](void* w, std::uint64_t open, std::uint64_t close) {
    static_cast<Walk*>(w)->CommentClosed(open, close);
  };
  events.inner_opener = [](void* w, std::uint64_t open, std::uint64_t star,
                           std::uint64_t depth) {
    static_cast<Walk*>(w)->InnerOpener(open, star, depth);
  };
  events.inner_closer = [](void* w, std::uint64_t slash, std::uint64_t depth) {
    static_cast<Walk*>(w)->InnerCloser(slash, depth);
  };
  nesting.Read(begin, end, offset, events);
  comparison.EndChunk();
  offset += static_cast<std::uint64_t>(end - begin);
}

CheckResult NestingRewriteCheck::Finish() {
  if (!changes) return {CheckResult::kNothingToChange, 0};
  comparison.TextEnded();
  return comparison.Finding();
}

void NestingRewriteCheck::Walk::CommentOpened(std::uint64_t open,
                                              std::uint64_t star) {
  // The opening '/' may lie in the chunk before, so it goes as an offset, not a pointer.
  comparison->OuterOpened(At(star), open);
}

void NestingRewriteCheck::Walk::CommentClosed(std::uint64_t,
                                              std::uint64_t close) {
  comparison->OuterClosed(At(close));
}

void NestingRewriteCheck::Walk::InnerOpener(std::uint64_t, std::uint64_t star,
                                            std::uint64_t) {
  Replace(star);
}

void NestingRewriteCheck::Walk::InnerCloser(std::uint64_t slash,
                                            std::uint64_t) {
  Replace(slash);
}

void NestingRewriteCheck::Walk::Replace(std::uint64_t at) {
  comparison->Changing(At(at));
  *At(at) = ' ';
  *changes = true;
  *last_change = at;
}
