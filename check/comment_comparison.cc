#include "check/comment_comparison.h"

#include <algorithm>
#include <iterator>

#include "reading/source_characters.h"

void CommentComparison::SetEncoding(SourceEncoding new_encoding) {
  encoding = new_encoding;
  readings.SetEncoding(new_encoding);
  cut_meeting.state.SetEncoding(new_encoding);
  open_pairs.SetEncoding(new_encoding);
  for (Pairing& p : closed_pairs) p.reading.SetEncoding(new_encoding);
}

void CommentComparison::StartChunk(const char* begin, const char* end,
                                   std::uint64_t offset) {
  readings.StartChunk(begin, end, offset);
  pairs_to = offset;
  if (blanks.on) {
    blanks.on = false;
    SeeBlanksFrom(begin);
  }
  if (after_closer.on) {
    after_closer.on = false;
    CheckAfterInnerCloser(begin, after_closer.at, after_closer.key);
  }
}

void CommentComparison::EndChunk() {
  ReadTo(readings.ChunkEnd());
  StartOuterPairing();
  ReadPairingsTo(readings.ChunkEnd());
}

// --- The readings of both texts.

// While the rewritten text alone stands at a line's start after a changed
// comment, a step at a time, up to where that is told.
void CommentComparison::ReadTo(const char* to, bool may_meet) {
  while (line_watch.on && readings.RewrittenTo() < to) {
    ReadBothTo(NextLineStartStep(to), may_meet);
    CheckLineStart();
  }
  ReadBothTo(to, may_meet);
}

// How far the rewritten text may be read before CheckLineStart looks
// again: a byte, or a run that cannot begin a directive, end the readings'
// standing apart or leave the line's start but at its end, where what it
// tells is the same as after each of its bytes: blanks and line ends in
// code, and in a block comment every byte but a '*', a '/' or a backslash.
// So a long run of blanks (a sparse file's hole) or a comment costs no step
// a byte.
const char* CommentComparison::NextLineStartStep(const char* to) const {
  const char* p = readings.RewrittenTo();
  const char* q = p;
  if (readings.Rewritten().InBlockComment()) {
    while (q != to && *q != '*' && *q != '/' && *q != '\\') ++q;
  } else if (!readings.Rewritten().InLineComment() &&
             !readings.Rewritten().InLiteral()) {
    while (q != to && (IsBlank(*q) || *q == '\n' || *q == '\r')) ++q;
  }
  return q != p ? q : p + 1;
}

void CommentComparison::ReadBothTo(const char* to, bool may_meet) {
  EventCalls events = Calls(false);
  // The text as it stands finds where a literal holding a changed
  // comment's closer ends before the rewritten text's reading passes it,
  // and reads no further ahead: what the rewritten text's reading tells
  // is held against the text as it stands up to the same place.
  if (cut.on && readings.Apart()) {
    ReadOriginalThroughCut(to);
    CheckPendingStray();
  }
  if (cut_meeting.closer.on && cut_meeting.at <= readings.OffsetOf(to)) {
    readings.ReadRewrittenTo(readings.At(cut_meeting.at), events);
    CheckMeetingAtTheCut();
  }
  readings.ReadRewrittenTo(to, events);
  if (!readings.Apart()) return;
  ReadOriginalTo(to);
  if (may_meet && !stray.on && !literal.on && !cut.on &&
      !cut_meeting.closer.on) {
    readings.Meet();
  }
}

void CommentComparison::ReadOriginalTo(const char* to) {
  EventCalls events = Calls(true);
  ReadOriginalThroughCut(to);
  readings.ReadOriginalTo(to, events);
  CheckPendingStray();
}

// A byte at a time while a changed comment's closer lies in a literal of
// the text as it stands, up to where that literal ends.
void CommentComparison::ReadOriginalThroughCut(const char* to) {
  EventCalls events = Calls(true);
  while (cut.on && readings.OriginalTo() < to) {
    readings.ReadOriginalByte(events);
    SeeCutOff();
  }
}

