#ifndef UNNEST_TESTS_SUPPORT_READING_MODEL_H_
#define UNNEST_TESTS_SUPPORT_READING_MODEL_H_

// For tests: a C compiler's readings of a whole text held in memory, in the
// plainest form, to hold the chunked readings against, and the checks and
// the tool's decision in their plain forms (check_model.h,
// decision_model.h) with them. The text is first turned into characters
// (Shift_JIS pairs joined, splices removed), then lexed token by token; a
// raw string is found on the bytes as they stand, and inside a nesting
// comment the characters go through the filter itself.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "filter/comment_nesting_filter.h"
#include "reading/compiler_comment_reader.h"
#include "reading/source_characters.h"
#include "reading/utf8_validator.h"

namespace reading_model {

constexpr std::uint64_t kToTheEnd = ~std::uint64_t{0};

struct Comment {
  std::uint64_t open;   // the opening '/'
  std::uint64_t close;  // the closing '/', or kToTheEnd
  bool changed;
};

inline SourceEncoding EncodingOf(const std::string& text) {
  Utf8Validator validator;
  validator.Feed(text.data(), text.data() + text.size());
  return validator.Valid() ? SourceEncoding::kUtf8 : SourceEncoding::kShiftJis;
}

constexpr int kWide = 256;  // any character from 0x80 up

struct Character {
  int c;                // an ASCII byte, or kWide
  std::uint64_t where;  // the offset of its first byte
};

inline std::vector<Character> Characters(const std::string& text,
                                         SourceEncoding encoding) {
  std::vector<Character> joined;
  // A UTF-8 byte-order mark at the start is nothing.
  const std::size_t first =
      text.compare(0, 3, reinterpret_cast<const char*>(kUtf8Bom), 3) == 0 ? 3
                                                                          : 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      joined.push_back({b, i});
      continue;
    }
    joined.push_back({kWide, i});
    if (encoding == SourceEncoding::kShiftJis && IsShiftJisLead(b) &&
        i + 1 < text.size() &&
        IsShiftJisTrail(static_cast<unsigned char>(text[i + 1]))) {
      ++i;
    }
  }
  std::vector<Character> out;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (joined[i].c == '\\' && i + 1 < joined.size()) {
      if (joined[i + 1].c == '\n') {
        ++i;
        continue;
      }
      if (joined[i + 1].c == '\r') {
        ++i;
        if (i + 1 < joined.size() && joined[i + 1].c == '\n') ++i;
        continue;
      }
    }
    out.push_back(joined[i]);
  }
  return out;
}

// A string literal, character constant or raw string: the bytes from its
// opening quote to end, which is its closing quote, or where it is cut off
// (the line end, the end of the text), or for a raw string whose delimiter
// broke the next '"' (or the end of the text).
struct Literal {
  std::uint64_t quote;
  std::uint64_t end;
  bool cut_off;
  // It begins in a group that the compiler skips for certain.
  bool skipped = false;
  bool raw = false;
  bool broken = false;  // a raw string whose delimiter broke
  // Cut off where GCC only warns: on a line of the directives whose quotes
  // it only warns of, or in a group it skips for certain.
  bool warned = false;

  bool Holds(std::uint64_t offset) const {
    return quote < offset && offset < end;
  }
};

struct Reading {
  std::vector<Comment> comments;  // block comments, in order
  // The opening '/' of each block comment that only blanks and comments
  // stand before on its line.
  std::vector<std::uint64_t> comments_at_line_start;
  // The '#' of each directive, and each line end in code.
  std::vector<std::uint64_t> directive_hashes;
  std::vector<std::uint64_t> code_line_ends;
  std::vector<std::uint64_t> replaced;  // nesting only: bytes to a space
  bool star_slash_in_code = false;
  // A literal cut off that GCC rejects (not one it only warns of), or a
  // header name cut off.
  bool literal_cut_off = false;
  bool comment_open_at_end = false;
  // An #elif, #else or #endif without its #if, or an #if open at the end.
  bool conditionals_unbalanced = false;
  // Nesting only: the '/' of the innermost opener open at the end.
  std::uint64_t innermost_open = 0;

