// The lexer's rules of CompilerCommentReader, one character at a time: the
// plain form, and what the block walk hands its stops to. Included only
// where a listener's reading is made (compiler_comment_blocks-inl.h).

#ifndef UNNEST_READING_COMPILER_COMMENT_READER_INL_H_
#define UNNEST_READING_COMPILER_COMMENT_READER_INL_H_

#include <cstdint>
#include <cstring>

#include "reading/compiler_comment_reader.h"

// Reads one byte at a time through a chain: Step() settles a byte order mark and two-byte
// characters, Unsplice() drops each backslash that a line end follows, and Lex() acts on the state
// in lexer. Bytes of a raw string leave the chain early for Raw(). In code, word, raw_prefix and
// after_star carry what the next character's meaning depends on, while directive and groups follow
// preprocessor lines. Bytes must come in text order with their true offsets, and EndText() after
// the last one settles what still waits for a next character.
template <typename Listener>
void CompilerCommentReader::Step(unsigned char b, std::uint64_t offset,
                                 Listener& listener) {
  // On the first byte that breaks the mark, StepBom() replays the bytes it held and returns false,
  // so that b then takes the normal path below, after them.
  if (bom_read < kBomDecided && StepBom(b, offset, listener)) return;
  // Backslashes and line ends are plain content in a raw string, so its bytes must not reach
  // Unsplice().
  if (InRawString()) {
    Raw(b, offset, listener);
    return;
  }
  if (trail_may_follow) {
    // Cleared whether or not b is a trail byte: one that is not starts a character of its own. For
    // the pair 0x95 0x5c the second byte returns here and is never taken for a backslash.
    trail_may_follow = false;
    if (IsTrail(b)) return;  // the rest of the character already passed
  }
  if (b >= 0x80) {
    if (encoding == SourceEncoding::kShiftJis && IsLead(b)) {
      trail_may_follow = true;
    }
    Unsplice(kWide, offset, listener);
    return;
  }
  Unsplice(b, offset, listener);
}

// Holds back bytes that match the mark so far and returns true for them. The offset must equal the
// count held, so a reading that starts past offset 0 finds no mark. With EF BB and then 'a', two
// bytes are held, then replayed at offsets 0 and 1, and false is returned for the 'a'.
template <typename Listener>
bool CompilerCommentReader::StepBom(unsigned char b, std::uint64_t offset,
                                    Listener& listener) {
  if (offset == bom_read && b == kUtf8Bom[bom_read]) {
    ++bom_read;  // at kBomDecided the mark is whole, and nothing
    return true;
  }
  const std::uint8_t held = bom_read;
  // Set before the replay, because Step() tests it and would otherwise come back here.
  bom_read = kBomDecided;
  for (std::uint8_t k = 0; k < held; ++k) Step(kUtf8Bom[k], k, listener);
  return false;
}

// A backslash is held until the next character shows whether it splices. In "/", backslash, LF,
// "/" both middle characters vanish, and Lex() sees two slashes in a row, which open a line
// comment. A lone CR splices as LF does.
template <typename Listener>
void CompilerCommentReader::Unsplice(int c, std::uint64_t offset,
                                     Listener& listener) {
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
    // The backslash is the byte before: a blank is one byte.
    if (IsSpliceBlank(c) && (!InBlockComment() || AfterStarInComment())) {
      // Told as soon as one blank follows, before it is known whether the blanks run on to a line
      // end.
      listener.BackslashBeforeBlank(offset - 1);
    }
    Lex('\\', offset, listener);  // its offset is never reported
  }
  // The character after a held backslash gets here too: of two backslashes before a line end, the
  // first has gone to Lex() and the second is held and splices.
  if (c == '\\') {
    backslash_held = true;
    return;
  }
  Lex(c, offset, listener);
}