EventCalls CommentComparison::Calls(bool original) {
  EventCalls calls;
  calls.context = this;
  calls.backslash_before_blank = [](void* c, std::uint64_t backslash) {
    Events(static_cast<CommentComparison*>(c)).BackslashBeforeBlank(backslash);
  };
  if (original) {
    calls.comment_opened = [](void* c, std::uint64_t open, std::uint64_t star) {
      OriginalEvents(static_cast<CommentComparison*>(c))
          .CommentOpened(open, star);
    };
    calls.comment_closed = [](void* c, std::uint64_t open,
                              std::uint64_t close) {
      OriginalEvents(static_cast<CommentComparison*>(c))
          .CommentClosed(open, close);
    };
    calls.star_slash_in_code = [](void* c, std::uint64_t slash) {
      OriginalEvents(static_cast<CommentComparison*>(c)).StarSlashInCode(slash);
    };
    calls.literal_cut_off = [](void* c, std::uint64_t where) {
      OriginalEvents(static_cast<CommentComparison*>(c)).LiteralCutOff(where);
    };
    calls.literal_closed = [](void* c, std::uint64_t quote) {
      OriginalEvents(static_cast<CommentComparison*>(c)).LiteralClosed(quote);
    };
    return calls;
  }
  calls.comment_closed = [](void* c, std::uint64_t open, std::uint64_t close) {
    RewrittenEvents(static_cast<CommentComparison*>(c))
        .CommentClosed(open, close);
  };
  calls.star_slash_in_code = [](void* c, std::uint64_t slash) {
    RewrittenEvents(static_cast<CommentComparison*>(c)).StarSlashInCode(slash);
  };
  calls.literal_cut_off = [](void* c, std::uint64_t where) {
    RewrittenEvents(static_cast<CommentComparison*>(c)).LiteralCutOff(where);
  };
  return calls;
}

void CommentComparison::RewrittenEvents::CommentClosed(std::uint64_t open,
                                                       std::uint64_t close) {
  OuterComment& outer = comparison->outer;
  if (outer.open && outer.compiler_opened && !outer.compiler_closed &&
      open == outer.start) {
    outer.compiler_closed = true;
    outer.compiler_close = close;
  }
}

void CommentComparison::RewrittenEvents::StarSlashInCode(std::uint64_t slash) {
  comparison->Fail(kMark, slash);
}

// Cut off in the text as it stands as well or not: the result does not
// build.
void CommentComparison::RewrittenEvents::LiteralCutOff(std::uint64_t where) {
  comparison->Fail(kMark, where);
}

void CommentComparison::Events::BackslashBeforeBlank(std::uint64_t backslash) {
  comparison->blanks.at = backslash;
  comparison->SeeBlanksFrom(comparison->readings.At(backslash + 1));
}

void CommentComparison::OriginalEvents::CommentOpened(std::uint64_t open,
                                                      std::uint64_t) {
  CommentComparison& c = *comparison;
  if (c.stray.on && open == c.stray.at) c.CheckPendingStray();
}

void CommentComparison::OriginalEvents::CommentClosed(std::uint64_t,
                                                      std::uint64_t close) {
  comparison->original_close_seen = true;
  comparison->original_close = close;
}

void CommentComparison::OriginalEvents::StarSlashInCode(std::uint64_t slash) {
  CommentComparison& c = *comparison;
  if (c.stray.on && slash == c.stray.at) c.stray.on = false;
}

void CommentComparison::OriginalEvents::LiteralCutOff(std::uint64_t) {
  CommentComparison& c = *comparison;
  c.literal.on = false;  // as the inner closer needs
  ++c.literals_ended;
}

void CommentComparison::OriginalEvents::LiteralClosed(std::uint64_t) {
  CommentComparison& c = *comparison;
  ++c.literals_ended;
  if (c.cut.on) c.cut_closed = true;
  if (!c.literal.on) return;
  c.literal.on = false;
  c.FailChangedComment(c.literal.key, c.literal.at);
}

// --- What the rewriter tells.

void CommentComparison::OuterOpened(const char* star, std::uint64_t start) {
  ReadTo(star + 1);
  const CompilerCommentReader& compiler = readings.Rewritten();
  outer = {true,  false,
           start, compiler.InBlockComment() && compiler.CommentStart() == start,
           false, 0};
  outer_line_start = compiler.AtLineStart();
  unpaired = kNoOffset;
  ReadPairingsTo(star + 1);
  outer_star = readings.OffsetOf(star);
  outer_read = false;
  pairing_skipped = false;
}

