#ifndef UNNEST_CHECK_COMMENT_COMPARISON_H_
#define UNNEST_CHECK_COMMENT_COMPARISON_H_

#include <cstdint>
#include <vector>

#include "check/check_result.h"
#include "check/disabled_code_reading.h"
#include "check/lockstep_reading.h"
#include "reading/compiler_comment_reader.h"
#include "reading/event_calls.h"

// Decides whether a rewrite of a text may be written, by reading both the
// rewritten text and the text as it stands as a C compiler does
// (LockstepReading). The rewrite fails where:
// 1. One comment: a compiler does not open a comment at the opening '/' of
//    a comment that the rewrite changed, or does not close it at its
//    closing '/'. The offset is where the two readings part.
// 2. Where the build broke: in the text as it stands, such a comment's
//    closing "*/" is neither a "*/" in code that closes nothing (its '/'
//    begins no comment) nor inside a literal that a line end or the end
//    cuts off or a raw string whose delimiter breaks; or it lies in a group
//    that the compiler skips for certain (in code there a "*/" closes
//    nothing to the reading anyway); or, inside such a literal, the
//    rewritten text opens after the closer a comment, a literal or a header
//    name that reads on past the place where the text as it stands ends
//    that literal (the line end, or the raw string's '"'): there both
//    readings must lex alike, though their conditional groups may differ,
//    so that a region across groups is mended. A raw string, its delimiter
//    whole, that only the end of the text cuts off never meets it. The
//    offset is the closing '/'. So a compiler is back in plain code after
//    each changed comment in both texts.
// 3. Inner closers: in the text as it stands, an inner closer that the
//    rewrite turns into "* " is neither the closer of a comment, nor a "*/"
//    in code that closes nothing, nor inside a literal cut off, nor in the
//    same "//" comment or literal as the inner opener that the rewrite
//    pairs it with (innermost first): a "*/" that begins a comment with its
//    '/' ("*//", "*/*"), or one inside a "//" comment or a literal that
//    closes, would take the nest's count elsewhere than the build broke.
//    Nor may the closer of a comment be followed at once by a '*' or a
//    backslash: in "*/*" disabled code most likely meant a '*' and a
//    comment, which the nest would then count wrong. The offset is the
//    inner closer's '/'.
// 4. One explanation: a comment that the compiler, reading the text as it
//    stands, opens before or inside a changed comment (not at its opener),
//    read from its "/*" as the code it once was (DisabledCodeReading), runs
//    on to end exactly at the changed comment's closing "*/": the nest then
//    has two explanations, and the disabled region may as well begin at
//    that comment. Most such readings end at once at their comment's own
//    closer; only one whose closer the code hides (in a "//" comment, a
//    literal) reads on. The offset is that comment's opening '/'.
// 5. Reads clean: the rewritten text holds a mark of a broken nest: a "*/"
//    in code that closes nothing, a comment open at the end, a literal cut
//    off, unless the text as it stands cuts off a literal at the same
//    offset, or conditionals that do not balance (an #elif, #else or #endif
//    without its #if, an #if open at the end). The offset is that of the
//    '/', the comment's opening '/', where the literal is cut off (the end
//    of the text for one the end cuts off), or the end of the text.
// 6. Backslashes: the rewritten text holds a backslash that only blanks
//    (CompilerCommentReader::IsSpliceBlank) part from a line end, where GCC
//    and Clang splice the line and MSVC does not: in code, a literal or a
//    "//" comment, or in a block comment right after a '*', where GCC would
//    read a closer. Not elsewhere in a block comment, where no splice
//    changes where the comment ends, and not in a raw string, which both
//    read as it stands. The offset is the backslash. This holds for the
//    text as it stands too: where it is read apart from the rewritten text,
//    its own such backslashes fail the same way.
// The first changed comment that fails (1 to 4) decides, at the first place
// that fails in it; else the first mark (5); else the first such backslash
// (6). So the order in which the rules are checked changes nothing.
//
// The rewriter walks each chunk of the original text, rewriting it in place,
// and tells of each outermost comment as it opens, of each byte of it just
// before that byte changes, and of the comment as it closes.
class CommentComparison {
 public:
  explicit CommentComparison(SourceEncoding encoding)
      : readings(encoding),
        cut_meeting{false, 0, 0, 0, CompilerCommentReader(encoding)},
        encoding(encoding) {}

