#ifndef UNNEST_CHECK_DISABLED_CODE_READING_H_
#define UNNEST_CHECK_DISABLED_CODE_READING_H_

#include <cstdint>

#include "reading/compiler_comment_reader.h"
#include "reading/directive_names.h"
#include "reading/raw_string_start.h"

// Reads the text of a comment, from the byte after the '*' of its "/*", as
// the code it once was, up to the first "*/" in that code: where a nest's
// rewrite would end a disabled region that began at this comment.
//
// The reading, in order:
// - Characters and lines as for the compiler (CompilerCommentReader): a
//   Shift_JIS pair is one character, a backslash and a line end are
//   removed.
// - "/*" opens a comment that the first "*/" closes; inside it nothing else
//   counts. Where the caller tells that a rewrite pairs that opener with a
//   closer (Nest), the comment runs instead up to that closer (Unnest): so
//   inner comments nest as the rewrite counts them. A comment is a blank on
//   a directive's line, and one over lines begins a line after it.
// - In code, "*/" ends the reading at its '/', except where the character
//   after it is a '*' or a '/' ("*/*", "*//": a '*' before a comment), and
//   on a directive's line where the compiler's reading takes it as two
//   tokens (StarSlashIsTokensOn). A line counts only where it begins after
//   the reading's start.
// - On an "#if" or "#elif" line, the '<' after "__has_include(" or
//   "__has_include_next(" (blanks and comments between) begins a header
//   name that hides what it holds, up to the next '>' or the line end; such
//   a line goes on through a comment over lines, as a define's line does.
// - "//" hides the rest of its line.
// - '"' opens a string that hides what it holds where it closes on its line
//   (a backslash takes the next character with it); where it does not, the
//   quote is nothing. '\'' opens a character constant likewise, where at
//   most four characters stand before the closing quote.
// - R", LR", uR", UR" or u8R" where the prefix begins a token is a raw
//   string, read on the bytes as they stand as GCC does: its delimiter, its
//   '(', up to ")delimiter\""; one whose delimiter breaks runs to the next
//   '"'.
// - A group skipped for certain is no code: after an "#if 0" or "#elif 0"
//   line whose condition is that 0 alone (blanks and comments may follow)
//   the reading goes on after the name of the #else, #elif, #elifdef,
//   #elifndef or #endif that ends the group, counting the conditionals
//   inside; after a group whose "#if 1" or "#elif 1" the reading met, every
//   later group of that conditional is skipped up to its #endif. Only
//   conditionals that open after the reading's start, up to 64 deep, are
//   known so.
//
// Whether a quote is a literal is known only at its closing quote or the
// line end: until then the reading runs each way at once, a thread for
// each open quote that may still close and one that takes them all as
// nothing. A literal that closes takes the place of the threads after it;
// the line end ends every literal, and at most one string and the four
// characters of a constant are open at once, so a few threads suffice.
// Plain value, no allocation.
class DisabledCodeReading {
 public:
  // Reads from the byte at offset `from`, in a comment at whose '*' the
  // compiler's reading stood. With `nests`, every comment it opens must be
  // one the rewrite pairs (Nest, right after its '*'): at any other the
  // reading parts from the rewrite's count, and ends there, at the '*'.
  // With `line_start`, the comment's "/*" stood first on its line (after
  // blanks and comments): the code it once was begins that line, and a '#'
  // there begins a directive.
  DisabledCodeReading(SourceEncoding encoding, std::uint64_t from,
                      bool nests = false, bool line_start = false);

  void SetEncoding(SourceEncoding new_encoding) { encoding = new_encoding; }

  // Reads [begin, end), whose first byte stands at begin_offset; bytes
  // before the reading's start are passed over.
  void Read(const char* begin, const char* end, std::uint64_t begin_offset);
  void EndText();

  // Whether it is known to end, at some "*/": once the bytes up to and past
  // it are read.
  bool Ended() const { return count == 1 && threads[0].mode == kEnded; }
  // Once it has ended: the '/' of that "*/".
  std::uint64_t End() const { return threads[0].slash; }
  // Whether it may yet end at the "*/" whose '/' is `slash`, the last byte
  // read or one before: until the literals open before it close or are
  // cut off, it may end at one place for each way of reading them.
  bool MayEndAt(std::uint64_t slash) const;
  static constexpr int kMaxEnds = 8;
  // Whether the same bytes from here on would bring both to the same end.
  bool ReadsOnAlike(const DisabledCodeReading& other) const;

  // The rewrite pairs the opener whose '*' is at star, the last byte read,
  // with a closer: a comment the reading opened there nests.
  void Nest(std::uint64_t star);
  // The rewrite's closer of that opener was the last byte read; lines tells
  // whether a line end stood between them.
  void Unnest(std::uint64_t star, bool lines);
  // Whether a way of reading opened the comment at star, which the rewrite
  // pairs (Nest), where only blanks and comments stood before it on a line
  // that began after the reading's start.
  bool NestedAtLineStart(std::uint64_t star) const;
  // Whether every way of reading waits in the comment opened at star, and
  // reads nothing until Unnest.
  bool WaitsIn(std::uint64_t* star) const;
  // Whether it waits in the comment opened at star, the last byte it read.
  bool WaitsJustIn(std::uint64_t star) const;
  // Of two that wait just in a comment: whether each would stand as the
  // other, moved to wait in the other's comment (WaitJustIn).
  bool WaitsAlike(const DisabledCodeReading& other) const;
  // One that waits just in a comment, as it would wait just in the comment
  // opened at star instead.
  void WaitJustIn(std::uint64_t star);