// Where the readings are not apart, the text as it stands starts as a copy
// of the rewritten text's reading. The rewritten text's reading is not
// brought up here: it reads a changed comment at its delimiters.
void CommentComparison::Changing(const char* where) {
  outer.changed = true;
  if (!readings.Apart()) {
    readings.Changing();
    original_close_seen = false;
  }
  ReadOriginalTo(where + 1);
  StartOuterPairing();
  ReadPairingsTo(where + 1);
  const bool paired = PairsInSpan(where);
  const std::uint64_t at = readings.OffsetOf(where);
  if (*where == '/') {
    CheckInnerCloser(at, paired);
    if (!pairing_skipped) ClosePairing(at);
  } else if (!pairing_skipped) {
    OpenPairing(at);
  }
}

void CommentComparison::OuterClosed(const char* slash) {
  const std::uint64_t close = readings.OffsetOf(slash);
  // At a changed comment's closer the readings stand apart: the text as it
  // stands shows no comment closing here (rule 2).
  ReadTo(slash + 1, !outer.changed);
  ReadPairingsTo(slash + 1);
  if (outer.changed) {
    CheckOneComment(close);
    CheckClosesWhereTheBuildBroke(close);
    if (!pairing_skipped) ClosePairing(close);
    if (unpaired != kNoOffset) FailChangedComment(outer.start, unpaired);
  } else {
    // Unchanged, it holds no pair: its reading tells nothing.
    open_pairs.Clear();
    reading_pairs.clear();
  }
  outer.open = false;
}

void CommentComparison::TextEnded() {
  const std::uint64_t end = readings.OffsetOf(readings.ChunkEnd());
  const bool apart = readings.Apart();
  EventCalls rewritten_events = Calls(false);
  EventCalls original_events = Calls(true);
  readings.EndText(rewritten_events, original_events);
  if (apart) {
    CheckPendingStray();
    literal.on = false;  // the end cuts the literal off
    // A changed comment's closer in a raw string that only the end cuts
    // off: the readings never meet, and nothing shows that the lines after
    // it read alike in both.
    const CompilerCommentReader& original = readings.Original();
    if (cut.on && original.InRawString() && !original.InBrokenRawString()) {
      FailChangedComment(cut.key, cut.at);
    }
    cut.on = false;
  }
  line_watch.on = false;
  for (Pairing& p : closed_pairs) p.reading.EndText();
  SettlePairings();
  for (const Pairing& p : closed_pairs) FailPairing(p.key, p.close);
  if (outer.open && outer.changed) {
    if (!outer.compiler_opened) {
      FailChangedComment(outer.start, outer.start);
    } else if (outer.compiler_closed) {
      FailChangedComment(outer.start, outer.compiler_close);
    } else {
      Fail(kChangedComment, outer.start, CheckResult::kCommentNeverCloses,
           outer.start);
    }
  }
  const CompilerCommentReader& result = readings.Rewritten();
  if (result.InBlockComment()) Fail(kMark, result.CommentStart());
  if (!result.ConditionalsBalance()) Fail(kMark, end);
  if (result.InLiteral()) Fail(kMark, end);
}

// --- Rule 1: each changed comment is one comment to the compiler.

void CommentComparison::CheckOneComment(std::uint64_t close) {
  if (!outer.compiler_opened) {
    FailChangedComment(outer.start, outer.start);
  } else if (!outer.compiler_closed) {
    FailChangedComment(outer.start, close);  // the compiler's is later
  } else if (outer.compiler_close != close) {
    FailChangedComment(outer.start, outer.compiler_close);
  }
}

// --- Rule 2: each changed comment ends where the nest broke the build.

