#ifndef UNNEST_READING_COMPILER_COMMENT_READER_H_
#define UNNEST_READING_COMPILER_COMMENT_READER_H_

#include <cstdint>
#include <cstring>

#include "reading/conditional_groups.h"
#include "reading/directive_names.h"
#include "reading/raw_string_start.h"
#include "reading/reading_events.h"
#include "reading/reading_options.h"
#include "reading/source_characters.h"
#include "reading/vector_width.h"

// Reads the block comments of a C text as GCC and MSVC do, chunk by chunk,
// with the state carried across so that a splice, a Shift_JIS pair or a
// delimiter cut by a chunk boundary reads right.
//
// The reading, in order:
// - A UTF-8 byte-order mark at the text's start is nothing.
// - In Shift_JIS, a lead byte (0x81-0x9F, 0xE0-0xFC) followed by a trail
//   byte (0x40-0x7E, 0x80-0xFC) is one character, never a backslash.
// - Line ends are LF, CR LF and CR. A backslash directly followed by a line
//   end is removed together with it (a splice), in one pass.
// - "/*" opens a comment; "//" runs to the line end; '"' and '\'' open
//   literals that the same quote or a line end ends, in which a backslash
//   takes the next character with it, but not a line end.
// - R", LR", uR", UR" or u8R" where the prefix begins a token (the
//   character before it continues no identifier or pp-number) opens a raw
//   string. From its opening quote on, the bytes are read as they stand in
//   the file, with no splices, pairs or escapes: up to 16 delimiter
//   characters (ASCII letters and digits and _{}[]#<>%:;.?*+-/^&|~!=,"'),
//   then '('; the literal ends at the first ')' followed by the delimiter
//   and '"'. Any other character, or a 17th, before the '(' breaks the
//   delimiter (an error for GCC); as GCC reads on, that character belongs to
//   the literal, which then runs to the next '"' after it.
// - A '\'' inside a pp-number and followed by an ASCII letter, digit or '_'
//   is a digit separator. A pp-number begins with a digit that continues no
//   identifier or pp-number, or with '.' and a digit, and goes on through
//   identifier characters (ASCII letters, digits, '_', '$', every character
//   from 0x80 up), '.', separators, and '+' or '-' after e, E, p or P.
// - A line whose first character in code, after blanks and comments, is
//   '#' is a directive: then blanks and comments, then its name. On the
//   lines of define, undef, pragma, error, warning, ident, sccs, assert and
//   unassert, and those of ifdef, ifndef, else, endif, include,
//   include_next and import, where GCC at most warns of extra tokens, a
//   "*/" in code is a '*' and a '/', no closer of nothing. On an include,
//   include_next or import line, a '<' that comes first after the name
//   begins a header name, which runs to the next '>' or the line end and in
//   which nothing is special; so does a '<' after "__has_include(" or
//   "__has_include_next(" (blanks and comments between) on an #if or #elif
//   line whose condition GCC reads. One that the line end cuts off is a
//   fault (HeaderNameCutOff). A directive ends at a line end in code: one
//   inside a block comment or a raw string does not end it.
// - The conditional directives are followed, nesting counted
//   (ConditionalGroups): a group that GCC skips for certain, an "#if 0" or
//   "#elif 0" group up to its #elif, #else or #endif, or whatever follows
//   the #elif or #else of an "#if 1" or an "#elif 1" up to its #endif, holds
//   no closer of nothing either. "#if" and "#elif" count as 0 or 1 only
//   where that digit alone is the condition; any other group is taken as
//   compiled.
// - A quote cut off on a line of define, undef, pragma, error, warning,
//   ident, sccs, assert, unassert, ifdef, ifndef, elifdef, elifndef, else or
//   endif, or in a group skipped for certain, is one GCC only warns of
//   (CutOffWarnsOnly).
// Nothing else is special: no trigraphs, digraphs or macros.
//
// With CommentRule::kFirstCloser a comment ends at the first "*/" after its
// opener, as for a compiler. With kNesting the characters inside a comment
// go to two matchers with the nesting filter's rules: the opener matcher
// sees every character and counts a "/*" one deeper, resetting the closer
// matcher; any other character goes to the closer matcher, and a "*/" counts
// one shallower, resetting the opener matcher. Both start empty after the
// opener in code, and the comment ends where the depth comes back to zero.
//
// At the end of the text, the state tells what is left open. Plain value,
// no allocation.
class CompilerCommentReader {
 public:
  explicit CompilerCommentReader(SourceEncoding encoding,
                                 CommentRule rule = CommentRule::kFirstCloser)
      : encoding(encoding), rule(rule) {}