  void SetEncoding(SourceEncoding new_encoding);

  // The chunk [begin, end) now being walked, starting at offset in the text.
  void StartChunk(const char* begin, const char* end, std::uint64_t offset);
  // Once it is walked and rewritten.
  void EndChunk() { ReadTo(readings.ChunkEnd()); }

  // An outermost comment opened at offset start; its opener ends at star,
  // in the chunk.
  void OuterOpened(const char* star, std::uint64_t start);
  // The byte at where, in the chunk and in the outermost comment open, is
  // about to be replaced.
  void Changing(const char* where);
  // It closed, at slash in the chunk.
  void OuterClosed(const char* slash);
  void TextEnded();

  const CheckResult& Finding() const { return finding; }

 private:
  // Reading events of either text: a backslash before blanks counts the
  // same in both (rule 6).
  struct Events : ReadingEvents {
    explicit Events(CommentComparison* comparison) : comparison(comparison) {}
    void BackslashBeforeBlank(std::uint64_t backslash);
    CommentComparison* comparison;
  };
  // Reading events of the rewritten text.
  struct RewrittenEvents : Events {
    explicit RewrittenEvents(CommentComparison* comparison)
        : Events(comparison) {}
    void CommentOpened(std::uint64_t open, std::uint64_t star);
    void CommentClosed(std::uint64_t open, std::uint64_t close);
    void StarSlashInCode(std::uint64_t slash);
    void LiteralCutOff(std::uint64_t where);
  };
  // Reading events of the text as it stands.
  struct OriginalEvents : Events {
    explicit OriginalEvents(CommentComparison* comparison)
        : Events(comparison) {}
    void CommentOpened(std::uint64_t open, std::uint64_t star);
    void CommentClosed(std::uint64_t open, std::uint64_t close);
    void StarSlashInCode(std::uint64_t slash);
    void LiteralCutOff(std::uint64_t where);
    void LiteralClosed(std::uint64_t quote);
  };
  // The listener of either reading: the events of the text as it stands
  // where `original`, else those of the rewritten text.
  EventCalls Calls(bool original);

  // Which failures come first: a changed comment's, by its opening offset,
  // before any mark, before any backslash, each by its offset.
  enum Rank : std::uint8_t { kChangedComment, kMark, kBackslash };

  // The rewrite's outermost comment now open, and what the compiler made of
  // the place where it opened in the rewritten text (rule 1).
  struct OuterComment {
    bool open = false;
    bool changed = false;
    std::uint64_t start = 0;
    bool compiler_opened = false;  // a comment opened at start
    bool compiler_closed = false;  // and has closed, at compiler_close
    std::uint64_t compiler_close = 0;
  };
  // A "*/" of a changed comment (its closer, or an inner closer) that the
  // text as it stands reads as a "*/" in code whose '/' may yet begin a
  // comment (rules 2 and 3).
  struct PendingStray {
    bool on;
    std::uint64_t slash;
    std::uint64_t key;  // the opening offset of its comment
  };
  // An inner closer inside a literal that may yet close (rule 3).
  struct PendingLiteral {
    bool on;
    std::uint64_t slash;
    std::uint64_t key;
  };
  // A changed comment's closer inside a literal of the text as it stands,
  // which is read a byte at a time until it ends (rule 2)...
  struct PendingCut {
    bool on;
    std::uint64_t slash;
    std::uint64_t key;
    bool closed;  // the literal closed, as a compiler accepts it
  };
  // ...and its state there, which the rewritten text's reading must stand
  // in at the same place.
  struct CutMeeting {
    bool on;
    std::uint64_t at;
    std::uint64_t slash;
    std::uint64_t key;
    CompilerCommentReader state;
  };
  // An inner closer that closed a comment at the end of the chunk, whose
  // next byte is still to be seen (rule 3).
  struct PendingAfterCloser {
    bool on;
    std::uint64_t slash;
    std::uint64_t key;
  };
  // A backslash followed by blanks up to the end of the chunk (rule 6).
  struct PendingBlanks {
    bool on;
    std::uint64_t backslash;
  };
  // The inner openers, in the text as it stands, not yet paired, in the
  // "//" comment or literal of the last such opener (rule 3): a comment's
  // '/', or the literals ended before it.
  struct OpenersInSpan {
    enum Kind : std::uint8_t { kNone, kLineComment, kLiteral };
    Kind kind;
    std::uint64_t id;
    std::uint64_t unpaired;
  };
  // A changed comment's closer, and its opening offset (rule 4).
  struct ChangedCloser {
    std::uint64_t key;
    std::uint64_t close;
    bool operator==(const ChangedCloser& other) const {
      return key == other.key && close == other.close;
    }
  };
  // A reading, as code, of a comment of the text as it stands, and the
  // closers of other comments, changed, where it may yet end (rule 4).
  struct Explanation {
    DisabledCodeReading reading;
    std::uint64_t open;  // the comment's opening '/'
    int ends;
    ChangedCloser may_end[DisabledCodeReading::kMaxEnds];