void CommentComparison::CheckClosesWhereTheBuildBroke(std::uint64_t close) {
  if (!readings.Apart()) {
    // The text as it stands reads as the rewritten text: it closes a
    // comment here too.
    FailChangedComment(outer.start, close);
    return;
  }
  const CompilerCommentReader& original = readings.Original();
  if (original.StarSlashPending() && original.CommentStart() == close) {
    // Where the next byte can neither begin a comment with the '/' nor
    // splice, it ends the closer of nothing, and from the closer on both
    // readings read alike: in code, after no word. That holds where the
    // rewritten text's reading has just closed the comment here, and both
    // stand alike on their lines: a comment over lines in the rewritten
    // text may carry a directive's line on.
    const char* next = readings.At(close + 1);
    if (outer.compiler_closed && outer.compiler_close == close && !cut.on &&
        next != readings.ChunkEnd() && *next != '*' && *next != '/' &&
        *next != '\\' && original.LinesAlike(readings.Rewritten())) {
      readings.MeetHere();
      return;
    }
    stray = {true, close, outer.start};
    if (!line_watch.on && readings.Rewritten().AtLineStart() &&
        !original.AtLineStart()) {
      line_watch = {true, close, outer.start};
    }
    // The next character tells: read on to it, both texts, so that the
    // readings may meet right here. It is never a byte to change: that
    // lies inside a comment not yet opened.
    while (stray.on && readings.OriginalTo() != readings.ChunkEnd()) {
      ReadOriginalTo(readings.OriginalTo() + 1);
    }
    ReadTo(readings.OriginalTo());
  } else if (original.InLiteral() && !original.InSkippedGroup()) {
    // Read on a byte at a time to where the literal ends; the first such
    // closer in it is the one to meet there.
    if (!cut.on) {
      cut = {true, close, outer.start};
      cut_closed = false;
    }
  } else {
    FailChangedComment(outer.start, close);
  }
}

// After a byte of the text as it stands, read from a changed comment's
// closer inside a literal: where the literal ended, either it closed, or
// it is cut off there and the rewritten text's reading must stand in the
// same state at the same place.
void CommentComparison::SeeCutOff() {
  const CompilerCommentReader& original = readings.Original();
  if (original.InLiteral()) return;
  cut.on = false;
  if (cut_closed) {
    FailChangedComment(cut.key, cut.at);
    return;
  }
  cut_meeting.closer = {true, cut.at, cut.key};
  cut_meeting.at = readings.OffsetOf(readings.OriginalTo());
  cut_meeting.state = original;
}

// The conditional groups may differ there: a region that crosses groups
// is mended all the same, and the readings stay apart until they agree.
void CommentComparison::CheckMeetingAtTheCut() {
  cut_meeting.closer.on = false;
  if (!cut_meeting.state.LexesAlike(readings.Rewritten())) {
    FailChangedComment(cut_meeting.closer.key, cut_meeting.closer.at);
  }
}

// After a changed comment's closer that the text as it stands reads as a
// "*/" in code: once anything but blanks and comments comes, or both
// texts stand at a line's start, the lines read alike; a '#' that the
// rewritten text alone takes for a directive fails.
void CommentComparison::CheckLineStart() {
  const CompilerCommentReader& rewritten = readings.Rewritten();
  if (!readings.Apart()) {
    line_watch.on = false;
  } else if (rewritten.InDirective()) {
    line_watch.on = false;
    FailChangedComment(line_watch.key, line_watch.at);
  } else if (!rewritten.AtLineStart() ||
             (readings.RewrittenTo() >= readings.OriginalTo() &&
              readings.Original().AtLineStart())) {
    line_watch.on = false;
  }
}

// --- Rule 3: each inner closer is a closer there too.

void CommentComparison::CheckInnerCloser(std::uint64_t slash, bool paired) {
  const CompilerCommentReader& original = readings.Original();
  if (original_close_seen && original_close == slash) {
    CheckAfterInnerCloser(readings.At(slash + 1), slash, outer.start);
    return;
  }
  if (original.StarSlashPending() && original.CommentStart() == slash) {
    // The next character tells, as for the comment's own closer.
    if (!stray.on) stray = {true, slash, outer.start};
    return;
  }
  if (original.InBrokenRawString() || paired) return;
  if (!original.InLiteral()) {
    FailChangedComment(outer.start, slash);
  } else if (!literal.on) {
    literal = {true, slash, outer.start};  // until it closes or is cut off
  }
}

// The byte after an inner closer that closes a comment in the text as it
// stands; bytes after a closer are never replaced before they are read.
void CommentComparison::CheckAfterInnerCloser(const char* next,
                                              std::uint64_t slash,
                                              std::uint64_t key) {
  if (next == readings.ChunkEnd()) {
    after_closer = {true, slash, key};
  } else if (*next == '*' || *next == '\\') {
    FailChangedComment(key, slash);
  }
}