  // Reads [begin, end), whose first byte stands at begin_offset in the text,
  // telling listener what it meets. It passes over the bytes that cannot
  // change the reading, 64 at a time (compiler_comment_blocks-inl.h), with
  // the widest vectors the processor has where the listener asks for them
  // (ReadingEvents::kEveryVectorWidth), else with SSE2.
  template <typename Listener>
  void Read(const char* begin, const char* end, std::uint64_t begin_offset,
            Listener& listener);

  // The same reading one character at a time, with no skipping: the plain
  // form that tests hold Read() against.
  template <typename Listener>
  void ReadByteByByte(const char* begin, const char* end,
                      std::uint64_t begin_offset, Listener& listener) {
    for (const char* p = begin; p != end; ++p) {
      Step(static_cast<unsigned char>(*p),
           begin_offset + static_cast<std::uint64_t>(p - begin), listener);
    }
  }

  // After the last chunk: tells what the end of the text completes, a
  // "*/" in code that is the text's last two characters.
  template <typename Listener>
  void EndText(Listener& listener);

  bool InBlockComment() const { return lexer == kBlock || lexer == kBlockStar; }
  bool InLineComment() const { return lexer == kLine; }
  // A string literal or character constant is open: at the end of the
  // text, one that the end cuts off.
  bool InLiteral() const {
    return lexer == kString || lexer == kStringEscape || lexer == kChar ||
           lexer == kCharEscape || lexer == kNumberQuote || InRawString();
  }
  bool InRawString() const { return lexer >= kRawDelimiter; }
  // A raw string whose delimiter broke: a literal already cut off, which
  // runs on to the next '"'.
  bool InBrokenRawString() const { return lexer == kRawBroken; }
  // In a block comment, just after a '*' that a '/' would make a closer.
  bool AfterStarInComment() const {
    return lexer == kBlockStar || (lexer == kBlock && close_partial);
  }
  // In code, a '*' and then the '/' at CommentStart(), whose next character
  // tells whether it begins a comment or stands as a closer of nothing
  // (StarSlashInCode). Never on a directive's line where "*/" is two
  // tokens, nor in a group the compiler skips.
  bool StarSlashPending() const { return lexer == kSlash && slash_after_star; }
  // In either kind of comment, the offset of the '/' that opened it; after
  // a '/' in code, that '/'.
  std::uint64_t CommentStart() const { return comment_start; }
  // Whether the same characters from here on would tell other the same
  // events and leave it in the same state as this reading: everything that
  // counts in the present state is the same.
  bool ReadsOnAlike(const CompilerCommentReader& other) const {
    return LexesAlike(other) && LinesAlike(other);
  }
  // Whether this reading and other stand in the same comment, literal or
  // header name, or both in code after the same kind of token: the same
  // characters from here on take both through the same comments and
  // literals to the next line end. Their lines and groups may differ.
  bool LexesAlike(const CompilerCommentReader& other) const;
  // Whether this reading and other stand alike on their lines: at a line's
  // start or not, in the same part of the same directive, in the same
  // conditional groups.
  bool LinesAlike(const CompilerCommentReader& other) const {
    return LineAlike(other) && GroupsAlike(other);
  }
  // Since the last line end in code only blanks and comments came: a '#'
  // now would begin a directive. In a comment, as before its opener.
  bool AtLineStart() const { return line_start; }
  // On a directive's line, from its '#' to the line end.
  bool InDirective() const { return directive != kNoDirective; }
  // In a group that the compiler skips for certain: in an "#if 0" group, or
  // after the "#elif" or "#else" of an "#if 1".
  bool InSkippedGroup() const { return Skipping(); }
  // Every #elif, #else and #endif so far had its #if, none is open, and
  // each was followed (ConditionalGroups::Balance): GCC rejects a text
  // whose conditionals do not balance.
  bool ConditionalsBalance() const { return groups.Balance(); }
  // At LiteralCutOff: whether GCC only warns of that literal, a quote cut
  // off on a directive's line that it reads as tokens, or in a group skipped
  // for certain; the file compiles. A broken raw string never is.
  bool CutOffWarnsOnly() const { return cut_off_warns_only; }
  // With a literal open at the end of the text, before EndText(): the same
  // for the end that cuts it off.
  bool OpenLiteralWarnsOnly() const {
    return !InRawString() && QuoteWarnsHere();
  }
  // A header name that its line end cut off, which GCC rejects ("missing
  // terminating > character"), came so far.
  bool HeaderNameCutOff() const { return header_cut_off; }
  // Nesting only: the comments open inside each other.
  std::uint64_t Depth() const { return InBlockComment() ? depth : 0; }

