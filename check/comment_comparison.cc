#include "check/comment_comparison.h"

void CommentComparison::SetEncoding(SourceEncoding new_encoding) {
  encoding = new_encoding;
  readings.SetEncoding(new_encoding);
  cut_meeting.state.SetEncoding(new_encoding);
  for (Explanation& e : explanations) e.reading.SetEncoding(new_encoding);
}

void CommentComparison::StartChunk(const char* begin, const char* end,
                                   std::uint64_t offset) {
  readings.StartChunk(begin, end, offset);
  if (blanks.on) {
    blanks.on = false;
    SeeBlanksFrom(begin);
  }
  if (after_closer.on) {
    after_closer.on = false;
    CheckAfterInnerCloser(begin, after_closer.slash, after_closer.key);
  }
}

// --- The readings of both texts.

void CommentComparison::ReadTo(const char* to, bool may_meet) {
  EventCalls events = Calls(false);
  auto on_text = [this](const char* from, const char* upto) {
    if (!explanations.empty()) ReadTextAsItStands(from, upto);
  };
  // The text as it stands finds where a literal holding a changed
  // comment's closer ends before the rewritten text's reading passes it,
  // and reads no further ahead: what the rewritten text's reading tells
  // is held against the text as it stands up to the same place.
  if (cut.on && readings.Apart()) {
    EventCalls original_events = Calls(true);
    while (cut.on && readings.OriginalTo() < to) {
      readings.ReadOriginalByte(original_events, on_text);
      SeeCutOff();
    }
    CheckPendingStray();
  }
  if (cut_meeting.on && cut_meeting.at <= readings.OffsetOf(to)) {
    readings.ReadRewrittenTo(readings.At(cut_meeting.at), events, on_text);
    CheckMeetingAtTheCut();
  }
  readings.ReadRewrittenTo(to, events, on_text);
  if (!readings.Apart()) return;
  ReadOriginalTo(to);
  if (may_meet && !stray.on && !literal.on && !cut.on && !cut_meeting.on) {
    readings.Meet();
  }
}

void CommentComparison::ReadOriginalTo(const char* to) {
  EventCalls events = Calls(true);
  auto on_text = [this](const char* from, const char* upto) {
    if (!explanations.empty()) ReadTextAsItStands(from, upto);
  };
  while (cut.on && readings.OriginalTo() < to) {
    readings.ReadOriginalByte(events, on_text);
    SeeCutOff();
  }
  readings.ReadOriginalTo(to, events, on_text);
  CheckPendingStray();
}