// Counts the inner openers of the "//" comment or literal that the text as
// it stands is in at where; at an inner closer, whether the rewrite pairs
// it with one of them.
bool CommentComparison::PairsInSpan(const char* where) {
  std::uint64_t id = 0;
  const OpenersInSpan::Kind kind = SpanOf(&id);
  const bool same =
      kind != OpenersInSpan::kNone && kind == openers.kind && id == openers.id;
  if (*where == '*') {
    if (same) {
      ++openers.unpaired;
    } else if (kind != OpenersInSpan::kNone) {
      openers = {kind, id, 1};
    }
    return false;
  }
  if (!same || openers.unpaired == 0) return false;
  --openers.unpaired;
  return true;
}

// A "//" comment by its '/'; a literal that closes as a compiler accepts
// it, or is cut off by a line end, by the literals ended before it.
CommentComparison::OpenersInSpan::Kind CommentComparison::SpanOf(
    std::uint64_t* id) const {
  const CompilerCommentReader& original = readings.Original();
  if (original.InLineComment()) {
    *id = original.CommentStart();
    return OpenersInSpan::kLineComment;
  }
  if (original.InLiteral() && !original.InBrokenRawString()) {
    *id = literals_ended;
    return OpenersInSpan::kLiteral;
  }
  return OpenersInSpan::kNone;
}

// --- Rules 2 and 3: a "*/" in code whose '/' may yet begin a comment.

void CommentComparison::CheckPendingStray() {
  // Left the '/' some other way than as a closer of nothing: it began a
  // comment.
  const CompilerCommentReader& original = readings.Original();
  if (stray.on &&
      !(original.StarSlashPending() && original.CommentStart() == stray.at)) {
    stray.on = false;
    FailChangedComment(stray.key, stray.at);
  }
}

// --- Rule 4: one pairing.

// The outermost comment is read as code from its opener only once it is
// known to change, or once the chunk that holds its opener ends: the bytes
// up to there are as they stand. Most comments change nothing and are
// never read so.
void CommentComparison::StartOuterPairing() {
  if (!outer.open || outer_read) return;
  outer_read = true;
  // After a changed comment that failed, no later one decides.
  pairing_skipped = failed && failed_rank == kChangedComment;
  if (pairing_skipped) return;
  ReadPairingsTo(readings.At(outer_star + 1));
  OpenPairing(outer_star);
}

// Reads the bytes up to `to` as they stand: the pairings read each byte
// before it changes.
void CommentComparison::ReadPairingsTo(const char* to) {
  const char* from = readings.At(pairs_to);
  if (to <= from) return;
  if (!reading_pairs.empty() || !closed_pairs.empty()) {
    for (std::size_t i : reading_pairs) {
      open_pairs[i].reading.Read(from, to, pairs_to);
    }
    for (Pairing& p : closed_pairs) p.reading.Read(from, to, pairs_to);
    for (const char* p = to; p != from; --p) {
      if (p[-1] == '\n' || p[-1] == '\r') {
        line_end_read = true;
        last_line_end = readings.OffsetOf(p - 1);
        break;
      }
    }
    SettlePairings();
  }
  pairs_to = readings.OffsetOf(to);
}

// An opener, the changed comment's or one the rewrite pairs inside it, at
// its '*', just read. A reading that opened a comment there nests it, and
// where it waits in it alone, reads nothing until it closes.
void CommentComparison::OpenPairing(std::uint64_t star) {
  const std::size_t index = open_pairs.size();
  std::size_t first_waiter = kNoPairing;
  std::size_t kept = 0;
  // The code it once was begins a line where the comment's opener did: as
  // the reading it lies in tells, or for the outermost, the compiler.
  bool line_start = star == outer_star && outer_line_start;
  for (std::size_t i : reading_pairs) {
    Pairing& p = open_pairs[i];
    p.reading.Nest(star);
    line_start = line_start || p.reading.NestedAtLineStart(star);
    std::uint64_t waits_in = 0;
    if (p.reading.WaitsIn(&waits_in) && waits_in == star) {
      p.next_waiter = first_waiter;
      first_waiter = i;
    } else {
      reading_pairs[kept++] = i;
    }
  }
  reading_pairs.resize(kept);
  for (Pairing& p : closed_pairs) p.reading.Nest(star);
  open_pairs.Push({DisabledCodeReading(encoding, star + 1, true, line_start),
                   outer.start, star, 0, false, first_waiter, kNoPairing});
  reading_pairs.push_back(index);
  if (reading_pairs.size() > kMaxReadings) Doom();
}

