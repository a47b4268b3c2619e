#ifndef UNNEST_TESTS_SUPPORT_RANDOM_C_TEXT_H_
#define UNNEST_TESTS_SUPPORT_RANDOM_C_TEXT_H_

#include <random>
#include <string>

#include "reading/compiler_comment_reader.h"

// For tests: random texts built from the characters that matter to a C
// compiler's reading of comments.
inline std::string RandomCText(std::mt19937& random, SourceEncoding encoding) {
  static const char* const kAscii[] = {
      "/", "*", "/", "*", "\"", "'", "\\", "\n", "\r\n", "\r", "1", "0", "a",
      "e", "p", "x", "_", "$", ".", "+", "-", " ", ";", "/*", "*/", "//",
      "\\\n", "\\\r\n", "\\\r", "1'", "'0", "0e+", "0x1p-",
      // The banner style: runs of '/' and '*', "//" at line starts.
      "//****", "/***/", "**", "\r\n//", "\n//!", "\r\n//*"};
  static const char* const kUtf8Letters[] = {"\xc3\xa9", "\xe8\xa1\xa8"};
  // Pairs with a trail byte of 0x5C, and others; 0x92, a Windows code
  // page's apostrophe, which Shift_JIS pairs with the "s" after it.
  static const char* const kShiftJisLetters[] = {
      "\x95\x5c", "\x83\x5c", "\x94\x5c", "\x82\xa0", "\xb1", "\x92s"};
  std::uniform_int_distribution<int> length(0, 60);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    std::string piece;
    int pick = std::uniform_int_distribution<int>(0, 99)(random);
    if (pick < 8) {
      piece = encoding == SourceEncoding::kUtf8 ? kUtf8Letters[pick % 2]
                                                : kShiftJisLetters[pick % 6];
    } else {
      piece = kAscii[static_cast<std::size_t>(pick) %
                     (sizeof kAscii / sizeof kAscii[0])];
    }
    // What GCC reads otherwise: a backslash, blanks and a line end, and
    // adjacent digit separators, which it rejects.
    if (!text.empty() && text.back() == '\\' && piece[0] == ' ') continue;
    if (!text.empty() && text.back() == '\'' && piece[0] == '\'') continue;
    text += piece;
  }
  return text;
}

// For tests: random texts holding raw strings among code, comments and
// ordinary literals. Most raw strings are whole, with quotes, parentheses,
// backslashes, splices, line ends and comment delimiters inside; some have a
// wrong delimiter before the right one, a broken or too long delimiter, or
// no end; prefixes are each of GCC's, or follow a letter or a digit.
inline std::string RandomRawStringText(std::mt19937& random) {
  static const char* const kCode[] = {"/*", "*/", "/* a /* b */ */",
                                      "//", "\n", "\r\n",
                                      " ",  "x",  "1",
                                      "\"", "'",  "\\\n",
                                      "R",  "u8", ";",
                                      "(",  ")",  "*"};
  static const char* const kPrefixes[] = {"R",   "R",  "LR", "uR",   "UR",
                                          "u8R", "xR", "1R", "R\\\n"};
  static const char* const kDelimiters[] = {"",
                                            "",
                                            "x",
                                            "xy",
                                            "0123456789abcdef",
                                            "0123456789abcdefg",
                                            "a b",
                                            "\"",
                                            "a\\",
                                            "0123456789abcdef\""};
  static const char* const kBody[] = {"\"", ")",    "(",  "/*",   "*/", "//",
                                      "\\", "\\\n", "\n", "\r\n", "x",  " ",
                                      ")x", ")y\"", "'",  "R\"("};
  auto pick = [&](int count) {
    return static_cast<std::size_t>(
        std::uniform_int_distribution<int>(0, count - 1)(random));
  };
  std::string text;
  // What GCC reads otherwise, as in RandomCText: a backslash, blanks and a
  // line end, and adjacent digit separators.
  // And a literal's suffix: C++ takes an identifier right after a closing
  // quote for one, where C reads a new token (a raw string's prefix, too).
  auto add = [&](const std::string& piece) {
    if (!text.empty() && text.back() == '\\' && piece[0] == ' ') return;
    if (!text.empty() && text.back() == '\'' && piece[0] == '\'') return;
    const char first = piece[0];
    std::size_t last = text.size();  // before any splices at the end
    for (;;) {
      if (last >= 3 && text.compare(last - 3, 3, "\\\r\n") == 0) {
        last -= 3;
      } else if (last >= 2 && (text.compare(last - 2, 2, "\\\n") == 0 ||
                               text.compare(last - 2, 2, "\\\r") == 0)) {
        last -= 2;
      } else {
        break;
      }
    }
    if (last > 0 && (text[last - 1] == '"' || text[last - 1] == '\'') &&
        ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
         first == '_')) {
      text += ' ';
    }
    text += piece;
  };
  for (int n = std::uniform_int_distribution<int>(0, 24)(random); n > 0; --n) {
    if (std::uniform_int_distribution<int>(0, 9)(random) < 7) {
      add(kCode[pick(sizeof kCode / sizeof kCode[0])]);
      continue;
    }
    const std::string delimiter =
        kDelimiters[pick(sizeof kDelimiters / sizeof kDelimiters[0])];
    add(kPrefixes[pick(sizeof kPrefixes / sizeof kPrefixes[0])]);
    text += "\"" + delimiter + "(";
    for (int b = std::uniform_int_distribution<int>(0, 6)(random); b > 0; --b) {
      add(kBody[pick(sizeof kBody / sizeof kBody[0])]);
    }
    if (std::uniform_int_distribution<int>(0, 9)(random) < 8) {
      text += ")" + delimiter + "\"";
    }
  }
  return text;
}

// Up to max_pieces pieces, each picked at random from pieces.
template <std::size_t kCount>
std::string RandomPieces(std::mt19937& random,
                         const char* const (&pieces)[kCount], int max_pieces) {
  std::uniform_int_distribution<std::size_t> pick(0, kCount - 1);
  std::string text;
  for (int n = std::uniform_int_distribution<int>(0, max_pieces)(random); n > 0;
       --n) {
    text += pieces[pick(random)];
  }
  return text;
}

// The same, but in three texts of four the conditional pieces balance as pieces
// (a "#else", "#elif" or "#endif" with no "#if" piece open is left out, and
// each "#if" piece left open is closed at the end), so that texts whose
// conditionals a compiler finds balanced, comments aside, come up often.
template <std::size_t kCount>
std::string RandomPiecesInGroups(std::mt19937& random,
                                 const char* const (&pieces)[kCount],
                                 int max_pieces) {
  if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
    return RandomPieces(random, pieces, max_pieces);
  }
  auto starts = [](const char* piece, const char* with) {
    return std::string(piece).rfind(with, 0) == 0;
  };
  std::uniform_int_distribution<std::size_t> pick(0, kCount - 1);
  std::string text;
  int open = 0;
  for (int n = std::uniform_int_distribution<int>(0, max_pieces)(random); n > 0;
       --n) {
    const char* piece = pieces[pick(random)];
    if (starts(piece, "\n#if")) {
      ++open;
    } else if (starts(piece, "\n#e")) {  // else, elif, endif
      if (open == 0) continue;
      if (starts(piece, "\n#endif")) --open;
    }
    text += piece;
  }
  for (; open > 0; --open) text += "\n#endif\n";
  return text;
}

#endif  // UNNEST_TESTS_SUPPORT_RANDOM_C_TEXT_H_
