#ifndef UNNEST_FILTER_COMPILER_COMMENT_READER_H_
#define UNNEST_FILTER_COMPILER_COMMENT_READER_H_

#include <cstdint>
#include <cstring>

// How the bytes of a source file form characters.
enum class SourceEncoding {
  kUtf8,      // byte by byte: every byte from 0x80 up is a letter
  kShiftJis,  // a lead byte with its trail byte is one character
};

// Finds the block comments of a C text as GCC and MSVC read them, chunk by
// chunk, with the state carried across so that a splice, a Shift_JIS pair or
// a delimiter cut by a chunk boundary reads right.
//
// The reading, in order:
// - In Shift_JIS, a lead byte (0x81-0x9F, 0xE0-0xFC) followed by a trail
//   byte (0x40-0x7E, 0x80-0xFC) is one character, never a backslash.
// - Line ends are LF, CR LF and CR. A backslash directly followed by a line
//   end is removed together with it (a splice), in one pass.
// - "/*" opens a comment that the first "*/" after it closes; "//" runs to
//   the line end; '"' and '\'' open literals that the same quote or a line
//   end ends, in which a backslash takes the next character with it, but not
//   a line end.
// - A '\'' inside a pp-number and followed by an ASCII letter, digit or '_'
//   is a digit separator. A pp-number begins with a digit that continues no
//   identifier or pp-number, or with '.' and a digit, and goes on through
//   identifier characters (ASCII letters, digits, '_', '$', every character
//   from 0x80 up), '.', separators, and '+' or '-' after e, E, p or P.
// Nothing else is special: no trigraphs, raw strings or header names.
//
// Read() reports each comment when it closes, with the offsets of its
// opening '/' and its closing '/'. A comment still open at the end of the
// text is the one InBlockComment() tells of. Plain value, no allocation.
class CompilerCommentReader {
 public:
  explicit CompilerCommentReader(SourceEncoding encoding)
      : encoding(encoding) {}