// The rewrite's closer of the innermost open pairing, at its '/', just
// read. Those that waited in it read on.
void CommentComparison::ClosePairing(std::uint64_t close) {
  if (open_pairs.empty()) return;
  const std::size_t index = open_pairs.size() - 1;
  Pairing closed = open_pairs.Pop();
  std::size_t kept = 0;
  for (std::size_t i : reading_pairs) {
    if (i != index) reading_pairs[kept++] = i;
  }
  reading_pairs.resize(kept);
  for (std::size_t i = closed.first_waiter; i != kNoPairing;
       i = open_pairs[i].next_waiter) {
    reading_pairs.push_back(i);
  }
  const bool lines = line_end_read && last_line_end > closed.star;
  for (std::size_t i : reading_pairs) {
    open_pairs[i].reading.Unnest(closed.star, lines);
  }
  for (Pairing& p : closed_pairs) p.reading.Unnest(closed.star, lines);
  closed.close = close;
  if (!Settled(closed)) closed_pairs.push_back(closed);
  SettlePairings();
}

// Whether a closed pairing's end is known, failing it where that is not
// its closer.
bool CommentComparison::Settled(const Pairing& closed) {
  const DisabledCodeReading& r = closed.reading;
  if (!closed.doomed && !r.Ended() && r.MayEndAt(closed.close)) return false;
  if (closed.doomed || !r.Ended() || r.End() != closed.close) {
    FailPairing(closed.key, closed.close);
  }
  return true;
}

// A comment the rewrite pairs inside a changed comment still open fails
// only once that one closes: one that never closes is named as such.
void CommentComparison::FailPairing(std::uint64_t key, std::uint64_t close) {
  if (outer.open && key == outer.start) {
    if (close < unpaired) unpaired = close;
  } else {
    FailChangedComment(key, close);
  }
}

// Drops the readings whose end is known, and of two that read on alike the
// one the rewrite closes later: both end at the same place, and should
// that be the first one's closer, the second fails at its own.
void CommentComparison::SettlePairings() {
  std::size_t kept = 0;
  for (const Pairing& p : closed_pairs) {
    if (Settled(p)) continue;
    bool alike = false;
    for (std::size_t k = 0; k < kept && !alike; ++k) {
      alike = closed_pairs[k].reading.ReadsOnAlike(p.reading);
    }
    if (alike) {
      FailPairing(p.key, p.close);
    } else {
      closed_pairs[kept++] = p;
    }
  }
  closed_pairs.erase(closed_pairs.begin() + static_cast<std::ptrdiff_t>(kept),
                     closed_pairs.end());
  // Of those open, a deeper one closes first.
  bool drop = false;
  for (std::size_t i : reading_pairs) {
    Pairing& p = open_pairs[i];
    std::uint64_t waits_in = 0;
    if (p.reading.Ended() || p.reading.WaitsIn(&waits_in)) {
      drop = true;  // it ends, at its closer or not, or waits
      continue;
    }
    for (const Pairing& c : closed_pairs) {
      if (!p.doomed) p.doomed = c.reading.ReadsOnAlike(p.reading);
    }
    for (std::size_t k : reading_pairs) {
      if (!p.doomed && k > i) {
        p.doomed = open_pairs[k].reading.ReadsOnAlike(p.reading);
      }
    }
    drop = drop || p.doomed;
  }
  if (!drop) return;
  kept = 0;
  for (std::size_t i : reading_pairs) {
    const Pairing& p = open_pairs[i];
    if (!p.doomed && !p.reading.Ended() && !Waits(i)) reading_pairs[kept++] = i;
  }
  reading_pairs.resize(kept);
}

// Where a reading now waits, all its ways of reading in one comment the
// rewrite pairs, it reads nothing until that one closes. The open ones
// stand in the order of their openers.
bool CommentComparison::Waits(std::size_t index) {
  std::uint64_t star = 0;
  if (!open_pairs[index].reading.WaitsIn(&star)) return false;
  const std::size_t in = open_pairs.LowerBound(index, star);
  if (in == open_pairs.size() || open_pairs.StarOf(in) != star) return false;
  Pairing& waited_in = open_pairs[in];
  const std::size_t next_waiter = waited_in.first_waiter;
  waited_in.first_waiter = index;
  open_pairs[index].next_waiter = next_waiter;
  return true;
}