    // False, where it cannot keep another closer.
    bool MayEndAt(const ChangedCloser& closer);
    bool SameEnds(const Explanation& other) const;
  };

  // The readings of both texts.
  void ReadTo(const char* to, bool may_meet = true);
  void ReadOriginalTo(const char* to);
  void ReadTextAsItStands(const char* from, const char* to);

  // Rule 1.
  void CheckOneComment(std::uint64_t close);
  // Rule 2.
  void CheckClosesWhereTheBuildBroke(std::uint64_t close);
  void SeeCutOff();
  void CheckMeetingAtTheCut();
  // Rule 3.
  void CheckInnerCloser(std::uint64_t slash, bool paired);
  void CheckAfterInnerCloser(const char* next, std::uint64_t slash,
                             std::uint64_t key);
  bool PairsInSpan(const char* where);
  OpenersInSpan::Kind SpanOf(std::uint64_t* id) const;
  // Rules 2 and 3.
  void CheckPendingStray();
  // Rule 4.
  void Explain(std::uint64_t open, std::uint64_t star);
  void SeeChangedCloser(std::uint64_t close);
  void CheckExplanations();
  // Rule 6.
  void SeeBlanksFrom(const char* p);

  void FailChangedComment(std::uint64_t key, std::uint64_t at) {
    Fail(kChangedComment, key, CheckResult::kCommentsDiffer, at);
  }
  void Fail(Rank rank, std::uint64_t key, CheckResult::Outcome outcome,
            std::uint64_t offset);
  void Fail(Rank rank, std::uint64_t offset) {
    Fail(rank, offset, CheckResult::kCommentsDiffer, offset);
  }

  LockstepReading readings;
  OuterComment outer;
  // The text as it stands, since it last started as a copy: its last
  // literal cut off, and the closing '/' of its last comment.
  bool original_cut_seen = false;
  std::uint64_t original_cut = 0;
  bool original_close_seen = false;
  std::uint64_t original_close = 0;
  std::uint64_t literals_ended = 0;  // in the text as it stands

  PendingStray stray = {false, 0, 0};
  PendingLiteral literal = {false, 0, 0};
  PendingCut cut = {false, 0, 0, false};
  CutMeeting cut_meeting;
  PendingAfterCloser after_closer = {false, 0, 0};
  PendingBlanks blanks = {false, 0};
  OpenersInSpan openers = {OpenersInSpan::kNone, 0, 0};
  // Few at a time: most end at their comment's own closer.
  std::vector<Explanation> explanations;
  SourceEncoding encoding;

  bool failed = false;
  Rank failed_rank = kChangedComment;
  std::uint64_t failed_key = 0;
  CheckResult finding = {CheckResult::kSafe, 0};
};

#endif  // UNNEST_CHECK_COMMENT_COMPARISON_H_