  // The '/' of each "*/" in code whose '/' begins no comment.
  std::vector<std::uint64_t> stray_closers;
  std::vector<Literal> literals;
  // First closer only: each "//" comment, from its first '/' to its line
  // end (or the end of the text).
  std::vector<Comment> line_comments;
  // Each header name, from its '<' to its '>' (or where the line ends).
  std::vector<Literal> header_names;
  // Where each literal is cut off: the line end, the byte that breaks a raw
  // string's delimiter, the end of the text.
  std::vector<std::uint64_t> cut_offs;
  // First closer only: each backslash that only blanks part from a line
  // end, in code, a literal or a line comment, or in a block comment right
  // after a '*' of it.
  std::vector<std::uint64_t> blank_splices;

  bool Broken() const {
    return star_slash_in_code || literal_cut_off || comment_open_at_end ||
           conditionals_unbalanced;
  }
};

// A raw string whose opening quote is the character at quote: found on
// the bytes of the text as they stand. Returns the index of the first
// character after it; a delimiter that breaks or a text that ends first is
// a literal cut off.
inline std::size_t RawStringEnd(const std::string& text,
                                const std::vector<Character>& s,
                                std::size_t quote, Reading* r) {
  static const std::string kDelimiterChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
      "_{}[]#<>%:;.?*+-/^&|~!=,\"'";
  const std::size_t open = s[quote].where + 1;
  std::size_t end = std::string::npos;  // the closing quote's byte
  bool broke = false;
  std::size_t paren = open;
  while (paren < text.size() && paren - open < 16 &&
         kDelimiterChars.find(text[paren]) != std::string::npos) {
    ++paren;
  }
  if (paren < text.size() && text[paren] == '(') {
    const std::string closer = ")" + text.substr(open, paren - open) + "\"";
    const std::size_t found = text.find(closer, paren + 1);
    if (found != std::string::npos) end = found + closer.size() - 1;
  } else if (paren < text.size()) {
    broke = true;  // the delimiter broke at paren
    r->literal_cut_off = true;
    r->cut_offs.push_back(paren);
    end = text.find('"', paren + 1);
  }
  if (end == std::string::npos) {
    r->literal_cut_off = true;
    r->cut_offs.push_back(text.size());
    r->literals.push_back({open - 1, text.size(), true, false, true, broke});
    return s.size();
  }
  r->literals.push_back({open - 1, end, broke, false, true, broke});
  std::size_t next = quote;
  while (next < s.size() && s[next].where <= end) ++next;
  return next;
}