// Too many read at once: the outermost of them fails at its closer.
void CommentComparison::Doom() {
  std::size_t outermost = 0;
  for (std::size_t r = 1; r < reading_pairs.size(); ++r) {
    if (reading_pairs[r] < reading_pairs[outermost]) outermost = r;
  }
  open_pairs[reading_pairs[outermost]].doomed = true;
  reading_pairs.erase(reading_pairs.begin() +
                      static_cast<std::ptrdiff_t>(outermost));
}

// --- The open pairings, runs of them kept short.

namespace {

void AppendStep(std::vector<unsigned char>* steps, std::uint64_t step) {
  while (step >= 0x80) {
    steps->push_back(static_cast<unsigned char>(step | 0x80));
    step >>= 7;
  }
  steps->push_back(static_cast<unsigned char>(step));
}

std::uint64_t ReadStep(const std::vector<unsigned char>& steps,
                       std::size_t* at) {
  std::uint64_t step = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char b = steps[(*at)++];
    step |= std::uint64_t{b & 0x7Fu} << shift;
    if (b < 0x80) return step;
  }
}

}  // namespace

std::uint64_t CommentComparison::OpenPairings::NextStep(const Run& run,
                                                        std::size_t* byte) {
  return run.steps.empty() ? run.stride : ReadStep(run.steps, byte);
}

// Where the steps differ, each step stands written out.
void CommentComparison::OpenPairings::AddStep(Run* run, std::uint64_t step) {
  if (run->count == 1) {
    run->stride = step;
    return;
  }
  if (run->steps.empty()) {
    if (step == run->stride) return;
    for (std::size_t i = 1; i < run->count; ++i) {
      AppendStep(&run->steps, run->stride);
    }
  }
  AppendStep(&run->steps, step);
}

namespace {

// Where the last step begins.
std::size_t LastStepAt(const std::vector<unsigned char>& steps) {
  std::size_t at = steps.size() - 1;
  while (at > 0 && steps[at - 1] >= 0x80) --at;
  return at;
}

}  // namespace

std::size_t CommentComparison::OpenPairings::RunOf(std::size_t index) const {
  const auto after = std::upper_bound(
      runs.begin(), runs.end(), index,
      [](std::size_t i, const Run& run) { return i < run.begin; });
  return static_cast<std::size_t>(after - runs.begin()) - 1;
}

CommentComparison::Pairing& CommentComparison::OpenPairings::operator[](
    std::size_t index) {
  std::size_t r = RunOf(index);
  if (runs[r].count > 1) {
    const std::size_t at = index - runs[r].begin;
    Split(r, at);
    if (at > 0) ++r;
  }
  return runs[r].first;
}

std::uint64_t CommentComparison::OpenPairings::StarOf(std::size_t index) const {
  const Run& run = runs[RunOf(index)];
  const std::size_t at = index - run.begin;
  if (at + 1 == run.count) return run.last_star;
  std::uint64_t star = run.first.star;
  std::size_t byte = 0;
  for (std::size_t i = 0; i < at; ++i) star += NextStep(run, &byte);
  return star;
}

std::size_t CommentComparison::OpenPairings::LowerBound(
    std::size_t from, std::uint64_t star) const {
  const auto run = std::lower_bound(
      runs.begin(), runs.end(), star,
      [](const Run& r, std::uint64_t s) { return r.last_star < s; });
  if (run == runs.end()) return size_;
  std::size_t index = run->begin;
  std::uint64_t at = run->first.star;
  std::size_t byte = 0;
  while (at < star) {
    at += NextStep(*run, &byte);
    ++index;
  }
  return std::max(index, from);
}

void CommentComparison::OpenPairings::Push(const Pairing& pairing) {
  if (runs.size() >= 2 && runs.back().count == 1 &&
      Joins(runs[runs.size() - 2], runs.back().first, pairing)) {
    Run& below = runs[runs.size() - 2];
    const std::uint64_t star = runs.back().first.star;
    AddStep(&below, star - below.last_star);
    ++below.count;
    below.last_star = star;
    below.waits_in = pairing.star;
    runs.pop_back();
  }
  runs.push_back({size_, 1, pairing, pairing.star, 0, 0, {}});
  ++size_;
}

