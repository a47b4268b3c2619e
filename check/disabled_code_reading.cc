#include "check/disabled_code_reading.h"

#include <array>
#include <cstring>

#include "reading/source_characters.h"

namespace {

constexpr int kWide = 256;  // any character from 0x80 up

bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }
// What may stand around a directive's '#' and name.
bool IsDirectiveBlank(int c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}
// What may spell a directive's name that the reading tells.
bool IsNameChar(int c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool IsWordChar(int c) {
  return c == kWide || c == '$' || c == '_' || (c >= '0' && c <= '9') ||
         (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// What a byte does in code past a line's start (PassOverCode): it only
// ends or continues a word, in any encoding or in UTF-8 only; or it is a
// letter or digit that may begin or continue a raw string's prefix.
enum : std::uint8_t {
  kCodeStops = 0,
  kCodeSkips = 1,
  kCodeSkipsInUtf8 = 2,
  kCodePrefixLetter = 4,
};
const std::array<std::uint8_t, 256> kCodeBytes = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    if (b >= 0x80) {
      classes[b] = kCodeSkipsInUtf8;
    } else if ((b >= 0x20 && b < 0x7F) || b == '\t') {
      classes[b] = kCodeSkips;
    }
  }
  for (const char b : {'/', '*', '"', '\'', '\\'}) {
    classes[static_cast<unsigned char>(b)] = kCodeStops;
  }
  for (const char b : {'R', 'L', 'U', 'u', '8'}) {
    classes[static_cast<unsigned char>(b)] = kCodePrefixLetter;
  }
  return classes;
}();
bool IsWordByte(char b) {
  const unsigned char u = static_cast<unsigned char>(b);
  return IsWordChar(u >= 0x80 ? kWide : u);
}

}  // namespace

DisabledCodeReading::DisabledCodeReading(SourceEncoding encoding,
                                         std::uint64_t from, bool nests,
                                         bool line_start)
    : encoding(encoding), nests(nests), read_to(from) {
  if (line_start) threads[0].directive = kLineStart;
}

bool DisabledCodeReading::Thread::operator==(const Thread& other) const {
  if (mode != other.mode || directive != other.directive ||
      trail_may_follow != other.trail_may_follow ||
      backslash_held != other.backslash_held ||
      after_spliced_cr != other.after_spliced_cr ||
      after_star != other.after_star || word != other.word ||
      raw_prefix != other.raw_prefix || conditionals != other.conditionals ||
      certain != other.certain) {
    return false;
  }
  if (directive == kName && (name_size != other.name_size ||
                             std::memcmp(name, other.name, kMaxName) != 0)) {
    return false;
  }
  if (directive == kCondition && has_include != other.has_include) {
    return false;
  }
  switch (mode) {
    case kSlash:
      return slash_after_star == other.slash_after_star && slash == other.slash;
    case kEnded:
    case kComment:
    case kCommentStar:
    case kNested:
      return slash == other.slash;
    case kChar:
    case kCharEscape:
      return chars == other.chars;
    case kRawDelimiter:
    case kRawBody:
      return raw_size == other.raw_size &&
             (mode == kRawDelimiter || raw_match == other.raw_match) &&
             std::memcmp(raw_delimiter, other.raw_delimiter,
                         static_cast<std::size_t>(raw_size)) == 0;
    case kSkipped:
      return skip_depth == other.skip_depth && to_endif == other.to_endif;
    default:
      return true;
  }
}

bool DisabledCodeReading::ReadsOnAlike(const DisabledCodeReading& other) const {
  if (encoding != other.encoding || read_to != other.read_to ||
      count != other.count) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!(threads[i] == other.threads[i])) return false;
  }
  return true;
}

bool DisabledCodeReading::MayEndAt(std::uint64_t slash) const {
  for (int i = 0; i < count; ++i) {
    const Thread& t = threads[i];
    if (t.slash == slash &&
        (t.mode == kEnded || (t.mode == kSlash && t.slash_after_star &&
                              t.directive != kTokenLine))) {
      return true;
    }
  }
  return false;
}