 private:
  enum Mode : std::uint8_t {
    kCode,
    kSlash,    // a '/' in code, which the next character may extend
    kComment,  // from the '*' at `slash`
    kCommentStar,
    kNested,  // a comment the rewrite pairs, from the '*' at `slash`
    kLine,
    kString,  // a string that may yet close on its line
    kStringEscape,
    kChar,  // a character constant that may yet close
    kCharEscape,
    kRawDelimiter,
    kRawBody,
    kRawBroken,
    kSkipped,     // the text of an #if 0 group
    kHeaderName,  // the <...> of __has_include( on a condition
    kEnded,       // at a "*/" in code, at `end`
  };
  // How far a line's start spells a directive.
  enum Directive : std::uint8_t {
    kLineBegun,    // something other than blanks came first
    kLineStart,    // only blanks so far
    kHash,         // '#' and blanks
    kName,         // part of a name after the '#'
    kIfCondition,  // "#if" or "#elif", and blanks
    kIfZero,       // "#if 0" or "#elif 0", and blanks or comments
    kIfOne,        // "#if 1" or "#elif 1", and blanks or comments
    kTokenLine,    // a line whose "*/" is two tokens
    kCondition,    // any other condition of "#if" or "#elif"
  };
  static constexpr int kMaxName = kLongestDirectiveName;
  static constexpr std::uint8_t kHasIncludeName = 13;  // "__has_include"
  static constexpr std::uint8_t kHasIncludeNextName = 18;
  static constexpr std::uint8_t kNoName = 19;  // a word of another name
  static constexpr std::uint8_t kAwaitParen = 20;
  static constexpr std::uint8_t kAwaitHeader = 21;
  static constexpr int kMaxRawDelimiter = 16;
  static constexpr int kMaxThreads = kMaxEnds;
  // Each thread stands at one "*/" at most: MayEndAt is true at no more
  // places than there are threads.
  static_assert(kMaxThreads <= kMaxEnds, "a thread for each end");

  struct Thread {
    Mode mode = kCode;
    Directive directive = kLineBegun;
    // The character layer: a Shift_JIS lead byte, a backslash that a line
    // end may splice, a spliced CR whose LF goes with it.
    bool trail_may_follow = false;
    bool backslash_held = false;
    bool after_spliced_cr = false;
    bool after_star = false;        // in code, the last character was '*'
    bool slash_after_star = false;  // in kSlash
    bool word = false;  // in code, the last character continues a word
    RawPrefix raw_prefix = kNoPrefix;
    std::uint8_t chars = 0;  // in a character constant, so far
    std::int8_t raw_size = 0;
    std::int8_t raw_match = -1;
    std::uint8_t name_size = 0;
    char name[kMaxName] = {};
    // On a condition: how much of "__has_include_next" the word now read
    // spells, or where such a name stands (kAwaitParen, kAwaitHeader).
    std::uint8_t has_include = 0;
    char raw_delimiter[kMaxRawDelimiter] = {};
    std::uint32_t skip_depth = 0;  // conditionals open inside the group
    bool to_endif = false;         // the skipped group runs to its #endif
    // The conditionals opened since the reading's start and still open; bit
    // i of `certain`: the (i+1)-th of them has met a group compiled for
    // certain, so each later group of it is skipped.
    std::uint32_t conditionals = 0;
    std::uint64_t certain = 0;
    std::uint64_t slash = 0;  // in kSlash, or kEnded: the '/'

    bool InLiteral() const {
      return mode == kString || mode == kStringEscape || mode == kChar ||
             mode == kCharEscape;
    }
    bool operator==(const Thread& other) const;
    // Every field alike, also those its mode does not read.
    bool Identical(const Thread& other) const;
  };

  // What a character did to the thread that read it.
  enum Outcome { kGoesOn, kClosedLiteral, kDropped, kForks };

  void Byte(unsigned char b, std::uint64_t offset);
  const char* PassOverCode(Thread& t, const char* p, const char* end) const;
  const char* PassOver(const Thread& t, const char* p, const char* end,
                       const char** step_to) const;
  Outcome Step(Thread& t, unsigned char b, std::uint64_t offset);
  Outcome Lex(Thread& t, int c, std::uint64_t offset);
  Outcome Slash(Thread& t, int c, std::uint64_t offset);
  Outcome Code(Thread& t, int c, std::uint64_t offset);
  Outcome Raw(Thread& t, unsigned char b);
  void Directives(Thread& t, int c);
  static void SeeHasInclude(Thread& t, int c);
  bool SpellsName(Thread& t, int c);
  void EndName(Thread& t, int c);
  static void Conditional(Thread& t, DirectiveName name);
  static bool CertainBefore(const Thread& t);
  static void MeetCertainGroup(Thread& t);
  static void Skip(Thread& t, bool to_endif);
  static void BackInCode(Thread& t);
  static DirectiveName NameOf(const Thread& t);
  Outcome Skipped(Thread& t, int c, std::uint64_t offset);
  bool StringOpenBefore(int index) const;
  // Takes the thread at index out: its literal is not one after all.
  void Drop(int index);

  SourceEncoding encoding;
  bool nests;
  std::uint64_t read_to;  // offset of the next byte to read
  // The threads, the literals that may still close first; the last takes
  // every open quote as nothing.
  Thread threads[kMaxThreads];
  int count = 1;
  bool begins_character = true;  // the byte being read begins a character
};

#endif  // UNNEST_CHECK_DISABLED_CODE_READING_H_