// The top one, waiting just in the one pushed after it, stands as the next
// of the run below would.
bool CommentComparison::OpenPairings::Joins(const Run& below,
                                            const Pairing& top,
                                            const Pairing& next) const {
  const std::size_t index = below.begin + below.count;
  const Pairing& first = below.first;
  if (top.doomed || first.doomed || top.key != first.key ||
      top.close != first.close || top.next_waiter != kNoPairing ||
      top.first_waiter != index - 1 || next.first_waiter != index ||
      !top.reading.WaitsJustIn(next.star) ||
      !top.reading.WaitsAlike(first.reading)) {
    return false;
  }
  if (below.count > 1) return below.waits_in == top.star;
  return first.next_waiter == kNoPairing && first.reading.WaitsJustIn(top.star);
}

CommentComparison::Pairing CommentComparison::OpenPairings::Member(
    const Run& run, std::size_t at, std::uint64_t star,
    std::uint64_t waits_in) {
  Pairing member = run.first;
  if (at == 0) return member;
  member.star = star;
  member.reading.WaitJustIn(waits_in);
  member.first_waiter = run.begin + at - 1;
  member.next_waiter = kNoPairing;
  return member;
}

void CommentComparison::OpenPairings::Split(std::size_t r, std::size_t at) {
  Run& run = runs[r];
  const std::size_t count = run.count;
  if (at + 1 == count) {  // the last one, as a nest closes: no walk
    const std::size_t last = run.steps.empty() ? 0 : LastStepAt(run.steps);
    std::size_t byte = last;
    const std::uint64_t step = NextStep(run, &byte);
    Run whole = {run.begin + at,
                 1,
                 Member(run, at, run.last_star, run.waits_in),
                 run.last_star,
                 0,
                 0,
                 {}};
    run.steps.resize(last);
    run.count = at;
    run.waits_in = run.last_star;
    run.last_star -= step;
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1,
                std::move(whole));
    return;
  }
  std::uint64_t star = run.first.star, before = 0;
  std::size_t byte = 0, step_at = 0;
  for (std::size_t i = 0; i < at; ++i) {
    before = star;
    step_at = byte;
    star += NextStep(run, &byte);
  }
  const std::uint64_t next = star + NextStep(run, &byte);
  std::uint64_t after_next = run.waits_in;
  if (at + 2 < count) {
    std::size_t peek = byte;
    after_next = next + NextStep(run, &peek);
  }
  std::vector<Run> parts;
  parts.push_back(
      {run.begin + at, 1, Member(run, at, star, next), star, 0, 0, {}});
  parts.push_back({run.begin + at + 1, count - at - 1,
                   Member(run, at + 1, next, after_next), run.last_star,
                   run.waits_in, run.stride,
                   std::vector<unsigned char>(
                       run.steps.begin() + static_cast<std::ptrdiff_t>(byte),
                       run.steps.end())});
  if (parts.back().count == 1) parts.back().last_star = next;
  if (at > 0) {
    run.steps.resize(step_at);
    run.count = at;
    run.last_star = before;
    run.waits_in = star;
    ++r;
  } else {
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(r));
  }
  runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r),
              std::make_move_iterator(parts.begin()),
              std::make_move_iterator(parts.end()));
}

CommentComparison::Pairing CommentComparison::OpenPairings::Pop() {
  const Pairing top = (*this)[size_ - 1];
  runs.pop_back();
  --size_;
  return top;
}

void CommentComparison::OpenPairings::Clear() {
  runs.clear();
  size_ = 0;
}

void CommentComparison::OpenPairings::SetEncoding(SourceEncoding encoding) {
  for (Run& run : runs) run.first.reading.SetEncoding(encoding);
}

// --- Rule 6: no backslash that compilers read apart.

// Blanks and line ends are never replaced: the bytes ahead may be looked at
// before they are read.
void CommentComparison::SeeBlanksFrom(const char* p) {
  while (p != readings.ChunkEnd() && CompilerCommentReader::IsSpliceBlank(*p)) {
    ++p;
  }
  if (p == readings.ChunkEnd()) {
    blanks.on = true;
  } else if (*p == '\n' || *p == '\r') {
    Fail(kBackslash, blanks.at);
  }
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