void DisabledCodeReading::Read(const char* begin, const char* end,
                               std::uint64_t begin_offset) {
  const std::uint64_t end_offset =
      begin_offset + static_cast<std::uint64_t>(end - begin);
  if (read_to >= end_offset) return;
  const char* p =
      read_to > begin_offset
          ? begin + static_cast<std::ptrdiff_t>(read_to - begin_offset)
          : begin;
  const char* passed_to = p;  // bytes up to here are stepped, one by one
  while (p != end) {
    if (count == 1 && p >= passed_to) {
      const Mode mode = threads[0].mode;
      if (mode == kEnded) break;
      if (mode == kCode) {
        p = PassOverCode(threads[0], p, end);
        if (p == end) break;
      } else if (mode == kComment || mode == kLine || mode == kSkipped ||
                 mode == kNested) {
        p = PassOver(threads[0], p, end, &passed_to);
        if (p == end) break;
      }
    }
    Byte(static_cast<unsigned char>(*p),
         begin_offset + static_cast<std::uint64_t>(p - begin));
    ++p;
  }
  read_to = end_offset;
}

// Where a lone thread stands in code, past a line's start, most bytes only
// end or continue a word: all but a line end, a backslash, the delimiters
// and quotes, a byte from 0x80 up in Shift_JIS, and a letter that may
// begin or continue a raw string's prefix. Returns the first byte that the
// thread must read, with the thread as those before it leave it.
const char* DisabledCodeReading::PassOverCode(Thread& t, const char* p,
                                              const char* end) const {
  if (t.directive != kLineBegun || t.trail_may_follow || t.backslash_held ||
      t.after_spliced_cr) {
    return p;
  }
  const std::uint8_t skips = encoding == SourceEncoding::kUtf8
                                 ? (kCodeSkips | kCodeSkipsInUtf8)
                                 : kCodeSkips;
  const char* q = p;
  for (;;) {
    while (q != end && (kCodeBytes[static_cast<unsigned char>(*q)] & skips)) {
      ++q;
    }
    if (q == end ||
        kCodeBytes[static_cast<unsigned char>(*q)] != kCodePrefixLetter) {
      break;
    }
    // After a byte passed over no prefix is open: there a letter inside a
    // word, or a digit, begins none.
    const bool no_prefix = q != p || t.raw_prefix == kNoPrefix;
    const bool word = q != p ? IsWordByte(q[-1]) : t.word;
    if (!no_prefix || (*q != '8' && !word)) break;
    ++q;
  }
  if (q != p) {
    t.after_star = false;
    t.raw_prefix = kNoPrefix;
    t.word = IsWordByte(q[-1]);
  }
  return q;
}

// Where a lone thread stands in a comment, a line comment or a skipped
// group, most bytes change nothing: a comment waits for a '*' (never a
// trail byte of a pair), the others for a line end. Returns the first byte
// that the thread must read, and in *step_to where it may look ahead
// again. Before a line end, or the end of the range, the bytes from a byte
// below 0x40 other than a backslash on are read: after such a byte no
// character is part way, and the bytes after it may splice or pair.
const char* DisabledCodeReading::PassOver(const Thread& t, const char* p,
                                          const char* end,
                                          const char** step_to) const {
  *step_to = p;
  if (t.mode == kNested) return end;  // Unnest tells where it ends
  if (t.trail_may_follow || t.backslash_held || t.after_spliced_cr) return p;
  const bool lines_count = t.directive == kLineBegun;
  if (t.mode == kComment && nests) return p;  // it ends at the next byte
  if (t.mode == kComment && !lines_count) {
    const void* star = std::memchr(p, '*', static_cast<std::size_t>(end - p));
    return star != nullptr ? static_cast<const char*>(star) : end;
  }
  if (t.mode != kLine && t.mode != kComment &&
      !(t.mode == kSkipped && lines_count)) {
    return p;
  }
  // A comment's line end begins a line after it, where no directive runs
  // on through it.
  const char* q = p;
  if (t.mode == kComment) {
    while (q != end && *q != '*' && *q != '\n' && *q != '\r') ++q;
    if (q == end || *q == '*') return q;
  }
  while (q != end && *q != '\n' && *q != '\r') ++q;
  const char* from = q;
  while (from != p &&
         (static_cast<unsigned char>(from[-1]) >= 0x40 || from[-1] == '\\')) {
    --from;
  }
  *step_to = q;
  return from;
}