  void SetEncoding(SourceEncoding new_encoding) { encoding = new_encoding; }

  // What GCC lets stand between a backslash and a line end and still
  // splices: spaces, tabs, form feeds, vertical tabs and NUL bytes.
  static bool IsSpliceBlank(int c) { return IsBlank(c); }

 private:
  // The walk over 64-byte blocks behind Read(), classified by Classes. It
  // reads the state and moves it only through Step() and the named moves
  // below, which the plain form takes too.
  template <typename Listener, typename Classes>
  class BlockWalk;
  // Its entries, one for each vector width, each made where its -inl.h is
  // included: with SSE2 (or a byte at a time) in
  // compiler_comment_blocks-inl.h; with AVX2 and AVX-512BW in
  // compiler_comment_blocks-avx2-inl.h and -avx512-inl.h, each built in a
  // file of its own for that target alone.
  template <typename Listener>
  void RunBlockWalk(const unsigned char* begin, const unsigned char* stop,
                    std::uint64_t base, Listener& listener);
  template <typename Listener>
  void RunBlockWalkAvx2(const unsigned char* begin, const unsigned char* stop,
                        std::uint64_t base, Listener& listener);
  template <typename Listener>
  void RunBlockWalkAvx512(const unsigned char* begin, const unsigned char* stop,
                          std::uint64_t base, Listener& listener);

  // A character as the lexer sees it: an ASCII byte, or kWide for any
  // character from 0x80 up.
  static constexpr int kWide = 256;

  enum Lexer : std::uint8_t {
    kCode,
    kSlash,        // a '/' in code, which the next character may extend
    kDot,          // a '.' that may begin a pp-number
    kNumberQuote,  // a '\'' in a pp-number: a separator or a literal
    kBlock,
    kBlockStar,  // a '*' in a block comment, first-closer rule only
    kLine,
    kString,
    kStringEscape,
    kChar,
    kCharEscape,
    // A raw string, read on the bytes as they stand: its delimiter, its
    // body, and the rest of one whose delimiter broke.
    kRawDelimiter,
    kRawBody,
    kRawBroken,
  };
  static constexpr int kMaxRawDelimiter = 16;
  static constexpr std::int8_t kNoMatch = -1;
  // What the characters just before, in code, make of the next one.
  enum Word : std::uint8_t {
    kNoWord,
    kIdentifier,
    kNumber,
    kNumberExponent,  // a pp-number that ends in e, E, p or P
  };

