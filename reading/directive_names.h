#ifndef UNNEST_READING_DIRECTIVE_NAMES_H_
#define UNNEST_READING_DIRECTIVE_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// What the name of a directive asks of the rest of its line and of the
// conditional groups, as GCC reads it: one list for every reading that
// follows directives.
enum class DirectiveName : std::uint8_t {
  kOther,    // none of those below: its line is read as code
  kTokens,   // define, undef, pragma, error, warning, ident, sccs, assert,
             // unassert: the line's words are tokens
  kInclude,  // include, include_next, import: a header name may follow
  kIf,       // its condition is code
  kIfdef,    // ifdef, ifndef: opens a group whose condition is not known
  kElif,     // its condition is code, unless the group is skipped
  kElifdef,  // elifdef, elifndef
  kElse,
  kEndif,
};

// The longest name that DirectiveNameOf tells: "include_next".
constexpr int kLongestDirectiveName = 12;

// Whether a "*/" in code on a line of this directive is a '*' and a '/':
// GCC takes the words of these lines as tokens, or warns only of extra
// tokens after what it needs.
inline bool StarSlashIsTokensOn(DirectiveName name) {
  return name != DirectiveName::kOther && name != DirectiveName::kIf &&
         name != DirectiveName::kElif;
}

// The directive whose name is [name, name + size); few names to compare
// for any one size, each in one go.
inline DirectiveName DirectiveNameOf(const char* name, std::size_t size) {
  auto is = [&](const char* word) {
    return std::memcmp(name, word, size) == 0;
  };
  switch (size) {
    case 2:
      if (is("if")) return DirectiveName::kIf;
      break;
    case 4:
      if (is("elif")) return DirectiveName::kElif;
      if (is("else")) return DirectiveName::kElse;
      if (is("sccs")) return DirectiveName::kTokens;
      break;
    case 5:
      if (is("ifdef")) return DirectiveName::kIfdef;
      if (is("endif")) return DirectiveName::kEndif;
      if (is("undef") || is("error") || is("ident")) {
        return DirectiveName::kTokens;
      }
      break;
    case 6:
      if (is("define") || is("pragma") || is("assert")) {
        return DirectiveName::kTokens;
      }
      if (is("ifndef")) return DirectiveName::kIfdef;
      if (is("import")) return DirectiveName::kInclude;
      break;
    case 7:
      if (is("include")) return DirectiveName::kInclude;
      if (is("warning")) return DirectiveName::kTokens;
      if (is("elifdef")) return DirectiveName::kElifdef;
      break;
    case 8:
      if (is("unassert")) return DirectiveName::kTokens;
      if (is("elifndef")) return DirectiveName::kElifdef;
      break;
    case 12:
      if (is("include_next")) return DirectiveName::kInclude;
      break;
    default:
      break;
  }
  return DirectiveName::kOther;
}

// A directive's name as it is spelled after the '#' (and blanks and
// comments), one identifier character at a time: what DirectiveNameOf
// makes of it once a character that continues no identifier ends it.
class DirectiveSpelling {
 public:
  void Clear() { size = 0; }
  // An ASCII letter, digit or '_' of the name; anything else that continues
  // an identifier ('$', a character from 0x80 up: pass 0) spells none of
  // ours.
  void Add(char c) {
    if (c != 0 && size < kLongestDirectiveName) {
      name[size++] = c;
    } else {
      size = kLongestDirectiveName + 1;
    }
  }
  // The name whole: at most kLongestDirectiveName such characters.
  void Take(const unsigned char* word, std::size_t n) {
    std::memcpy(name, word, n);
    size = static_cast<std::uint8_t>(n);
  }
  bool Begun() const { return size != 0; }
  DirectiveName Name() const {
    return size > kLongestDirectiveName ? DirectiveName::kOther
                                        : DirectiveNameOf(name, size);
  }
  bool operator==(const DirectiveSpelling& other) const {
    return size == other.size && (size > kLongestDirectiveName ||
                                  std::memcmp(name, other.name, size) == 0);
  }

 private:
  std::uint8_t size = 0;  // kLongestDirectiveName + 1: none of ours
  char name[kLongestDirectiveName] = {};
};

// Whether GCC only warns of a quote that its line end cuts off on a line of
// this directive: it takes the words of these lines as tokens, or warns
// only of extra tokens after what it needs, and the file compiles.
inline bool CutOffQuoteWarnsOn(DirectiveName name) {
  return name == DirectiveName::kTokens || name == DirectiveName::kIfdef ||
         name == DirectiveName::kElifdef || name == DirectiveName::kElse ||
         name == DirectiveName::kEndif;
}

#endif  // UNNEST_READING_DIRECTIVE_NAMES_H_