void DisabledCodeReading::Byte(unsigned char b, std::uint64_t offset) {
  begins_character =
      !(encoding == SourceEncoding::kUtf8 && b >= 0x80 && b <= 0xBF);
  for (int i = 0; i < count;) {
    switch (Step(threads[i], b, offset)) {
      case kGoesOn:
        ++i;
        break;
      case kClosedLiteral:
        count = i + 1;  // the quotes after it were nothing after all
        return;
      case kDropped:  // never the last: that one reads no literal
        Drop(i);
        break;
      case kForks: {
        // Only the last thread reads code. Its copy takes the quote as
        // nothing; it becomes the literal, which wins if it closes.
        // (At most one string and four characters' constants are open at
        // once: the threads never run out.)
        if (count < kMaxThreads) {
          threads[count] = threads[i];
          threads[count].mode = kCode;
          ++count;
        } else {
          threads[i].mode = kCode;
        }
        return;
      }
    }
  }
}

DisabledCodeReading::Outcome DisabledCodeReading::Step(Thread& t,
                                                       unsigned char b,
                                                       std::uint64_t offset) {
  if (t.mode == kEnded) return kGoesOn;
  if (t.mode == kRawDelimiter || t.mode == kRawBody || t.mode == kRawBroken) {
    return Raw(t, b);
  }
  if (t.trail_may_follow) {
    t.trail_may_follow = false;
    if (IsShiftJisTrail(b)) return kGoesOn;  // the rest of a pair
  }
  int c = b;
  if (b >= 0x80) {
    if (encoding == SourceEncoding::kShiftJis && IsShiftJisLead(b)) {
      t.trail_may_follow = true;
    }
    c = kWide;
  }
  if (t.after_spliced_cr) {
    t.after_spliced_cr = false;
    if (c == '\n') return kGoesOn;
  }
  if (t.backslash_held) {
    t.backslash_held = false;
    if (c == '\n') return kGoesOn;
    if (c == '\r') {
      t.after_spliced_cr = true;
      return kGoesOn;
    }
    const Outcome backslash = Lex(t, '\\', offset - 1);
    if (backslash != kGoesOn) return backslash;
  }
  if (c == '\\') {
    t.backslash_held = true;
    return kGoesOn;
  }
  return Lex(t, c, offset);
}

