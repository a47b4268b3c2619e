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

namespace directive_names {

// Up to 8 bytes of a name as one integer, its first byte the lowest: how
// a name is compared, in one step for each name of its size.
constexpr std::uint64_t Key(const char* name, std::size_t size) {
  std::uint64_t key = 0;
  for (std::size_t i = size; i-- > 0;) {
    key = key << 8 | static_cast<unsigned char>(name[i]);
  }
  return key;
}
template <std::size_t kN>
constexpr std::uint64_t Key(const char (&word)[kN]) {
  return Key(word, kN - 1);
}

inline std::uint64_t Load4(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap32(word);
#endif
  return word;
}

// The key of [name, name + size), 4 <= size <= 8, from two loads of four
// bytes that overlap where size < 8: a byte in both stands at the same
// place in each, so the OR keeps it.
inline std::uint64_t KeyOf(const char* name, std::size_t size) {
  return Load4(name) | Load4(name + size - 4) << (8 * (size - 4));
}

}  // namespace directive_names

// The directive whose name is [name, name + size): its bytes read once into
// an integer, which a switch on the size compares with the names of that
// size.
inline DirectiveName DirectiveNameOf(const char* name, std::size_t size) {
  using directive_names::Key;
  using directive_names::KeyOf;
  if (size == 2) {
    return Key(name, 2) == Key("if") ? DirectiveName::kIf
                                     : DirectiveName::kOther;
  }
  if (size == 12) {
    return KeyOf(name, 8) == Key("include_") &&
                   KeyOf(name + 4, 8) == Key("ude_next")
               ? DirectiveName::kInclude
               : DirectiveName::kOther;
  }
  if (size < 4 || size > 8) return DirectiveName::kOther;
  const std::uint64_t key = KeyOf(name, size);
  switch (size) {
    case 4:
      switch (key) {
        case Key("elif"):
          return DirectiveName::kElif;
        case Key("else"):
          return DirectiveName::kElse;
        case Key("sccs"):
          return DirectiveName::kTokens;
      }
      break;
    case 5:
      switch (key) {
        case Key("ifdef"):
          return DirectiveName::kIfdef;
        case Key("endif"):
          return DirectiveName::kEndif;
        case Key("undef"):
        case Key("error"):
        case Key("ident"):
          return DirectiveName::kTokens;
      }
      break;
    case 6:
      switch (key) {
        case Key("define"):
        case Key("pragma"):
        case Key("assert"):
          return DirectiveName::kTokens;
        case Key("ifndef"):
          return DirectiveName::kIfdef;
        case Key("import"):
          return DirectiveName::kInclude;
      }
      break;
    case 7:
      switch (key) {
        case Key("include"):
          return DirectiveName::kInclude;
        case Key("warning"):
          return DirectiveName::kTokens;
        case Key("elifdef"):
          return DirectiveName::kElifdef;
      }
      break;
    case 8:
      switch (key) {
        case Key("unassert"):
          return DirectiveName::kTokens;
        case Key("elifndef"):
          return DirectiveName::kElifdef;
      }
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