void CommentComparison::ReadTextAsItStands(const char* from, const char* to) {
  const std::uint64_t offset = readings.OffsetOf(from);
  for (Explanation& e : explanations) e.reading.Read(from, to, offset);
  // Most of the time one reads on alone: nothing to set aside.
  if (explanations.size() == 1 && !explanations[0].reading.Ended()) return;
  CheckExplanations();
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
  calls.comment_opened = [](void* c, std::uint64_t open, std::uint64_t star) {
    RewrittenEvents(static_cast<CommentComparison*>(c))
        .CommentOpened(open, star);
  };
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

void CommentComparison::RewrittenEvents::CommentOpened(std::uint64_t open,
                                                       std::uint64_t star) {
  // Where the readings are not apart, this is the text as it stands too.
  if (!comparison->readings.Apart()) comparison->Explain(open, star);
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

void CommentComparison::RewrittenEvents::LiteralCutOff(std::uint64_t where) {
  CommentComparison& c = *comparison;
  if (!c.readings.Apart()) return;  // the text as it stands cuts it off too
  // Every byte from where the text as it stands is read on is as it
  // stands: each change so far was read before it was made. That reading
  // may be further, up to the last change, only where a compiler reads code
  // inside a changed comment: that comment fails first in any case.
  c.ReadOriginalTo(c.readings.At(where + 1));
  if (!c.original_cut_seen || c.original_cut != where) c.Fail(kMark, where);
}

void CommentComparison::Events::BackslashBeforeBlank(std::uint64_t backslash) {
  comparison->blanks.backslash = backslash;
  comparison->SeeBlanksFrom(comparison->readings.At(backslash + 1));
}

void CommentComparison::OriginalEvents::CommentOpened(std::uint64_t open,
                                                      std::uint64_t star) {
  CommentComparison& c = *comparison;
  if (c.stray.on && open == c.stray.slash) c.CheckPendingStray();
  c.Explain(open, star);
}

void CommentComparison::OriginalEvents::CommentClosed(std::uint64_t,
                                                      std::uint64_t close) {
  comparison->original_close_seen = true;
  comparison->original_close = close;
}

void CommentComparison::OriginalEvents::StarSlashInCode(std::uint64_t slash) {
  CommentComparison& c = *comparison;
  if (c.stray.on && slash == c.stray.slash) c.stray.on = false;
}

void CommentComparison::OriginalEvents::LiteralCutOff(std::uint64_t where) {
  CommentComparison& c = *comparison;
  c.original_cut_seen = true;
  c.original_cut = where;
  c.literal.on = false;  // as the inner closer needs
  ++c.literals_ended;
}

void CommentComparison::OriginalEvents::LiteralClosed(std::uint64_t) {
  CommentComparison& c = *comparison;
  ++c.literals_ended;
  if (c.cut.on) c.cut.closed = true;
  if (!c.literal.on) return;
  c.literal.on = false;
  c.FailChangedComment(c.literal.key, c.literal.slash);
}

// --- What the rewriter tells.

void CommentComparison::OuterOpened(const char* star, std::uint64_t start) {
  ReadTo(star + 1);
  const CompilerCommentReader& compiler = readings.Rewritten();
  outer = {true,  false,
           start, compiler.InBlockComment() && compiler.CommentStart() == start,
           false, 0};
}

// Where the readings are not apart, the text as it stands starts as a copy
// of the rewritten text's reading. The rewritten text's reading is not
// brought up here: it reads a changed comment at its delimiters.
void CommentComparison::Changing(const char* where) {
  outer.changed = true;
  if (!readings.Apart()) {
    readings.Changing();
    original_cut_seen = false;
    original_close_seen = false;
  }
  ReadOriginalTo(where + 1);
  const bool paired = PairsInSpan(where);
  if (*where == '/') CheckInnerCloser(readings.OffsetOf(where), paired);
}

void CommentComparison::OuterClosed(const char* slash) {
  const std::uint64_t close = readings.OffsetOf(slash);
  // At a changed comment's closer the readings stand apart: the text as it
  // stands shows no comment closing here (rule 2).
  ReadTo(slash + 1, !outer.changed);
  if (outer.changed) {
    SeeChangedCloser(close);
    CheckOneComment(close);
    CheckClosesWhereTheBuildBroke(close);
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
      FailChangedComment(cut.key, cut.slash);
    }
    cut.on = false;
  }
  for (Explanation& e : explanations) e.reading.EndText();
  CheckExplanations();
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
  if (result.InLiteral() && apart && !readings.Original().InLiteral()) {
    Fail(kMark, end);
  }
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
    if (!cut.on) cut = {true, close, outer.start, false};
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
  if (cut.closed) {
    FailChangedComment(cut.key, cut.slash);
    return;
  }
  cut_meeting.on = true;
  cut_meeting.at = readings.OffsetOf(readings.OriginalTo());
  cut_meeting.slash = cut.slash;
  cut_meeting.key = cut.key;
  cut_meeting.state = original;
}

// The conditional groups may differ there: a region that crosses groups
// is mended all the same, and the readings stay apart until they agree.
void CommentComparison::CheckMeetingAtTheCut() {
  cut_meeting.on = false;
  if (!cut_meeting.state.LexesAlike(readings.Rewritten())) {
    FailChangedComment(cut_meeting.key, cut_meeting.slash);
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
  if (stray.on && !(original.StarSlashPending() &&
                    original.CommentStart() == stray.slash)) {
    stray.on = false;
    FailChangedComment(stray.key, stray.slash);
  }
}

// --- Rule 4: no second explanation of the nest.

// Every comment of the text as it stands is read as code: which changed
// comment a reading may end at is known only at that comment's closer, and
// one that ended before a changed comment opened explains nothing there.
void CommentComparison::Explain(std::uint64_t open, std::uint64_t star) {
  explanations.push_back(
      {DisabledCodeReading(encoding, star + 1), open, 0, {}});
}

// No reading has ended at the closer yet, before the byte after it. A
// changed comment's own reading ending there is the explanation the
// rewrite takes.
void CommentComparison::SeeChangedCloser(std::uint64_t close) {
  for (Explanation& e : explanations) {
    if (e.open != outer.start && e.reading.MayEndAt(close) &&
        !e.MayEndAt({outer.start, close})) {
      // Where it cannot keep the closer, it cannot tell whether it ends
      // there: refuse rather than miss a second explanation.
      FailChangedComment(outer.start, e.open);
    }
  }
}

// Keeps only the closers it may still end at, and the new one, which it
// may end at too. Each of the reading's threads stands at one '/' at most,
// and the closers are at distinct offsets: they never outnumber the
// threads, which DisabledCodeReading bounds by kMaxEnds. So it is never
// full; were it full, it would say so rather than drop the closer.
bool CommentComparison::Explanation::MayEndAt(const ChangedCloser& closer) {
  int kept = 0;
  for (int i = 0; i < ends; ++i) {
    if (reading.MayEndAt(may_end[i].close)) may_end[kept++] = may_end[i];
  }
  ends = kept;
  if (ends == DisabledCodeReading::kMaxEnds) return false;
  may_end[ends++] = closer;
  return true;
}

// Of two readings that read on alike: whether each counts the same closers
// among those where it may still end.
bool CommentComparison::Explanation::SameEnds(const Explanation& other) const {
  int i = 0, k = 0;
  for (;;) {
    while (i < ends && !reading.MayEndAt(may_end[i].close)) ++i;
    while (k < other.ends && !other.reading.MayEndAt(other.may_end[k].close)) {
      ++k;
    }
    if (i == ends || k == other.ends) return i == ends && k == other.ends;
    if (!(may_end[i] == other.may_end[k])) return false;
    ++i;
    ++k;
  }
}

void CommentComparison::CheckExplanations() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < explanations.size(); ++i) {
    const Explanation& e = explanations[i];
    if (e.reading.Ended()) {
      for (int k = 0; k < e.ends; ++k) {
        if (e.may_end[k].close == e.reading.End()) {
          FailChangedComment(e.may_end[k].key, e.open);
        }
      }
      continue;
    }
    // One that reads on as the one before it ends where that one does,
    // which names the line first: it changes nothing. Those that come to
    // the same state go one by one, each beside the next, at a cost that
    // grows with their number only. Not beside the reading of the comment
    // now open at its own opener, which does not count that comment's
    // closer where this one does.
    if (kept != 0) {
      const Explanation& before = explanations[kept - 1];
      if (!(outer.open && before.open == outer.start) &&
          before.reading.ReadsOnAlike(e.reading) && before.SameEnds(e)) {
        continue;
      }
    }
    if (kept != i) explanations[kept] = e;
    ++kept;
  }
  explanations.erase(explanations.begin() + static_cast<std::ptrdiff_t>(kept),
                     explanations.end());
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
    Fail(kBackslash, blanks.backslash);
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