DisabledCodeReading::Outcome DisabledCodeReading::Lex(Thread& t, int c,
                                                      std::uint64_t offset) {
  switch (t.mode) {
    case kCode:
      return Code(t, c, offset);
    case kSlash:
      return Slash(t, c, offset);
    case kComment:
    case kCommentStar:
      if (nests) {  // a comment the rewrite does not pair: at its '*'
        t.mode = kEnded;
        return kGoesOn;
      }
      if (c == '/' && t.mode == kCommentStar) {
        BackInCode(t);
      } else if (IsLineEnd(c) && t.directive == kLineBegun) {
        t.directive = kLineStart;
        t.mode = kComment;
      } else {
        t.mode = c == '*' ? kCommentStar : kComment;
      }
      return kGoesOn;
    case kNested:
      return kGoesOn;
    case kLine:
      if (IsLineEnd(c)) {
        t.mode = kCode;
        t.directive = kLineStart;
      }
      return kGoesOn;
    case kString:
      if (c == '"') {
        t.mode = kCode;
        return kClosedLiteral;
      }
      if (IsLineEnd(c)) return kDropped;
      if (c == '\\') t.mode = kStringEscape;
      return kGoesOn;
    case kStringEscape:
      if (IsLineEnd(c)) return kDropped;
      t.mode = kString;
      return kGoesOn;
    case kChar:
      if (c == '\'') {
        t.mode = kCode;
        return kClosedLiteral;
      }
      if (IsLineEnd(c)) return kDropped;
      if (begins_character && ++t.chars > 4) return kDropped;
      if (c == '\\') t.mode = kCharEscape;
      return kGoesOn;
    case kCharEscape:
      if (IsLineEnd(c)) return kDropped;
      if (begins_character && ++t.chars > 4) return kDropped;
      t.mode = kChar;
      return kGoesOn;
    case kSkipped:
      return Skipped(t, c, offset);
    case kHeaderName:  // nothing in it counts; a line end cuts it off
      if (c == '>' || IsLineEnd(c)) BackInCode(t);
      if (IsLineEnd(c)) return Code(t, c, offset);
      return kGoesOn;
    default:
      return kGoesOn;
  }
}

// The character after a '/' in code. A comment is a blank on a directive's
// line: the '/' counts there only once it begins none.
DisabledCodeReading::Outcome DisabledCodeReading::Slash(Thread& t, int c,
                                                        std::uint64_t offset) {
  if (c == '*' || c == '/') {
    if (t.directive == kName) EndName(t, ' ');
    if (t.directive == kCondition) SeeHasInclude(t, ' ');
    if (t.mode == kSkipped) return kGoesOn;  // an #else that ends nothing
    if (c == '*') {
      t.mode = kComment;
      t.slash = offset;
      return kGoesOn;
    }
    if (t.directive == kIfZero) {  // "#if 0" and a comment to its line end
      Skip(t, false);
      return kGoesOn;
    }
    if (t.directive == kIfOne) MeetCertainGroup(t);
    t.mode = kLine;
    return kGoesOn;
  }
  Directives(t, '/');
  if (t.mode == kSkipped) return Lex(t, c, offset);
  if (t.slash_after_star && t.directive != kTokenLine) {
    t.mode = kEnded;
    return kGoesOn;
  }
  t.mode = kCode;
  return Code(t, c, offset);
}

// A character in code.
DisabledCodeReading::Outcome DisabledCodeReading::Code(Thread& t, int c,
                                                       std::uint64_t offset) {
  if (c != '/') Directives(t, c);
  if (t.mode == kSkipped) return kGoesOn;
  if (t.mode == kHeaderName) {
    t.after_star = false;
    t.raw_prefix = kNoPrefix;
    t.word = false;
    return kGoesOn;
  }
  const bool star_before = t.after_star;
  const RawPrefix prefix = t.raw_prefix;
  t.after_star = c == '*';
  t.raw_prefix = NextRawPrefix(prefix, t.word, c);
  t.word = IsWordChar(c);
  switch (c) {
    case '/':
      t.mode = kSlash;
      t.slash_after_star = star_before;
      t.slash = offset;
      return kGoesOn;
    case '"':
      if (prefix == kPrefixR) {
        t.mode = kRawDelimiter;
        t.raw_size = 0;
        return kGoesOn;
      }
      // Inside a string that may yet close, this quote either closes it
      // or, escaped there, would open a string that ends with it.
      if (StringOpenBefore(count - 1)) return kGoesOn;
      t.mode = kString;
      return kForks;
    case '\'':
      t.mode = kChar;
      t.chars = 0;
      return kForks;
    default:
      return kGoesOn;
  }
}

bool DisabledCodeReading::StringOpenBefore(int index) const {
  for (int i = 0; i < index; ++i) {
    if (threads[i].mode == kString || threads[i].mode == kStringEscape) {
      return true;
    }
  }
  return false;
}

