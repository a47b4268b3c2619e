/*
 * Compares two readings for the state that still affects what follows, and follows preprocessor
 * lines for the lexer. The comparison is split into groups, line and lexer state, so that readings
 * can match in one part and differ in another. SeeLine() takes characters in code and moves the
 * directive state on, passing blanks to DirectiveBlank(). MayHoldHasInclude() looks ahead without
 * changing state, to tell whether a condition needs reading byte by byte.
 */
#include "reading/compiler_comment_reader.h"

#include <cstring>

#include "reading/compiler_comment_reader-inl.h"  // SeeLine()'s calls

bool CompilerCommentReader::GroupsAlike(
    const CompilerCommentReader& other) const {
  return groups.Alike(other.groups);
}

bool CompilerCommentReader::LineAlike(
    const CompilerCommentReader& other) const {
  if (line_start != other.line_start || directive != other.directive ||
      quote_warns != other.quote_warns || has_include != other.has_include ||
      in_condition_header != other.in_condition_header) {
    return false;
  }
  // The spelling counts only while the name is being read; afterwards it is a leftover that must
  // not make two readings differ.
  return directive != kDirectiveName || directive_name == other.directive_name;
}

bool CompilerCommentReader::LexesAlike(
    const CompilerCommentReader& other) const {
  if (encoding != other.encoding || rule != other.rule ||
      lexer != other.lexer || word != other.word ||
      raw_prefix != other.raw_prefix || after_star != other.after_star ||
      trail_may_follow != other.trail_may_follow ||
      backslash_held != other.backslash_held ||
      after_spliced_cr != other.after_spliced_cr ||
      bom_read != other.bom_read ||
      (directive == kHeaderName || in_condition_header) !=
          (other.directive == kHeaderName || other.in_condition_header)) {
    return false;
  }
  switch (lexer) {
    case kSlash:
      return slash_after_star == other.slash_after_star &&
             comment_start == other.comment_start;
    case kBlock:
    case kBlockStar:
      // partial_open is stale unless open_partial is set, so it is compared only then.
      return comment_start == other.comment_start && depth == other.depth &&
             open_partial == other.open_partial &&
             close_partial == other.close_partial &&
             (!open_partial || partial_open == other.partial_open);
    case kLine:
      return comment_start == other.comment_start;
    case kRawDelimiter:
    case kRawBody:
      // The sizes are compared first, so memcmp reads only delimiter bytes that both readings have
      // filled.
      return raw_delimiter_size == other.raw_delimiter_size &&
             (lexer == kRawDelimiter || raw_match == other.raw_match) &&
             std::memcmp(raw_delimiter, other.raw_delimiter,
                         static_cast<std::size_t>(raw_delimiter_size)) == 0;
    default:
      return true;
  }
}

// Out of the lexer's rule for code, which it would only make larger: a
// directive, a '#' or a line end is rare beside the rest of code.
bool CompilerCommentReader::SeeLine(int c) {
  // Comes before the header name checks, because a line end also ends a name that has no '>'.
  if (IsLineEnd(c)) {
    NewLine();
    return true;
  }
  if (directive == kHeaderName) {
    if (c != '>') return false;
    directive = kTokenLine;
    return true;
  }
  if (in_condition_header) {
    if (c != '>') return false;
    in_condition_header = false;
    return true;
  }
  // Returns before line_start is cleared, so a '#' after blanks or a comment still begins a
  // directive.
  if (IsSpliceBlank(c) || c == '/') {
    // A '/' is told once it is known to begin no comment.
    if (c != '/' && directive != kNoDirective) DirectiveBlank();
    return true;
  }
  const bool first = line_start;
  line_start = false;
  if (directive != kNoDirective) {
    DirectiveCharacter(c);
  } else if (c == '#' && first) {
    directive = kDirectiveName;
    directive_name.Clear();
  }
  return true;
}

bool CompilerCommentReader::MayHoldHasInclude(const unsigned char* p,
                                              const unsigned char* stop) {
  constexpr std::ptrdiff_t kNear = 512;
  const unsigned char* end = stop - p > kNear ? p + kNear : stop;
  for (const unsigned char* q = p; q != end; ++q) {
    switch (*q) {
      case '\n':
      case '\r':
        return false;
      case 'h':
        // A word cut by the window's end is not missed: with no line end found, the loop runs out
        // and the answer is true.
        if (end - q >= 11 && std::memcmp(q, "has_include", 11) == 0) {
          return true;
        }
        break;
      default:
        break;
    }
  }
  return true;  // no line end near: read it byte by byte
}

void CompilerCommentReader::DirectiveBlank() {
  if (directive == kDirectiveName) {
    // Blanks between '#' and the name are passed over: in "#  if 0" only the blank after "if" ends
    // it.
    if (directive_name.Begun()) EndDirectiveName();
  } else if (ReadsCondition()) {
    SeeHasInclude(kBlankInCondition);
  }
}