  // Reads [begin, end), whose first byte stands at begin_offset in the text,
  // calling on_comment(open, close) for each comment that closes in it.
  template <typename OnComment>
  void Read(const char* begin, const char* end, std::uint64_t begin_offset,
            OnComment on_comment) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(begin);
    const unsigned char* stop = reinterpret_cast<const unsigned char*>(end);
    const std::uint64_t base =
        begin_offset - reinterpret_cast<std::uintptr_t>(p);
    while (p != stop) {
      p = SkipInert(p, stop);
      if (p == stop) break;
      Step(*p, base + reinterpret_cast<std::uintptr_t>(p), on_comment);
      ++p;
    }
  }

  bool InBlockComment() const { return lexer == kBlock || lexer == kBlockStar; }
  bool InLineComment() const { return lexer == kLine; }
  // In either, the offset of the '/' that opened the comment.
  std::uint64_t CommentStart() const { return comment_start; }

  void SetEncoding(SourceEncoding new_encoding) { encoding = new_encoding; }

  // The same reading one character at a time, with no skipping: the plain
  // form that tests hold Read() against.
  template <typename OnComment>
  void ReadByteByByte(const char* begin, const char* end,
                      std::uint64_t begin_offset, OnComment on_comment) {
    for (const char* p = begin; p != end; ++p) {
      Step(static_cast<unsigned char>(*p),
           begin_offset + static_cast<std::uint64_t>(p - begin), on_comment);
    }
  }

 private:
  // A character as the lexer sees it: an ASCII byte, or kWide for any
  // character from 0x80 up.
  static constexpr int kWide = 256;

  enum Lexer : std::uint8_t {
    kCode,
    kSlash,        // a '/' in code, which the next character may extend
    kDot,          // a '.' that may begin a pp-number
    kNumberQuote,  // a '\'' in a pp-number: a separator or a literal
    kBlock,
    kBlockStar,  // a '*' in a block comment
    kLine,
    kString,
    kStringEscape,
    kChar,
    kCharEscape,
  };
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
  static bool IsLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  }
  static bool IsTrail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
  }

  // Characters first: a Shift_JIS pair is one character.
  template <typename OnComment>
  void Step(unsigned char b, std::uint64_t offset, OnComment& on_comment) {
    if (trail_may_follow) {
      trail_may_follow = false;
      if (IsTrail(b)) return;  // the rest of the character already passed
    }
    if (b >= 0x80) {
      if (encoding == SourceEncoding::kShiftJis && IsLead(b)) {
        trail_may_follow = true;
      }
      Unsplice(kWide, offset, on_comment);
      return;
    }
    Unsplice(b, offset, on_comment);
  }

  // Then splices: a backslash and a line end are removed.
  template <typename OnComment>
  void Unsplice(int c, std::uint64_t offset, OnComment& on_comment) {
    if (after_spliced_cr) {
      after_spliced_cr = false;
      if (c == '\n') return;  // the LF of a spliced CR LF
    }
    if (backslash_held) {
      backslash_held = false;
      if (c == '\n') return;
      if (c == '\r') {
        after_spliced_cr = true;
        return;
      }
      Lex('\\', offset, on_comment);  // its offset is never reported
    }
    if (c == '\\') {
      backslash_held = true;
      return;
    }
    Lex(c, offset, on_comment);
  }

  template <typename OnComment>
  void Lex(int c, std::uint64_t offset, OnComment& on_comment) {
    switch (lexer) {
      case kCode:
        Code(c, offset);
        return;
      case kSlash:
        if (c == '*') {
          lexer = kBlock;
        } else if (c == '/') {
          lexer = kLine;
        } else {
          lexer = kCode;
          Code(c, offset);
        }
        return;
      case kDot:
        lexer = kCode;
        if (IsDigit(c)) {
          word = kNumber;
        } else {
          Code(c, offset);
        }
        return;
      case kNumberQuote:
        if (c != kWide && IsAsciiWordChar(c)) {
          lexer = kCode;
          word = IsExponentLetter(c) ? kNumberExponent : kNumber;
        } else {
          lexer = kChar;
          Literal(c, '\'', kChar, kCharEscape);
        }
        return;
      case kBlock:
        if (c == '*') lexer = kBlockStar;
        return;
      case kBlockStar:
        if (c == '/') {
          lexer = kCode;
          word = kNoWord;
          on_comment(comment_start, offset);
        } else if (c != '*') {
          lexer = kBlock;
        }
        return;
      case kLine:
        if (c == '\n' || c == '\r') lexer = kCode;
        return;
      case kString:
        Literal(c, '"', kString, kStringEscape);
        return;
      case kChar:
        Literal(c, '\'', kChar, kCharEscape);
        return;
      case kStringEscape:
      case kCharEscape:
        lexer = c == '\n' || c == '\r'   ? kCode
                : lexer == kStringEscape ? kString
                                         : kChar;
        return;
    }
  }

  void Literal(int c, int quote, Lexer body, Lexer escape) {
    if (c == quote || c == '\n' || c == '\r') {
      lexer = kCode;
    } else if (c == '\\') {
      lexer = escape;
    } else {
      lexer = body;
    }
  }

  void Code(int c, std::uint64_t offset) {
    const bool in_number = word == kNumber || word == kNumberExponent;
    switch (c) {
      case '/':
        lexer = kSlash;
        comment_start = offset;
        word = kNoWord;
        return;
      case '"':
        lexer = kString;
        word = kNoWord;
        return;
      case '\'':
        lexer = in_number ? kNumberQuote : kChar;
        word = kNoWord;
        return;
      case '.':
        if (in_number) {
          word = kNumber;
        } else {
          lexer = kDot;
          word = kNoWord;
        }
        return;
      case '+':
      case '-':
        word = word == kNumberExponent ? kNumber : kNoWord;
        return;
      default:
        break;
    }
    if (c == kWide || c == '$' || IsAsciiWordChar(c)) {
      if (in_number) {
        word = IsExponentLetter(c) ? kNumberExponent : kNumber;
      } else if (word == kNoWord) {
        word = IsDigit(c) ? kNumber : kIdentifier;
      }
    } else {
      word = kNoWord;
    }
  }

  // Passes over bytes that cannot change the reading, as far as the state
  // allows; returns the first byte that has to be stepped through.
  const unsigned char* SkipInert(const unsigned char* p,
                                 const unsigned char* end) {
    if (lexer == kBlock) {
      // Only a '*' matters in a comment, and no '*' is part of a pair or
      // of a splice's backslash.
      const void* star = std::memchr(p, '*', static_cast<std::size_t>(end - p));
      trail_may_follow = backslash_held = after_spliced_cr = false;
      return star != nullptr ? static_cast<const unsigned char*>(star) : end;
    }
    if (trail_may_follow || backslash_held || after_spliced_cr) return p;
    StopSet set;
    switch (lexer) {
      case kCode:
        set = kCodeStops;
        break;
      case kLine:
        set = kLineStops;
        break;
      case kString:
        set = kStringStops;
        break;
      case kChar:
        set = kCharStops;
        break;
      default:
        return p;
    }
    const unsigned char* table =
        kStopTables.stops[static_cast<int>(encoding)][set];
    const unsigned char* q = p;
    while (q != end && table[*q] == 0) ++q;
    if (lexer == kCode && q != p) word = WordAfter(p, q);
    return q;
  }

  // The word state after the run [p, q) of code bytes that hold no stop
  // byte: only the last run of word characters counts.
  Word WordAfter(const unsigned char* p, const unsigned char* q) const {
    const unsigned char* last = q;
    while (last != p && IsWordByte(last[-1])) --last;
    if (last == q) return kNoWord;
    Word at_start;
    if (last != p || word == kNoWord) {
      at_start = IsDigit(*last) ? kNumber : kIdentifier;
    } else {
      at_start = word == kIdentifier ? kIdentifier : kNumber;
    }
    if (at_start == kNumber && IsExponentLetter(q[-1])) return kNumberExponent;
    return at_start;
  }
  bool IsWordByte(unsigned char b) const {
    return b >= 0x80 || b == '$' || IsAsciiWordChar(b);
  }

  // For each encoding and state that can pass over bytes, the bytes that
  // stop it (1) and those it passes over (0).
  enum StopSet { kCodeStops, kLineStops, kStringStops, kCharStops, kSets };
  struct StopTables {
    unsigned char stops[2][kSets][256];
  };
  static constexpr StopTables MakeStopTables();
  static const StopTables kStopTables;

  SourceEncoding encoding;
  Lexer lexer = kCode;
  Word word = kNoWord;
  bool trail_may_follow = false;  // a Shift_JIS lead byte came last
  bool backslash_held = false;    // a backslash that a line end may splice
  bool after_spliced_cr = false;  // a spliced CR, whose LF would go with it
  std::uint64_t comment_start = 0;
};

#endif  // UNNEST_FILTER_COMPILER_COMMENT_READER_H_