// A byte of a raw string, as it stands in the file.
DisabledCodeReading::Outcome DisabledCodeReading::Raw(Thread& t,
                                                      unsigned char b) {
  bool ends = false;
  switch (t.mode) {
    case kRawDelimiter:
      if (b == '(') {
        t.mode = kRawBody;
        t.raw_match = -1;
      } else if (t.raw_size < kMaxRawDelimiter && IsRawDelimiterChar(b)) {
        t.raw_delimiter[t.raw_size++] = static_cast<char>(b);
      } else {
        t.mode = kRawBroken;  // b belongs to the literal, even a '"'
      }
      break;
    case kRawBody:
      if (t.raw_match == t.raw_size && b == '"') {
        ends = true;
      } else if (t.raw_match != -1 && t.raw_match < t.raw_size &&
                 t.raw_delimiter[t.raw_match] == static_cast<char>(b)) {
        ++t.raw_match;
      } else {
        t.raw_match = b == ')' ? 0 : -1;
      }
      break;
    default:  // kRawBroken
      ends = b == '"';
      break;
  }
  if (ends) {
    t.mode = kCode;
    t.word = false;
    t.after_star = false;
    t.raw_prefix = kNoPrefix;  // a define line goes on through it
  }
  return kGoesOn;
}

// A line's start up to a directive's name, and the letters of the name:
// whether c went there. A character that ends the name is left to the
// caller.
bool DisabledCodeReading::SpellsName(Thread& t, int c) {
  switch (t.directive) {
    case kLineStart:
      if (c == '#') {
        t.directive = kHash;
      } else if (!IsDirectiveBlank(c)) {
        t.directive = kLineBegun;
      }
      return true;
    case kHash:
      if (IsNameChar(c)) {
        t.directive = kName;
        std::memset(t.name, 0, kMaxName);
        t.name[0] = static_cast<char>(c);
        t.name_size = 1;
      } else if (!IsDirectiveBlank(c)) {
        t.directive = kLineBegun;
      }
      return true;
    case kName:
      if (!IsNameChar(c)) return false;
      if (t.name_size < kMaxName) t.name[t.name_size] = static_cast<char>(c);
      if (t.name_size <= kMaxName) ++t.name_size;
      return true;
    default:
      return false;
  }
}

// How far a line spells a directive, character by character in code.
void DisabledCodeReading::Directives(Thread& t, int c) {
  if (IsLineEnd(c)) {
    if (t.directive == kName) EndName(t, c);
    if (t.directive == kIfZero) Skip(t, false);
    if (t.directive == kIfOne) MeetCertainGroup(t);
    t.directive = kLineStart;
    return;
  }
  if (SpellsName(t, c)) return;
  switch (t.directive) {
    case kName:
      EndName(t, c);
      return;
    case kIfCondition:
      if (c == '0' || c == '1') {
        t.directive = c == '0' ? kIfZero : kIfOne;
      } else if (!IsDirectiveBlank(c)) {
        t.directive = kCondition;
        t.has_include = 0;
        SeeHasInclude(t, c);
      }
      return;
    case kIfZero:  // the group begins after the line, if the digit stands
    case kIfOne:   // alone
      if (!IsDirectiveBlank(c)) {
        t.directive = kCondition;
        t.has_include = t.word ? kNoName : 0;  // a word the digit began
        SeeHasInclude(t, c);
      }
      return;
    case kCondition:
      SeeHasInclude(t, c);
      return;
    default:
      return;
  }
}

DirectiveName DisabledCodeReading::NameOf(const Thread& t) {
  return t.name_size > kMaxName ? DirectiveName::kOther
                                : DirectiveNameOf(t.name, t.name_size);
}