inline Reading Read(const std::string& text, SourceEncoding encoding,
                    bool nesting) {
  const std::vector<Character> s = Characters(text, encoding);
  const std::size_t n = s.size();
  auto at = [&](std::size_t i) { return i < n ? s[i].c : -1; };
  auto line_end = [](int c) { return c == '\n' || c == '\r'; };
  auto ascii_word = [](int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z') || c == '_';
  };
  auto word = [&](int c) { return c == kWide || c == '$' || ascii_word(c); };
  auto digit = [](int c) { return c >= '0' && c <= '9'; };

  // Whether the identifier just before the character at i, whole, is a
  // raw string's prefix.
  std::size_t identifier_start = n, identifier_end = n;
  auto raw_prefix_before = [&](std::size_t i) {
    if (identifier_end != i) return false;
    std::string name;
    for (std::size_t k = identifier_start; k < identifier_end; ++k) {
      name += static_cast<char>(s[k].c == kWide ? '?' : s[k].c);
    }
    return name == "R" || name == "LR" || name == "uR" || name == "UR" ||
           name == "u8R";
  };

  // Whether the character at k is a backslash that only blanks (spaces,
  // tabs, form feeds, vertical tabs, NUL bytes), at least one, part from a
  // line end, in the bytes as they stand.
  auto blank_splice = [&](std::size_t k) {
    if (s[k].c != '\\') return false;
    std::size_t b = s[k].where + 1;
    static const std::string kBlanks(" \t\f\v\0", 5);
    while (b < text.size() && kBlanks.find(text[b]) != std::string::npos) ++b;
    return b != s[k].where + 1 && b < text.size() &&
           (text[b] == '\n' || text[b] == '\r');
  };

  Reading r;
  // Directives. A '#' that is a line's first token begins one: its name
  // and what it asks for are looked up ahead, the rest of the line is read
  // as ever. Comments are blanks; the line ends at a line end in code.
  auto blank = [](int c) { return IsBlank(c); };
  // The index after the block comment whose opener is at k, or n.
  auto comment_end = [&](std::size_t k) {
    if (nesting) {
      CommentNestingFilter filter("/*", "*/");
      for (std::size_t e = k; e < n; ++e) {
        filter.Translate(s[e].c == kWide ? 'W' : static_cast<char>(s[e].c));
        if (e > k + 1 && filter.Depth() == 0) return e + 1;
      }
      return n;
    }
    for (std::size_t e = k + 2; e + 1 < n; ++e) {
      if (s[e].c == '*' && s[e + 1].c == '/') return e + 2;
    }
    return n;
  };
  auto past_blanks = [&](std::size_t k) {
    for (;;) {
      while (k < n && blank(s[k].c)) ++k;
      if (at(k) != '/' || at(k + 1) != '*') return k;
      k = comment_end(k);
    }
  };
  bool line_start = true;       // only blanks and comments so far on the line
  bool token_line = false;      // "*/" is a '*' and a '/' up to the line end
  bool quote_warns = false;     // a quote cut off on the line only warns
  bool condition_line = false;  // an #if or #elif line whose condition counts
  std::size_t header = n, header_end = n;  // a header name, <...>
  // The conditionals open, innermost last: 0 for "#if 0", 1 for "#if 1",
  // 2 for any other; whether an #elif or #else of it has come; whether the
  // group now read is an "#elif 0" or "#elif 1" one; whether one compiled
  // for certain came before it. Past 64 levels an "#if 1" or "#elif 1" is
  // not told, and an #elif or #else there (outside skipped groups) cannot
  // be followed: taken as conditionals out of balance.
  struct Group {
    int condition;
    bool later;
    bool elif_zero;
    bool elif_one;
    bool past_certain;
  };
  std::vector<Group> groups;
  int if_line = -1;    // on an "#if" line: the condition that opens its group
  int elif_line = -1;  // on an "#elif" line: its condition, the same way
  auto skipped = [&] {
    for (const Group& g : groups) {
      if ((g.condition == 0 && !g.later) || g.past_certain || g.elif_zero) {
        return true;
      }
    }
    return false;
  };
  auto open_group = [&](int condition) {
    groups.push_back({condition == 1 && groups.size() >= 64 ? 2 : condition,
                      false, false, false, false});
  };
  auto directive = [&](std::size_t hash) {
    std::size_t k = past_blanks(hash + 1);
    std::string name;
    for (; k < n && word(s[k].c); ++k) {
      name += static_cast<char>(s[k].c == kWide ? '?' : s[k].c);
    }
    for (const char* tokens :
         {"define", "undef", "pragma", "error", "warning", "ident", "sccs",
          "assert", "unassert", "ifdef", "ifndef", "elifdef", "elifndef",
          "else", "endif"}) {
      token_line = token_line || name == tokens;
      quote_warns = quote_warns || name == tokens;
    }
    for (const char* tokens : {"include", "include_next", "import"}) {
      token_line = token_line || name == tokens;
    }
    if (name == "ifdef" || name == "ifndef") open_group(2);
    if ((name == "elif" || name == "elifdef" || name == "elifndef" ||
         name == "else" || name == "endif") &&
        groups.empty()) {
      r.conditionals_unbalanced = true;
    }
    if ((name == "elif" || name == "elifdef" || name == "elifndef" ||
         name == "else") &&
        !groups.empty()) {
      if (groups.size() > 64 && !skipped()) r.conditionals_unbalanced = true;
      Group& g = groups.back();
      if ((g.condition == 1 && !g.later) || g.elif_one) g.past_certain = true;
      g.later = true;
      g.elif_zero = false;
      g.elif_one = false;
    }
    if (name == "endif" && !groups.empty()) groups.pop_back();
    if (name == "include" || name == "include_next" || name == "import") {
      k = past_blanks(k);
      if (at(k) == '<') {
        header = k;
        header_end = k + 1;
        while (header_end < n && !line_end(s[header_end].c) &&
               s[header_end].c != '>') {
          ++header_end;
        }
        const std::uint64_t end =
            header_end < n ? s[header_end].where : text.size();
        r.header_names.push_back({s[k].where, end, at(header_end) != '>'});
        if (at(header_end) == '>') {
          ++header_end;
        } else if (!skipped()) {
          r.literal_cut_off = true;  // GCC rejects it
        }
      }
    }
    condition_line = (name == "if" || name == "elif") && !skipped();
    if (name == "if" || name == "elif") {
      k = past_blanks(k);
      int condition = 2;
      if (at(k) == '0' || at(k) == '1') {
        const int digit = at(k) - '0';
        k = past_blanks(k + 1);
        if (k == n || line_end(s[k].c) || (at(k) == '/' && at(k + 1) == '/')) {
          condition = digit;
        }
      }
      (name == "if" ? if_line : elif_line) = condition;
    }
  };

  std::size_t i = 0;
  while (i < n) {
    const int c = s[i].c;
    if (i == header) {  // nothing in it counts, but for a splice's blanks
      for (; i < header_end; ++i) {
        if (blank_splice(i)) r.blank_splices.push_back(s[i].where);
      }
      line_start = false;
      continue;
    }
    const bool comment = c == '/' && (at(i + 1) == '/' || at(i + 1) == '*');
    if (!comment && !blank(c) && !line_end(c)) {
      const bool first = line_start;
      line_start = false;
      if (c == '#' && first) {
        r.directive_hashes.push_back(s[i].where);
        directive(i);
      }
    }
    if (c == '/' && at(i + 1) == '/') {
      Comment line = {s[i].where, kToTheEnd, false};
      for (; i < n && !line_end(s[i].c); ++i) {
        if (blank_splice(i)) r.blank_splices.push_back(s[i].where);
      }
      if (i < n) line.close = s[i].where;
      r.line_comments.push_back(line);
    } else if (c == '/' && at(i + 1) == '*') {
      if (line_start) r.comments_at_line_start.push_back(s[i].where);
      Comment comment = {s[i].where, kToTheEnd, false};
      std::vector<std::uint64_t> open_stack = {s[i].where};
      i += 2;
      if (nesting) {
        CommentNestingFilter filter("/*", "*/");
        filter.Translate('/');
        filter.Translate('*');
        for (; i < n; ++i) {
          const char fed = s[i].c == kWide ? 'W' : static_cast<char>(s[i].c);
          const std::uint64_t depth = filter.Depth();
          if (filter.Translate(fed) != fed) {
            r.replaced.push_back(s[i].where);
            comment.changed = true;
          }
          if (filter.Depth() > depth) open_stack.push_back(s[i - 1].where);
          if (filter.Depth() < depth) open_stack.pop_back();
          if (filter.Depth() == 0) {
            comment.close = s[i].where;
            ++i;
            break;
          }
        }
      } else {
        // A blank splice right after a '*' of the comment would make a
        // closer for GCC.
        const std::size_t body = i;
        for (; i < n; ++i) {
          if (i > body && s[i - 1].c == '*' && blank_splice(i)) {
            r.blank_splices.push_back(s[i].where);
          }
          if (s[i].c == '*' && at(i + 1) == '/') {
            comment.close = s[i + 1].where;
            i += 2;
            break;
          }
        }
      }
      if (comment.close == kToTheEnd) {
        r.comment_open_at_end = true;
        r.innermost_open = open_stack.back();
      }
      r.comments.push_back(comment);
    } else if (c == '"' && raw_prefix_before(i)) {
      i = RawStringEnd(text, s, i, &r);  // on the bytes as they stand
      r.literals.back().skipped = skipped();
    } else if (c == '"' || c == '\'') {
      Literal literal = {s[i].where, text.size(), true, skipped()};
      literal.warned = quote_warns || literal.skipped;
      ++i;
      for (;;) {
        if (i == n || line_end(s[i].c)) {
          if (!literal.warned) r.literal_cut_off = true;
          if (i < n) literal.end = s[i].where;
          r.cut_offs.push_back(literal.end);
          break;
        }
        if (s[i].c == c) {
          literal.end = s[i].where;
          literal.cut_off = false;
          ++i;
          break;
        }
        // Any backslash, the escaped one too: splices come before escapes.
        if (blank_splice(i)) r.blank_splices.push_back(s[i].where);
        if (s[i].c == '\\' && i + 1 < n && !line_end(s[i + 1].c)) {
          ++i;
          if (blank_splice(i)) r.blank_splices.push_back(s[i].where);
        }
        ++i;
      }
      r.literals.push_back(literal);
    } else if (digit(c) || (c == '.' && digit(at(i + 1)))) {
      i += c == '.' ? 2 : 1;  // a pp-number, whole
      for (;;) {
        const int d = at(i);
        const int before = s[i - 1].c;
        if (word(d) || d == '.') {
          ++i;
        } else if (d == '\'' && ascii_word(at(i + 1))) {
          i += 2;
        } else if ((d == '+' || d == '-') && (before == 'e' || before == 'E' ||
                                              before == 'p' || before == 'P')) {
          ++i;
        } else {
          break;
        }
      }
    } else if (word(c)) {
      identifier_start = i;
      std::string name;
      while (i < n && word(s[i].c)) {  // an identifier, whole
        name += static_cast<char>(s[i].c == kWide ? '?' : s[i].c);
        ++i;
      }
      identifier_end = i;
      if (condition_line &&
          (name == "__has_include" || name == "__has_include_next")) {
        std::size_t k = past_blanks(i);
        if (at(k) == '(') k = past_blanks(k + 1);
        if (at(past_blanks(i)) == '(' && at(k) == '<') {
          std::size_t e = k + 1;
          while (e < n && !line_end(s[e].c) && s[e].c != '>') ++e;
          header = k;
          header_end = e;
          const std::uint64_t end = e < n ? s[e].where : text.size();
          r.header_names.push_back({s[k].where, end, at(e) != '>'});
          if (at(e) == '>') {
            ++header_end;
          } else {
            r.literal_cut_off = true;  // GCC rejects it
          }
        }
      }
    } else {
      // A '*' before a comment is a '*': only a '/' that begins no comment
      // makes a closer of it.
      if (line_end(c)) {
        r.code_line_ends.push_back(s[i].where);
        if (if_line >= 0) open_group(if_line);
        if (elif_line == 0 && !groups.empty()) groups.back().elif_zero = true;
        if (elif_line == 1 && !groups.empty() && groups.size() <= 64) {
          groups.back().elif_one = true;
        }
        if_line = -1;
        elif_line = -1;
        token_line = false;
        quote_warns = false;
        condition_line = false;
        line_start = true;
      }
      if (c == '*' && at(i + 1) == '/' && at(i + 2) != '*' &&
          at(i + 2) != '/' && !token_line && !skipped()) {
        r.star_slash_in_code = true;
        r.stray_closers.push_back(s[i + 1].where);
      }
      if (blank_splice(i)) r.blank_splices.push_back(s[i].where);
      ++i;
    }
  }
  if (!groups.empty() || if_line >= 0) r.conditionals_unbalanced = true;
  return r;
}

// The text with the nesting reading's replacements made.
inline std::string NestingRewrite(const std::string& text,
                                  const Reading& nesting) {
  std::string out = text;
  for (std::uint64_t at : nesting.replaced) out[at] = ' ';
  return out;
}

inline std::uint64_t LineOf(const std::string& text, std::uint64_t offset) {
  std::uint64_t line = 1;
  for (std::uint64_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++line;
    if (text[i] == '\r') ++line;
  }
  return line;
}

}  // namespace reading_model

#endif  // UNNEST_TESTS_SUPPORT_READING_MODEL_H_
