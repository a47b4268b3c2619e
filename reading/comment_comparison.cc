#include "reading/comment_comparison.h"

namespace {

// What GCC lets stand between a backslash and a line end and still splices.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\0';
}

}  // namespace

void CommentComparison::StartChunk(const char* begin, const char* end,
                                   std::uint64_t offset) {
  chunk = begin;
  chunk_end = end;
  chunk_offset = offset;
  read_to = begin;
  original_to = begin;
  if (blanks_pending) {
    blanks_pending = false;
    SeeBlanksFrom(begin);
  }
  if (closer_end_pending) {
    closer_end_pending = false;
    CheckAfterCloser(begin, closer_end_at, closer_end_key);
  }
}

// The byte after an inner closer that closes a comment in the text as it
// stands; bytes after a closer are never replaced before they are read.
void CommentComparison::CheckAfterCloser(const char* next, std::uint64_t slash,
                                         std::uint64_t key) {
  if (next == chunk_end) {
    closer_end_pending = true;
    closer_end_at = slash;
    closer_end_key = key;
  } else if (*next == '*' || *next == '\\') {
    Fail(kChangedComment, key, CheckResult::kCommentsDiffer, slash);
  }
}

void CommentComparison::ReadTo(const char* to, bool may_meet) {
  if (to > read_to) {
    RewrittenEvents events(this);
    const char* from = read_to;
    read_to = to;
    reader.Read(from, to, OffsetOf(from), events);
  }
  if (!apart) return;
  ReadOriginalTo(to);
  // Where both readings stand at the same place in the same state, the
  // text as it stands reads as the rewritten text until the next change.
  if (may_meet && original_to == read_to && !stray_pending &&
      !literal_pending && original.ReadsOnAlike(reader)) {
    apart = false;
  }
}

void CommentComparison::ReadOriginalTo(const char* to) {
  if (to > original_to) {
    OriginalEvents events(this);
    const char* from = original_to;
    original_to = to;
    original.Read(from, to, OffsetOf(from), events);
  }
  CheckPendingStray();
}

void CommentComparison::CheckPendingStray() {
  // Left the '/' some other way than as a closer of nothing: it began a
  // comment.
  if (stray_pending &&
      !(original.StarSlashPending() && original.CommentStart() == stray_at)) {
    stray_pending = false;
    Fail(kChangedComment, stray_key, CheckResult::kCommentsDiffer, stray_at);
  }
}

void CommentComparison::RewrittenEvents::CommentClosed(std::uint64_t open,
                                                       std::uint64_t close) {
  CommentComparison& c = *comparison;
  if (c.outer_open && c.compiler_opened && !c.compiler_closed &&
      open == c.outer_start) {
    c.compiler_closed = true;
    c.compiler_close = close;
  }
}

void CommentComparison::RewrittenEvents::StarSlashInCode(std::uint64_t slash) {
  comparison->Fail(kMark, slash);
}

void CommentComparison::RewrittenEvents::LiteralCutOff(std::uint64_t where) {
  CommentComparison& c = *comparison;
  if (!c.apart) return;  // the text as it stands cuts it off too
  // Every byte from original_to on is as it stands: each change so far was
  // read before it was made. The text as it stands may have been read
  // further, up to the last change, only where a compiler reads code
  // inside a changed comment: that comment fails first in any case.
  c.ReadOriginalTo(c.At(where + 1));
  if (!c.original_cut_seen || c.original_cut != where) c.Fail(kMark, where);
}

void CommentComparison::RewrittenEvents::BackslashBeforeBlank(
    std::uint64_t backslash) {
  CommentComparison& c = *comparison;
  c.blanks_backslash = backslash;
  c.SeeBlanksFrom(c.At(backslash + 1));
}

// Blanks and line ends are never replaced: the bytes ahead may be looked at
// before they are read.
void CommentComparison::SeeBlanksFrom(const char* p) {
  while (p != chunk_end && IsBlank(*p)) ++p;
  if (p == chunk_end) {
    blanks_pending = true;
  } else if (*p == '\n' || *p == '\r') {
    Fail(kBackslash, blanks_backslash);
  }
}

void CommentComparison::OriginalEvents::CommentOpened(std::uint64_t open,
                                                      std::uint64_t) {
  CommentComparison& c = *comparison;
  if (c.stray_pending && open == c.stray_at) c.CheckPendingStray();
}

void CommentComparison::OriginalEvents::CommentClosed(std::uint64_t,
                                                      std::uint64_t close) {
  comparison->original_close_seen = true;
  comparison->original_close = close;
}

void CommentComparison::OriginalEvents::BackslashBeforeBlank(
    std::uint64_t backslash) {
  CommentComparison& c = *comparison;
  c.blanks_backslash = backslash;
  c.SeeBlanksFrom(c.At(backslash + 1));
}

void CommentComparison::OriginalEvents::StarSlashInCode(std::uint64_t slash) {
  CommentComparison& c = *comparison;
  if (c.stray_pending && slash == c.stray_at) c.stray_pending = false;
}

void CommentComparison::OriginalEvents::LiteralCutOff(std::uint64_t where) {
  CommentComparison& c = *comparison;
  c.original_cut_seen = true;
  c.original_cut = where;
  c.literal_pending = false;  // as the closer needs
}

void CommentComparison::OriginalEvents::LiteralClosed(std::uint64_t) {
  CommentComparison& c = *comparison;
  if (!c.literal_pending) return;
  c.literal_pending = false;
  c.Fail(kChangedComment, c.literal_key, CheckResult::kCommentsDiffer,
         c.literal_closer);
}