// The character c, in code, ends a directive's name.
void DisabledCodeReading::EndName(Thread& t, int c) {
  const DirectiveName name = NameOf(t);
  t.directive = kLineBegun;
  if (StarSlashIsTokensOn(name)) t.directive = kTokenLine;
  if ((name == DirectiveName::kElif || name == DirectiveName::kElifdef ||
       name == DirectiveName::kElse) &&
      CertainBefore(t)) {
    Skip(t, true);
    return;
  }
  Conditional(t, name);
  if (name == DirectiveName::kIf || name == DirectiveName::kElif) {
    t.directive = IsDirectiveBlank(c) ? kIfCondition : kCondition;
    t.has_include = 0;
  }
}

// A character of a condition, in code; a blank or a comment ends a word,
// and what waits, waits on. After "__has_include" or "__has_include_next"
// and '(', a '<' begins a header name, as a compiler reads it.
void DisabledCodeReading::SeeHasInclude(Thread& t, int c) {
  static constexpr char kHasInclude[] = "__has_include_next";
  if (IsWordChar(c)) {
    if (t.has_include >= kAwaitParen) t.has_include = 0;  // a new word
    t.has_include =
        t.has_include < kHasIncludeNextName && c == kHasInclude[t.has_include]
            ? static_cast<std::uint8_t>(t.has_include + 1)
            : kNoName;
    return;
  }
  if (t.has_include == kHasIncludeName ||
      t.has_include == kHasIncludeNextName) {
    t.has_include = kAwaitParen;
  } else if (t.has_include < kAwaitParen) {
    t.has_include = 0;
  }
  if (IsDirectiveBlank(c)) return;
  if (c == '(' && t.has_include == kAwaitParen) {
    t.has_include = kAwaitHeader;
  } else if (c == '<' && t.has_include == kAwaitHeader) {
    t.has_include = 0;
    t.mode = kHeaderName;
  } else {
    t.has_include = 0;
  }
}

// The conditionals opened since the reading's start: only those are known.
void DisabledCodeReading::Conditional(Thread& t, DirectiveName name) {
  if (name == DirectiveName::kIf || name == DirectiveName::kIfdef) {
    if (t.conditionals < 64) t.certain &= ~(std::uint64_t{1} << t.conditionals);
    ++t.conditionals;
  } else if (name == DirectiveName::kEndif && t.conditionals != 0) {
    --t.conditionals;
    if (t.conditionals < 64) t.certain &= ~(std::uint64_t{1} << t.conditionals);
  }
}

// Whether the innermost conditional known has met a group compiled for
// certain: each later group of it is skipped.
bool DisabledCodeReading::CertainBefore(const Thread& t) {
  return t.conditionals != 0 && t.conditionals <= 64 &&
         ((t.certain >> (t.conditionals - 1)) & 1) != 0;
}

void DisabledCodeReading::MeetCertainGroup(Thread& t) {
  if (t.conditionals != 0 && t.conditionals <= 64) {
    t.certain |= std::uint64_t{1} << (t.conditionals - 1);
  }
}

void DisabledCodeReading::Skip(Thread& t, bool to_endif) {
  t.mode = kSkipped;
  t.skip_depth = 0;
  t.to_endif = to_endif;
}

void DisabledCodeReading::BackInCode(Thread& t) {
  t.mode = kCode;
  t.word = false;
  t.after_star = false;
  t.raw_prefix = kNoPrefix;
}

void DisabledCodeReading::Nest(std::uint64_t star) {
  for (int i = 0; i < count; ++i) {
    if (threads[i].mode == kComment && threads[i].slash == star) {
      threads[i].mode = kNested;
    }
  }
}

void DisabledCodeReading::Unnest(std::uint64_t star, bool lines) {
  for (int i = 0; i < count; ++i) {
    Thread& t = threads[i];
    if (t.mode != kNested || t.slash != star) continue;
    BackInCode(t);
    if (lines && t.directive == kLineBegun) t.directive = kLineStart;
  }
}

