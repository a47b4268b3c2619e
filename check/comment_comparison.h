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
//    each changed comment in both texts. Nor, after such a closer that
//    the text as it stands reads as a "*/" in code, may the rewritten text
//    begin a directive before anything else on its line (only a comment
//    stood before it there): in the text as it stands that '#' follows
//    code. The offset is the closing '/'.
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
// 4. One pairing: the changed comment, and each comment that the rewrite
//    pairs inside it, read from its "/*" as the code it once was
//    (DisabledCodeReading, inner comments nesting as the rewrite counts
//    them), does not end exactly at the closer that the rewrite pairs with
//    it: a closer that the code hides (in a "//" comment, a literal, a group
//    skipped for certain) or a "*/" in that code before it would take the
//    nest's count elsewhere than the user meant. The comments before a
//    changed comment are not read so. The offset is that closer's '/'. At
//    most kMaxReadings such readings read at once; where more would, the
//    outermost of them fails.
// 5. Reads clean: the rewritten text holds a mark of a broken nest: a "*/"
//    in code that closes nothing, a comment open at the end, a literal cut
//    off, or conditionals that do not balance (an #elif, #else or #endif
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
        cut_meeting{{false, 0, 0}, 0, CompilerCommentReader(encoding)},
        encoding(encoding) {}

  void SetEncoding(SourceEncoding new_encoding);

  // The chunk [begin, end) now being walked, starting at offset in the text.
  void StartChunk(const char* begin, const char* end, std::uint64_t offset);
  // Once it is walked and rewritten.
  void EndChunk();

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
  // Something seen at `at` in a changed comment (key: its opening offset)
  // that bytes still to come decide:
  // - stray: a "*/" of a changed comment (its closer, or an inner closer)
  //   that the text as it stands reads as a "*/" in code whose '/' may yet
  //   begin a comment (rules 2 and 3);
  // - literal: an inner closer inside a literal that may yet close (rule 3);
  // - cut: a changed comment's closer inside a literal of the text as it
  //   stands, which is read a byte at a time until it ends (rule 2);
  // - after_closer: an inner closer that closed a comment at the end of the
  //   chunk, whose next byte is still to be seen (rule 3);
  // - line_watch: a changed comment's closer that the text as it stands
  //   reads as a "*/" in code, after which the rewritten text alone stands
  //   at a line's start: a '#' before anything else would begin a
  //   directive there only (rule 2);
  // - blanks: a backslash followed by blanks up to the end of the chunk
  //   (rule 6).
  struct Pending {
    bool on;
    std::uint64_t at;
    std::uint64_t key;
  };
  // Where a cut's literal ended, and its state there, which the rewritten
  // text's reading must stand in at the same place (rule 2).
  struct CutMeeting {
    Pending closer;
    std::uint64_t at;
    CompilerCommentReader state;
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
  // A comment the rewrite pairs, the changed one or one inside it, read
  // from its opener as the code it once was (rule 4).
  struct Pairing {
    DisabledCodeReading reading;
    std::uint64_t key;    // the changed comment's opening offset
    std::uint64_t star;   // its opener's '*'
    std::uint64_t close;  // its closer's '/', once the rewrite paired it
    // It reads as one that the rewrite closes first, so they end alike:
    // at most one of them at its own closer.
    bool doomed;
    // Of the open ones: the first that waits in it, and the next that
    // waits where this one does.
    std::size_t first_waiter;
    std::size_t next_waiter;
  };
  static constexpr std::size_t kNoPairing = ~std::size_t{0};
  // The pairings open, outermost first. Of them, those that wait each in
  // the comment of the next, read up to just its opener, alike but for
  // where (the rest of a plain nest), are kept as a run: the first of them
  // whole, how many, where their openers stand. So a deep nest takes a few
  // bytes a level, not a whole reading.
  class OpenPairings {
   public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The pairing at index, whole. A reference stays good until the stack
    // changes or one is taken to a pairing of a run.
    Pairing& operator[](std::size_t index);
    std::uint64_t StarOf(std::size_t index) const;
    // The first from `from` whose opener's '*' stands at or after star.
    std::size_t LowerBound(std::size_t from, std::uint64_t star) const;
    void Push(const Pairing& pairing);
    Pairing Pop();
    void Clear();
    void SetEncoding(SourceEncoding encoding);

   private:
    struct Run {
      std::size_t begin;  // the index of its first pairing
      std::size_t count;
      Pairing first;
      std::uint64_t last_star;  // its last pairing's opener's '*'
      std::uint64_t waits_in;   // where that one waits, once count > 1
      // From each opener to the next, after the first: while steps is
      // empty, each is stride (a nest of like levels); else 7 bits a byte,
      // the high bit set in all but a step's last byte.
      std::uint64_t stride;
      std::vector<unsigned char> steps;
    };
    // The step at *byte of run's steps, moving *byte past it.
    static std::uint64_t NextStep(const Run& run, std::size_t* byte);
    static void AddStep(Run* run, std::uint64_t step);
    std::size_t RunOf(std::size_t index) const;
    bool Joins(const Run& below, const Pairing& top, const Pairing& next) const;
    // Splits the run at position at, which then stands whole.
    void Split(std::size_t run, std::size_t at);
    static Pairing Member(const Run& run, std::size_t at, std::uint64_t star,
                          std::uint64_t waits_in);
    std::vector<Run> runs;
    std::size_t size_ = 0;
  };
  static constexpr std::size_t kMaxReadings = 64;
  static constexpr std::uint64_t kNoOffset = ~std::uint64_t{0};

  // The readings of both texts.
  void ReadTo(const char* to, bool may_meet = true);
  void ReadBothTo(const char* to, bool may_meet);
  const char* NextLineStartStep(const char* to) const;
  void ReadOriginalTo(const char* to);
  void ReadOriginalThroughCut(const char* to);

  // Rule 1.
  void CheckOneComment(std::uint64_t close);
  // Rule 2.
  void CheckClosesWhereTheBuildBroke(std::uint64_t close);
  void SeeCutOff();
  void CheckMeetingAtTheCut();
  void CheckLineStart();
  // Rule 3.
  void CheckInnerCloser(std::uint64_t slash, bool paired);
  void CheckAfterInnerCloser(const char* next, std::uint64_t slash,
                             std::uint64_t key);
  bool PairsInSpan(const char* where);
  OpenersInSpan::Kind SpanOf(std::uint64_t* id) const;
  // Rules 2 and 3.
  void CheckPendingStray();
  // Rule 4.
  void StartOuterPairing();
  void ReadPairingsTo(const char* to);
  void OpenPairing(std::uint64_t star);
  void ClosePairing(std::uint64_t close);
  void SettlePairings();
  bool Settled(const Pairing& closed);
  void FailPairing(std::uint64_t key, std::uint64_t close);
  void Doom();
  bool Waits(std::size_t index);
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
  // The text as it stands, since it last started as a copy: the closing
  // '/' of its last comment.
  bool original_close_seen = false;
  std::uint64_t original_close = 0;
  std::uint64_t literals_ended = 0;  // in the text as it stands

  Pending stray = {false, 0, 0};
  Pending literal = {false, 0, 0};
  Pending cut = {false, 0, 0};
  bool cut_closed = false;  // its literal closed, as a compiler accepts it
  CutMeeting cut_meeting;
  Pending after_closer = {false, 0, 0};
  Pending blanks = {false, 0, 0};
  Pending line_watch = {false, 0, 0};
  OpenersInSpan openers = {OpenersInSpan::kNone, 0, 0};
  // The pairings open, outermost first, and of them those that read: the
  // others wait in a comment inside them that the rewrite pairs. Then those
  // closed whose end is not yet known (up to a line end at most).
  OpenPairings open_pairs;
  std::vector<std::size_t> reading_pairs;
  std::vector<Pairing> closed_pairs;
  std::uint64_t pairs_to = 0;     // where they read on
  std::uint64_t outer_star = 0;   // the outermost comment's opener's '*'
  bool outer_line_start = false;  // only blanks and comments before it
  bool outer_read = false;        // its pairing has begun
  bool pairing_skipped = false;   // or need not
  // The first closer of a pairing that failed in the changed comment open.
  std::uint64_t unpaired = kNoOffset;
  bool line_end_read = false;  // and the last line end they read
  std::uint64_t last_line_end = 0;
  SourceEncoding encoding;

  bool failed = false;
  Rank failed_rank = kChangedComment;
  std::uint64_t failed_key = 0;
  CheckResult finding = {CheckResult::kSafe, 0};
};

#endif  // UNNEST_CHECK_COMMENT_COMPARISON_H_