void CommentComparison::OuterOpened(const char* star, std::uint64_t start) {
  ReadTo(star + 1);
  outer_open = true;
  outer_changed = false;
  outer_start = start;
  compiler_opened = reader.InBlockComment() && reader.CommentStart() == start;
  compiler_closed = false;
}

// While the readings are not apart, every change so far lies before
// read_to: the text as it stands starts there as a copy of the rewritten
// text's reading. The rewritten text's reading is not brought up here: it
// reads a changed comment at its delimiters, as before.
void CommentComparison::Changing(const char* where) {
  outer_changed = true;
  if (!apart) {
    original = reader;
    apart = true;
    original_to = read_to;
    original_cut_seen = false;
    original_close_seen = false;
  }
  ReadOriginalTo(where + 1);
  if (*where == '/') CheckInnerCloser(OffsetOf(where));
}

void CommentComparison::CheckInnerCloser(std::uint64_t slash) {
  if (original_close_seen && original_close == slash) {
    CheckAfterCloser(At(slash + 1), slash, outer_start);
    return;
  }
  if (original.StarSlashPending() && original.CommentStart() == slash) {
    // The next character tells, as for the comment's own closer.
    if (!stray_pending) {
      stray_pending = true;
      stray_at = slash;
      stray_key = outer_start;
    }
  } else {
    CheckCloserInLiteral(slash);
  }
}

// A closer's '/' where the text as it stands is not in code: only inside a
// literal that is cut off may it stand.
void CommentComparison::CheckCloserInLiteral(std::uint64_t slash) {
  if (original.InBrokenRawString()) return;  // cut off already
  if (!original.InLiteral()) {
    Fail(kChangedComment, outer_start, CheckResult::kCommentsDiffer, slash);
  } else if (!literal_pending) {
    literal_pending = true;  // until the literal closes or is cut off
    literal_closer = slash;
    literal_key = outer_start;
  }
}

void CommentComparison::OuterClosed(const char* slash) {
  // At a changed comment's closer the readings stand apart: the text as it
  // stands shows no comment closing here (CheckCloser).
  ReadTo(slash + 1, !outer_changed);
  const std::uint64_t close = OffsetOf(slash);
  if (outer_changed) {
    if (!compiler_opened) {
      Fail(kChangedComment, outer_start, CheckResult::kCommentsDiffer,
           outer_start);
    } else if (!compiler_closed) {
      // The compiler's is later.
      Fail(kChangedComment, outer_start, CheckResult::kCommentsDiffer, close);
    } else if (compiler_close != close) {
      Fail(kChangedComment, outer_start, CheckResult::kCommentsDiffer,
           compiler_close);
    }
    CheckCloser(close);
  }
  outer_open = false;
}

void CommentComparison::CheckCloser(std::uint64_t close) {
  if (!apart) {
    // The text as it stands reads as the rewritten text: it closes a
    // comment here too.
    Fail(kChangedComment, outer_start, CheckResult::kCommentsDiffer, close);
    return;
  }
  if (original.StarSlashPending() && original.CommentStart() == close) {
    // Where the next byte can neither begin a comment with the '/' nor
    // splice, it ends the closer of nothing, and from the closer on both
    // readings read alike: in code, after no word.
    // That holds where the rewritten text's reading has just closed the
    // comment here, and both stand alike on their lines: a comment over
    // lines in the rewritten text may carry a directive's line on.
    const char* next = At(close + 1);
    if (compiler_closed && compiler_close == close && next != chunk_end &&
        *next != '*' && *next != '/' && *next != '\\' &&
        original.LinesAlike(reader)) {
      apart = false;
      return;
    }
    stray_pending = true;
    stray_at = close;
    stray_key = outer_start;
    // The next character tells: read on to it, both texts, so that the
    // readings may meet right here. It is never a byte to change: that
    // lies inside a comment not yet opened.
    while (stray_pending && original_to != chunk_end) {
      ReadOriginalTo(original_to + 1);
    }
    ReadTo(original_to);
  } else {
    CheckCloserInLiteral(close);
  }
}

void CommentComparison::TextEnded() {
  const std::uint64_t end = OffsetOf(chunk_end);
  RewrittenEvents events(this);
  reader.EndText(events);
  if (apart) {
    OriginalEvents original_events(this);
    original.EndText(original_events);
    CheckPendingStray();
    literal_pending = false;  // the end cuts the literal off
  }
  if (outer_open && outer_changed) {
    if (!compiler_opened) {
      Fail(kChangedComment, outer_start, CheckResult::kCommentsDiffer,
           outer_start);
    } else if (compiler_closed) {
      Fail(kChangedComment, outer_start, CheckResult::kCommentsDiffer,
           compiler_close);
    } else {
      Fail(kChangedComment, outer_start, CheckResult::kCommentNeverCloses,
           outer_start);
    }
  }
  if (reader.InBlockComment()) Fail(kMark, reader.CommentStart());
  if (reader.InLiteral() && apart && !original.InLiteral()) Fail(kMark, end);
}

void CommentComparison::Fail(Rank rank, std::uint64_t key,
                             CheckResult::Outcome outcome,
                             std::uint64_t offset) {
  if (failed && (failed_rank < rank ||
                 (failed_rank == rank &&
                  (failed_key < key ||
                   (failed_key == key && finding.offset <= offset))))) {
    return;  // an earlier failure decides
  }
  failed = true;
  failed_rank = rank;
  failed_key = key;
  finding = {outcome, offset};
}