bool DisabledCodeReading::NestedAtLineStart(std::uint64_t star) const {
  for (int i = 0; i < count; ++i) {
    const Thread& t = threads[i];
    if (t.mode == kNested && t.slash == star && t.directive == kLineStart) {
      return true;
    }
  }
  return false;
}

bool DisabledCodeReading::WaitsIn(std::uint64_t* star) const {
  if (count != 1 || threads[0].mode != kNested) return false;
  *star = threads[0].slash;
  return true;
}

bool DisabledCodeReading::WaitsJustIn(std::uint64_t star) const {
  std::uint64_t in = 0;
  return WaitsIn(&in) && in == star && read_to == star + 1;
}

bool DisabledCodeReading::WaitsAlike(const DisabledCodeReading& other) const {
  if (encoding != other.encoding || nests != other.nests ||
      count != other.count || begins_character != other.begins_character) {
    return false;
  }
  Thread moved = other.threads[0];
  moved.slash = threads[0].slash;
  return threads[0].Identical(moved);
}

void DisabledCodeReading::WaitJustIn(std::uint64_t star) {
  threads[0].slash = star;
  read_to = star + 1;
}

bool DisabledCodeReading::Thread::Identical(const Thread& other) const {
  return mode == other.mode && directive == other.directive &&
         trail_may_follow == other.trail_may_follow &&
         backslash_held == other.backslash_held &&
         after_spliced_cr == other.after_spliced_cr &&
         after_star == other.after_star &&
         slash_after_star == other.slash_after_star && word == other.word &&
         raw_prefix == other.raw_prefix && chars == other.chars &&
         raw_size == other.raw_size && raw_match == other.raw_match &&
         name_size == other.name_size &&
         std::memcmp(name, other.name, kMaxName) == 0 &&
         has_include == other.has_include &&
         std::memcmp(raw_delimiter, other.raw_delimiter, kMaxRawDelimiter) ==
             0 &&
         skip_depth == other.skip_depth && to_endif == other.to_endif &&
         conditionals == other.conditionals && certain == other.certain &&
         slash == other.slash;
}

// A character in the text of a group skipped for certain: only a directive
// that ends it counts.
DisabledCodeReading::Outcome DisabledCodeReading::Skipped(
    Thread& t, int c, std::uint64_t offset) {
  if (t.directive == kName && !IsNameChar(c)) {
    t.directive = kLineBegun;
    const DirectiveName name = NameOf(t);
    if (name == DirectiveName::kIf || name == DirectiveName::kIfdef) {
      ++t.skip_depth;
    } else if (name == DirectiveName::kEndif ||
               (t.skip_depth == 0 && !t.to_endif &&
                (name == DirectiveName::kElse || name == DirectiveName::kElif ||
                 name == DirectiveName::kElifdef))) {
      if (t.skip_depth == 0) {
        BackInCode(t);
        t.directive = kName;
        EndName(t, c);  // the rest of that line is code
        if (t.mode == kSkipped) return kGoesOn;
        return Code(t, c, offset);
      }
      --t.skip_depth;
    }
  }
  if (IsLineEnd(c)) {
    t.directive = kLineStart;
    return kGoesOn;
  }
  SpellsName(t, c);
  return kGoesOn;
}

void DisabledCodeReading::Drop(int index) {
  for (int k = index; k + 1 < count; ++k) threads[k] = threads[k + 1];
  --count;
}

void DisabledCodeReading::EndText() {
  for (int i = 0; i < count;) {
    Thread& t = threads[i];
    if (t.mode != kEnded && t.backslash_held) {
      t.backslash_held = false;
      if (Lex(t, '\\', read_to - 1) == kDropped) {
        Drop(i);
        continue;
      }
    }
    if (t.InLiteral() && i + 1 < count) {  // the end cuts it off
      Drop(i);
      continue;
    }
    if (t.mode == kSlash && t.slash_after_star && t.directive != kTokenLine) {
      t.mode = kEnded;
    }
    ++i;
  }
  read_to = ~std::uint64_t{0};
}