  static bool IsDigit(int c) { return c >= '0' && c <= '9'; }
  static bool IsAsciiWordChar(int c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c == '_';
  }
  static bool IsExponentLetter(int c) {
    return c == 'e' || c == 'E' || c == 'p' || c == 'P';
  }
  static bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }
  static bool IsLead(unsigned char b) { return IsShiftJisLead(b); }
  static bool IsTrail(unsigned char b) { return IsShiftJisTrail(b); }

  // A directive's line: how far its start has been read, and what the rest
  // of it means.
  enum Directive : std::uint8_t {
    kNoDirective,
    kDirectiveName,  // after the '#': blanks and comments, then the name
    kTokenLine,      // the rest of a line where "*/" is two tokens
    kIncludeLine,    // after an include's name: '<' begins a header name
    kHeaderName,     // inside <...>
    // After "#if": blanks, then the condition read so far. At the line end
    // the group opens.
    kIfCondition,  // nothing yet
    kIfZero,       // "0" alone so far
    kIfOne,        // "1" alone so far
    kIfOther,      // anything else: taken as compiled
    // After an "#elif" of a group that is not skipped: the same, but a 0
    // alone skips the group it begins, and nothing else counts.
    kElifCondition,
    kElifZero,
    kElifOne,
    kElifOther,
  };
  static constexpr int kMaxDirectiveName = kLongestDirectiveName;
  // On a condition GCC reads: how much of "__has_include_next" the word now
  // read spells (kHasIncludeName or all of it: a name that takes a header
  // name), or where such a name stands.
  static constexpr std::uint8_t kHasIncludeName = 13;  // "__has_include"
  static constexpr std::uint8_t kHasIncludeNextName = 18;
  static constexpr std::uint8_t kNoName = 19;       // a word of another name
  static constexpr std::uint8_t kAwaitParen = 20;   // after such a name
  static constexpr std::uint8_t kAwaitHeader = 21;  // after its '('

  // The directive's part of a character in code: a '/' only once it is
  // known to begin no comment. False for a character of a header name,
  // which means nothing else.
  __attribute__((noinline)) bool SeeLine(int c);
  void DirectiveCharacter(int c);
  void EndDirectiveName();
  // What the name, once it has ended, asks of the rest of its line.
  void TakeDirective(DirectiveName name);
  // At a line end in code: a directive's line ends.
  void NewLine();
  // A character of an #if or #elif condition that GCC reads, or a blank or
  // comment there (kBlankInCondition).
  void SeeHasInclude(int c);
  static constexpr int kBlankInCondition = -1;
  bool ReadsCondition() const {
    return directive >= kIfCondition && directive <= kElifOther && !Skipping();
  }
  // A blank, or a comment, in code on a directive's line: it ends a name.
  __attribute__((noinline)) void DirectiveBlank();
  bool QuoteWarnsHere() const { return Skipping() || quote_warns; }
  bool Skipping() const { return groups.Skipping(); }
  // The parts of LinesAlike().
  bool LineAlike(const CompilerCommentReader& other) const;
  bool GroupsAlike(const CompilerCommentReader& other) const;
  // Where a "*/" in code is no closer of nothing.
  bool StarSlashIsTokens() const {
    return Skipping() || directive == kTokenLine;
  }
  // The walk hands these parts of a directive to the lexer byte by byte.
  // On a condition GCC reads, each byte only where the bytes [p, stop) up
  // to its line end may hold a header name: "has_include", or no line end
  // near; or where a name or a header name is part way. A splice stops the
  // walk, which hands the next line back here, and the last word before it
  // goes through the lexer: a name it cuts is part way.
  bool DirectiveByteByByte(const unsigned char* p,
                           const unsigned char* stop) const {
    if (directive == kTokenLine) return false;
    if (directive != kIfOther && directive != kElifOther) return true;
    return in_condition_header ||
           (has_include != 0 && has_include != kNoName) ||
           MayHoldHasInclude(p, stop);
  }
  __attribute__((noinline)) static bool MayHoldHasInclude(
      const unsigned char* p, const unsigned char* stop);
  // On a condition GCC reads: the walk hands the rest of the line back to
  // DirectiveByteByByte() after each comment or literal.
  bool OnCondition() const {
    return directive == kIfOther || directive == kElifOther;
  }

  // A Shift_JIS pair, a backslash, a spliced CR or, at the text's start, a
  // UTF-8 byte-order mark is part way: the next byte may finish it.
  bool CharacterPending() const {
    return trail_may_follow || backslash_held || after_spliced_cr ||
           bom_read < kBomDecided;
  }
  // A byte of a UTF-8 byte-order mark at the text's start: held until the
  // mark is whole, or given back where it is not one.
  template <typename Listener>
  bool StepBom(unsigned char b, std::uint64_t offset, Listener& listener);
  static constexpr std::uint8_t kBomDecided = 3;

  // Characters first: a Shift_JIS pair is one character. A raw string reads
  // bytes as they stand, before any of that.
  template <typename Listener>
  void Step(unsigned char b, std::uint64_t offset, Listener& listener);

  // Then splices: a backslash and a line end are removed.
  template <typename Listener>
  void Unsplice(int c, std::uint64_t offset, Listener& listener);

  template <typename Listener>
  void Lex(int c, std::uint64_t offset, Listener& listener);

  // A byte of a raw string, as it stands in the file.
  template <typename Listener>
  void Raw(unsigned char b, std::uint64_t offset, Listener& listener);

  // A character inside a comment under the nesting rule, through the two
  // matchers.
  template <typename Listener>
  void Nest(int c, std::uint64_t offset, Listener& listener);

  template <typename Listener>
  void Literal(int c, std::uint64_t offset, int quote, Lexer body, Lexer escape,
               Listener& listener);

  // A character in code: it may begin a comment, open a literal, a raw
  // string or a digit separator's quote, or go on or end a word.
  // Inlined wherever it is called, the walk's runs of code above all, as
  // ReadCodeRun() is: without them the walk would call out at every stop.
  __attribute__((always_inline)) void Code(int c, std::uint64_t offset);

  // The prefix state after c in code, from the state before it and the word
  // state before it.

  // The named moves. Each opens or closes one thing the same way for the
  // plain form and for the walk, which may take a delimiter whole: a "//"
  // or "/*" in code ends the word before it, and a '*' before it is a '*',
  // no closer.
  void OpenLineComment(std::uint64_t slash);
  // At the line end, which belongs to the comment.
  void EndLineComment();

  template <typename Listener>
  void OpenBlockComment(std::uint64_t slash, std::uint64_t star,
                        Listener& listener);

  template <typename Listener>
  void CloseComment(std::uint64_t slash, Listener& listener);

  // A string literal or character constant ends at its quote, or at a line
  // end, which cuts it off.
  template <typename Listener>
  void CloseLiteral(std::uint64_t quote, Listener& listener);
  template <typename Listener>
  void CutOffLiteral(std::uint64_t line_end, Listener& listener);

  // At its closing quote; only one whose delimiter held closes as a
  // compiler accepts it.
  template <typename Listener>
  void EndRawString(std::uint64_t quote, Listener& listener);

  // The state after the run [p, q) of code bytes that holds none of '"',
  // '\'', '\\' and no Shift_JIS lead byte, and no '/' but divisions: each
  // followed by a byte other than '/', '*' or a backslash, and after no '*'.
  // Only the last stretch of word bytes, dots and signs counts: the byte
  // before it ends any word. That stretch goes through the lexer itself. A
  // division last in the run leaves the lexer in code, where it would wait
  // on the next byte: a quote or a lead byte, which reads alike after both.
  __attribute__((always_inline)) void ReadCodeRun(const unsigned char* p,
                                                  const unsigned char* q);
  // Whether a line still begins after the run [p, q) of code bytes, which
  // holds no '#': only blanks after its last line end.
  void SeeLineStart(const unsigned char* p, const unsigned char* q);
  // Where the splice blanks that end [p, q) begin.
  static const unsigned char* BackOverBlanks(const unsigned char* p,
                                             const unsigned char* q);
  static bool IsWordByte(unsigned char b);
  // The state after a '#' that begins a line in code, blanks, and the name
  // [name, name + size) of at most kMaxDirectiveName lowercase letters and
  // '_', as the lexer's rule for code leaves it: with blank_after, and a
  // space or tab after the name, which ends it.
  void TakeDirectiveName(const unsigned char* name, std::size_t size,
                         bool blank_after);
  // A line end in code, as the lexer's rule for code takes it after any
  // run of code bytes.
  void EndCodeLine();
  // After an include's name: the state after "<...>", a header name that
  // holds no backslash.
  void TakeHeaderName();

  SourceEncoding encoding;
  CommentRule rule;
  Lexer lexer = kCode;
  Word word = kNoWord;
  bool trail_may_follow = false;  // a Shift_JIS lead byte came last
  bool backslash_held = false;    // a backslash that a line end may splice
  bool after_spliced_cr = false;  // a spliced CR, whose LF would go with it
  bool after_star = false;        // the last character in code was a '*'
  bool slash_after_star = false;  // in kSlash: a '*' stands before the '/'
  RawPrefix raw_prefix = kNoPrefix;
  // A raw string's delimiter, and how much of ')' and the delimiter the
  // bytes just read match (kNoMatch: none; 0: the ')' alone).
  std::int8_t raw_delimiter_size = 0;
  std::int8_t raw_match = kNoMatch;
  char raw_delimiter[kMaxRawDelimiter] = {};
  // Nesting only: the matchers part way, a '/' (at partial_open) that a '*'
  // would make an opener, or a '*' that a '/' would make a closer.
  bool open_partial = false;
  bool close_partial = false;
  std::uint64_t partial_open = 0;
  std::uint64_t depth = 0;
  std::uint64_t comment_start = 0;
  // Since the last line end in code, only blanks and comments.
  bool line_start = true;
  Directive directive = kNoDirective;
  DirectiveSpelling directive_name;
  // The line is one whose cut-off quote GCC only warns of.
  bool quote_warns = false;
  // On a condition: see kHasIncludeName; in a header name it takes.
  std::uint8_t has_include = 0;
  bool in_condition_header = false;
  bool header_cut_off = false;
  // Set for the LiteralCutOff being told.
  bool cut_off_warns_only = false;
  // The bytes of a UTF-8 byte-order mark read at the text's start, or
  // kBomDecided.
  std::uint8_t bom_read = 0;
  ConditionalGroups groups;
};

// The walks themselves, and the lexer's rules behind them and behind
// ReadByteByByte() and EndText(), are in compiler_comment_blocks-inl.h and
// compiler_comment_reader-inl.h, included only where a listener's walks are
// made: every other file that reads parses none of them.
template <typename Listener>
void CompilerCommentReader::Read(const char* begin, const char* end,
                                 std::uint64_t begin_offset,
                                 Listener& listener) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(begin);
  const unsigned char* stop = reinterpret_cast<const unsigned char*>(end);
  const std::uint64_t base = begin_offset - reinterpret_cast<std::uintptr_t>(p);
#if defined(UNNEST_WIDE_VECTORS)
  if constexpr (Listener::kEveryVectorWidth) {
    switch (vector_width) {
      case VectorWidth::kAvx512:
        RunBlockWalkAvx512(p, stop, base, listener);
        return;
      case VectorWidth::kAvx2:
        RunBlockWalkAvx2(p, stop, base, listener);
        return;
      case VectorWidth::kNarrow:
        break;
    }
  }
#endif
  RunBlockWalk(p, stop, base, listener);
}

#endif  // UNNEST_READING_COMPILER_COMMENT_READER_H_