template <typename Listener>
void CompilerCommentReader::Lex(int c, std::uint64_t offset,
                                Listener& listener) {
  switch (lexer) {
    case kCode:
      Code(c, offset);
      return;
    case kSlash:
      if (c == '*') {
        OpenBlockComment(comment_start, offset, listener);
      } else if (c == '/') {
        OpenLineComment(comment_start);
      } else {
        // Neither opener followed, so the slash is an ordinary character. What was put off when
        // Code() met it is done now, before c is read in its turn.
        if (slash_after_star) listener.StarSlashInCode(comment_start);
        lexer = kCode;
        line_start = false;
        if (directive != kNoDirective) DirectiveCharacter('/');
        Code(c, offset);
      }
      return;
    case kDot:
      lexer = kCode;
      // ".5" is a number, so a quote after it may be a digit separator; after any other character
      // the '.' stood alone.
      if (IsDigit(c)) {
        word = kNumber;
      } else {
        Code(c, offset);
      }
      return;
    case kNumberQuote:
      // In 1'000 the quote parts digits and the number goes on. Otherwise it opened a character
      // constant, and c is already the first character in it.
      if (c != kWide && IsAsciiWordChar(c)) {
        lexer = kCode;
        word = IsExponentLetter(c) ? kNumberExponent : kNumber;
      } else {
        lexer = kChar;
        Literal(c, offset, '\'', kChar, kCharEscape, listener);
      }
      return;
    case kBlock:
      // With the nesting rule the state stays kBlock to the comment's end; Nest() keeps its own
      // flags in place of kBlockStar.
      if (rule == CommentRule::kNesting) {
        Nest(c, offset, listener);
      } else if (c == '*') {
        lexer = kBlockStar;
      }
      return;
    case kBlockStar:
      if (c == '/') {
        CloseComment(offset, listener);
      } else if (c != '*') {
        lexer = kBlock;
      }
      return;
    case kLine:
      if (IsLineEnd(c)) EndLineComment();
      return;
    case kString:
      Literal(c, offset, '"', kString, kStringEscape, listener);
      return;
    case kChar:
      Literal(c, offset, '\'', kChar, kCharEscape, listener);
      return;
    case kStringEscape:
    case kCharEscape:
      // A line end can follow the escape only across a splice: with two backslashes and two LFs,
      // the second backslash goes with the first LF, and the second LF arrives here.
      if (IsLineEnd(c)) {
        CutOffLiteral(offset, listener);
      } else {
        lexer = lexer == kStringEscape ? kString : kChar;
      }
      return;
    case kRawDelimiter:
    case kRawBody:
    case kRawBroken:
      return;  // never reached: Step takes these bytes
  }
}

// Follows a raw string through its delimiter, its body and, where the delimiter is invalid or too
// long, a broken form that runs to the next '"'.
template <typename Listener>
void CompilerCommentReader::Raw(unsigned char b, std::uint64_t offset,
                                Listener& listener) {
  switch (lexer) {
    case kRawDelimiter:
      if (b == '(') {
        lexer = kRawBody;
        raw_match = kNoMatch;
      } else if (raw_delimiter_size < kMaxRawDelimiter &&
                 IsRawDelimiterChar(b)) {
        raw_delimiter[raw_delimiter_size++] = static_cast<char>(b);
      } else {
        lexer = kRawBroken;  // b belongs to the literal, even a '"'
        cut_off_warns_only = false;
        listener.LiteralCutOff(offset);
      }
      return;
    case kRawBody:
      // A ')' is no delimiter character: each one begins a new match.
      if (raw_match == raw_delimiter_size && b == '"') {
        EndRawString(offset, listener);
        return;
      }
      // With the delimiter "ab", the body text )a)ab" takes raw_match through 0, 1, 0, 1, 2, and
      // the quote then ends the string. An empty delimiter matches in full at the ')' itself.
      if (raw_match != kNoMatch && raw_match < raw_delimiter_size &&
          raw_delimiter[raw_match] == static_cast<char>(b)) {
        ++raw_match;
        return;
      }
      raw_match = b == ')' ? 0 : kNoMatch;
      return;
    case kRawBroken:
      if (b == '"') EndRawString(offset, listener);
      return;
    default:
      return;
  }
}

template <typename Listener>
void CompilerCommentReader::Nest(int c, std::uint64_t offset,
                                 Listener& listener) {
  if (open_partial && c == '*') {
    open_partial = close_partial = false;
    ++depth;
    listener.InnerOpener(partial_open, offset, depth);
    return;
  }
  open_partial = c == '/';
  if (open_partial) partial_open = offset;
  if (close_partial && c == '/') {
    open_partial = close_partial = false;
    if (--depth == 0) {
      CloseComment(offset, listener);
    } else {
      listener.InnerCloser(offset, depth);
    }
    return;
  }
  close_partial = c == '*';
}

// Shared by strings and character constants. The escape state lets the next character pass
// unexamined, so the quote in \" does not close the literal.
template <typename Listener>
void CompilerCommentReader::Literal(int c, std::uint64_t offset, int quote,
                                    Lexer body, Lexer escape,
                                    Listener& listener) {
  if (c == quote) {
    CloseLiteral(offset, listener);
  } else if (IsLineEnd(c)) {
    CutOffLiteral(offset, listener);
  } else if (c == '\\') {
    lexer = escape;
  } else {
    lexer = body;
  }
}

inline void CompilerCommentReader::Code(int c, std::uint64_t offset) {
  if (directive != kNoDirective || c == '#' || IsLineEnd(c)) {
    if (!SeeLine(c)) return;
  } else if (c != '/' && !IsSpliceBlank(c)) {
    line_start = false;
  }
  // The old word, star and prefix are saved first, since the cases below judge c by what stood
  // before it.
  const bool in_number = word == kNumber || word == kNumberExponent;
  const bool star_before = after_star;
  after_star = c == '*';
  const RawPrefix prefix = raw_prefix;
  raw_prefix = NextRawPrefix(prefix, word != kNoWord, c);
  switch (c) {
    case '/':
      // Told once the next one is known.
      slash_after_star = star_before && !StarSlashIsTokens();
      lexer = kSlash;
      comment_start = offset;
      word = kNoWord;
      return;
    case '"':
      if (prefix == kPrefixR) {
        lexer = kRawDelimiter;
        raw_delimiter_size = 0;
      } else {
        lexer = kString;
      }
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
      // A sign belongs to a number only right after its exponent letter: 1e+5 goes through
      // kNumber, kNumberExponent, kNumber and stays one word.
      word = word == kNumberExponent ? kNumber : kNoWord;
      return;
    default:
      break;
  }
  if (c == kWide || c == '$' || IsAsciiWordChar(c)) {
    if (in_number) {
      word = IsExponentLetter(c) ? kNumberExponent : kNumber;
    } else if (word == kNoWord) {
      // Only the first character decides the kind. "u8" stays an identifier despite its digit, so
      // the quote in u8'a' opens a character constant.
      word = IsDigit(c) ? kNumber : kIdentifier;
    }
  } else {
    word = kNoWord;
  }
}

inline void CompilerCommentReader::OpenLineComment(std::uint64_t slash) {
  lexer = kLine;
  comment_start = slash;
  word = kNoWord;
  raw_prefix = kNoPrefix;
  after_star = false;
}

inline void CompilerCommentReader::EndLineComment() {
  lexer = kCode;
  NewLine();
}

template <typename Listener>
void CompilerCommentReader::OpenBlockComment(std::uint64_t slash,
                                             std::uint64_t star,
                                             Listener& listener) {
  if (directive != kNoDirective) DirectiveBlank();  // a comment parts tokens
  lexer = kBlock;
  comment_start = slash;
  word = kNoWord;
  raw_prefix = kNoPrefix;
  after_star = false;
  depth = 1;
  open_partial = close_partial = false;
  listener.CommentOpened(slash, star);
}

template <typename Listener>
void CompilerCommentReader::CloseComment(std::uint64_t slash,
                                         Listener& listener) {
  lexer = kCode;
  word = kNoWord;
  after_star = false;
  listener.CommentClosed(comment_start, slash);
}

template <typename Listener>
void CompilerCommentReader::CloseLiteral(std::uint64_t quote,
                                         Listener& listener) {
  lexer = kCode;
  listener.LiteralClosed(quote);
}

template <typename Listener>
void CompilerCommentReader::CutOffLiteral(std::uint64_t line_end,
                                          Listener& listener) {
  lexer = kCode;
  // Must come before NewLine(), which clears the directive state.
  cut_off_warns_only = QuoteWarnsHere();
  NewLine();
  listener.LiteralCutOff(line_end);
}

template <typename Listener>
void CompilerCommentReader::EndRawString(std::uint64_t quote,
                                         Listener& listener) {
  // A broken raw string was already told as cut off, so it gets no closing event; lexer has to be
  // tested before it is reset.
  if (lexer == kRawBody) listener.LiteralClosed(quote);
  lexer = kCode;
  word = kNoWord;
  raw_prefix = kNoPrefix;
  after_star = false;
}

// Brings the code state up to date for a whole run [p, q), which must not be empty, since q[-1] is
// read. Only the tail that may belong to one word or number is lexed: of "x = 1e+5" just "1e+5".
inline void CompilerCommentReader::ReadCodeRun(const unsigned char* p,
                                               const unsigned char* q) {
  const unsigned char* from = q;
  while (from != p && (IsWordByte(from[-1]) || from[-1] == '.' ||
                       from[-1] == '+' || from[-1] == '-')) {
    --from;
  }
  // Some byte before the tail ended any earlier word. If the tail reaches back to p, the word and
  // prefix from before the run carry on into it.
  if (from != p) {
    word = kNoWord;
    raw_prefix = kNoPrefix;
  }
  ReadingEvents none;  // nothing in such a stretch is ever reported
  for (; from != q; ++from) Lex(*from >= 0x80 ? kWide : *from, 0, none);
  after_star = q[-1] == '*';
  SeeLineStart(p, q);
}

inline const unsigned char* CompilerCommentReader::BackOverBlanks(
    const unsigned char* p, const unsigned char* q) {
  // Eight spaces or eight NUL bytes at a time: runs of either (indents, a
  // sparse file's holes) would otherwise cost a step a byte at every block.
  constexpr std::uint64_t kSpaces = 0x2020202020202020u;
  while (q - p >= 8) {
    std::uint64_t eight;
    std::memcpy(&eight, q - 8, 8);
    // Eight equal bytes compare alike in either byte order; a mix of blanks is left to the loop
    // below.
    if (eight != kSpaces && eight != 0) break;
    q -= 8;
  }
  while (q != p && q[-1] <= ' ' && IsSpliceBlank(q[-1])) --q;
  return q;
}

inline void CompilerCommentReader::SeeLineStart(const unsigned char* p,
                                                const unsigned char* q) {
  q = BackOverBlanks(p, q);
  // The last byte that is no blank decides: a line end followed by spaces gives true, and a run of
  // blanks alone changes nothing.
  if (q != p) line_start = IsLineEnd(q[-1]);
}

inline void CompilerCommentReader::DirectiveCharacter(int c) {
  switch (directive) {
    case kDirectiveName:
      if (c == kWide || c == '$' || IsAsciiWordChar(c)) {
        directive_name.Add(c == kWide || c == '$' ? 0 : static_cast<char>(c));
        return;
      }
      EndDirectiveName();
      // Recurs once at most, since EndDirectiveName() always leaves kDirectiveName.
      DirectiveCharacter(c);  // the first after the name
      return;
    case kIncludeLine:
      directive = c == '<' ? kHeaderName : kTokenLine;
      return;
    case kIfCondition:
      // Only a condition of the single character 0 or 1 keeps a known value: in "#if 10" the '1'
      // gives kIfOne and the '0' then gives kIfOther.
      directive = c == '0' ? kIfZero : c == '1' ? kIfOne : kIfOther;
      break;
    case kIfZero:
    case kIfOne:
      directive = kIfOther;
      break;
    case kElifCondition:
      directive = c == '0' ? kElifZero : c == '1' ? kElifOne : kElifOther;
      break;
    case kElifZero:
    case kElifOne:
      directive = kElifOther;
      break;
    case kIfOther:
    case kElifOther:
      break;
    default:
      return;
  }
  if (!Skipping()) SeeHasInclude(c);
}

// One count serves both names, as __has_include begins __has_include_next. The tests need every
// count, and kNoName, to lie below kAwaitParen: a word that failed to match then stays failed
// until it ends.
inline void CompilerCommentReader::SeeHasInclude(int c) {
  static constexpr char kName[] = "__has_include_next";
  if (c == kWide || c == '$' || IsAsciiWordChar(c)) {
    if (has_include >= kAwaitParen) has_include = 0;  // a new word
    has_include = has_include < kHasIncludeNextName && c == kName[has_include]
                      ? static_cast<std::uint8_t>(has_include + 1)
                      : kNoName;
    return;
  }
  // c ends the word.
  if (has_include == kHasIncludeName || has_include == kHasIncludeNextName) {
    // The character that ends the name may be the '(' itself, which the test further down takes in
    // the same call.
    has_include = kAwaitParen;
  } else if (has_include < kAwaitParen) {
    has_include = 0;
  }
  if (c == kBlankInCondition) return;  // what waits, waits on
  if (c == '(' && has_include == kAwaitParen) {
    has_include = kAwaitHeader;
  } else if (c == '<' && has_include == kAwaitHeader) {
    in_condition_header = true;
    has_include = 0;
  } else {
    has_include = 0;
  }
}

inline void CompilerCommentReader::EndDirectiveName() {
  TakeDirective(directive_name.Name());
}

inline void CompilerCommentReader::TakeDirective(DirectiveName name) {
  directive = kNoDirective;
  quote_warns = CutOffQuoteWarnsOn(name);
  switch (name) {
    case DirectiveName::kIf:
      // The group is opened by NewLine(), once the whole condition has been read; #ifdef and its
      // kind open theirs at once.
      directive = kIfCondition;
      has_include = 0;
      return;
    case DirectiveName::kIfdef:
      groups.Open(ConditionalGroups::kUnknown);
      break;
    case DirectiveName::kElif:
      groups.Next();  // an #elif's condition is code, unless the group is
                      // skipped
      if (!Skipping()) {
        directive = kElifCondition;
        has_include = 0;
      }
      return;
    case DirectiveName::kElifdef:
    case DirectiveName::kElse:
      groups.Next();
      break;
    case DirectiveName::kEndif:
      groups.Close();
      break;
    case DirectiveName::kInclude:
      directive = kIncludeLine;
      return;
    default:
      break;
  }
  if (StarSlashIsTokensOn(name)) directive = kTokenLine;
}

inline void CompilerCommentReader::TakeHeaderName() {
  directive = kTokenLine;
  word = kNoWord;
  raw_prefix = kNoPrefix;
  after_star = false;
}

inline void CompilerCommentReader::TakeDirectiveName(const unsigned char* name,
                                                     std::size_t size,
                                                     bool blank_after) {
  line_start = false;
  after_star = false;
  if (blank_after) {  // which ends the name and any word
    word = kNoWord;
    raw_prefix = kNoPrefix;
    TakeDirective(DirectiveNameOf(reinterpret_cast<const char*>(name), size));
    return;
  }
  // With no blank after it the name may still go on, so it is kept and DirectiveCharacter() or
  // NewLine() finishes it.
  directive = kDirectiveName;
  directive_name.Take(name, size);
  word = kIdentifier;
  // Only "u" alone may yet begin a raw string's prefix.
  raw_prefix = size == 1 && name[0] == 'u' ? kPrefixSmallU : kNoPrefix;
}

inline void CompilerCommentReader::EndCodeLine() {
  after_star = false;
  raw_prefix = kNoPrefix;
  word = kNoWord;
  NewLine();
}

inline void CompilerCommentReader::NewLine() {
  line_start = true;
  if (directive == kNoDirective) return;
  // Has to come first: for a bare "#else" the line end is what ends the name, and only then does
  // the group move on.
  if (directive == kDirectiveName) EndDirectiveName();
  if ((directive == kHeaderName || in_condition_header) && !Skipping()) {
    header_cut_off = true;  // GCC lexes it in a skipped group, but says nothing
  }
  if (directive == kElifZero || directive == kElifOne) {
    groups.Elif(directive == kElifZero ? ConditionalGroups::kZero
                                       : ConditionalGroups::kOne);
  } else if (directive >= kIfCondition && directive <= kIfOther) {
    // An #if with no condition still opens a group, as unknown, so that its #endif has one to
    // close.
    groups.Open(directive == kIfZero  ? ConditionalGroups::kZero
                : directive == kIfOne ? ConditionalGroups::kOne
                                      : ConditionalGroups::kUnknown);
  }
  directive = kNoDirective;
  quote_warns = false;
  has_include = 0;
  in_condition_header = false;
}

inline bool CompilerCommentReader::IsWordByte(unsigned char b) {
  return b >= 0x80 || b == '$' || IsAsciiWordChar(b);
}

template <typename Listener>
void CompilerCommentReader::EndText(Listener& listener) {
  if (bom_read < kBomDecided) {  // a text shorter than the mark, or a
                                 // start of one: its bytes are characters
    const std::uint8_t held = bom_read;
    bom_read = kBomDecided;
    for (std::uint8_t k = 0; k < held; ++k) Step(kUtf8Bom[k], k, listener);
  }
  if (lexer == kSlash && slash_after_star) {
    listener.StarSlashInCode(comment_start);
  }
  // Without this, a final "#endif" that no line end follows would leave its group open.
  if (directive != kNoDirective) NewLine();  // a last line, not ended
}

#endif  // UNNEST_READING_COMPILER_COMMENT_READER_INL_H_
