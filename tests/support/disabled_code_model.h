#ifndef UNNEST_TESTS_SUPPORT_DISABLED_CODE_MODEL_H_
#define UNNEST_TESTS_SUPPORT_DISABLED_CODE_MODEL_H_

// For tests: a comment's text read as the code it once was
// (DisabledCodeReading), in the plainest form, on the whole text at once:
// where a literal closes is looked up ahead on its line.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/reading_model.h"

namespace disabled_code_model {

// The '/' of the first "*/" in code, reading text from the byte at `from`;
// kToTheEnd where there is none. Where a rewrite pairs the comments (nested:
// each opener's '*' to its closer's '/'), each comment runs to its closer,
// and the reading ends at the '*' of one the rewrite does not pair. With
// line_start, the text read begins a line. Where at_line_start is given,
// each comment opened where only blanks and comments stood before it on a
// line that began in the reading goes in it, by its '*'.
using Pairs = std::map<std::uint64_t, std::uint64_t>;
inline std::uint64_t End(const std::string& text, SourceEncoding encoding,
                         std::uint64_t from, const Pairs& nested = Pairs(),
                         bool line_start_at_from = false,
                         std::vector<std::uint64_t>* at_line_start = nullptr) {
  using reading_model::kToTheEnd;
  std::vector<reading_model::Character> s =
      reading_model::Characters(text.substr(from), encoding);
  for (reading_model::Character& ch : s) ch.where += from;
  const std::size_t n = s.size();
  auto at = [&](std::size_t i) { return i < n ? s[i].c : -1; };
  auto line_end = [](int c) { return c == '\n' || c == '\r'; };
  auto blank = [](int c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
  };
  auto letter = [](int c) { return (c >= 'a' && c <= 'z') || c == '_'; };
  auto word_char = [](int c) {
    return c == reading_model::kWide || c == '$' || c == '_' ||
           (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
  };
  // Whether the character at i begins one: not a UTF-8 continuation byte.
  auto counts = [&](std::size_t i) {
    const unsigned char b = static_cast<unsigned char>(text[s[i].where]);
    return !(encoding == SourceEncoding::kUtf8 && b >= 0x80 && b <= 0xBF);
  };
  // The letters from k on.
  auto name_at = [&](std::size_t* k) {
    std::string name;
    while (*k < n && letter(s[*k].c)) name += static_cast<char>(s[(*k)++].c);
    return name;
  };
  auto is_any = [](const std::string& name,
                   std::initializer_list<const char*> words) {
    for (const char* w : words) {
      if (name == w) return true;
    }
    return false;
  };
  // The directives whose line's "*/" is two tokens.
  auto token_line = [&](const std::string& name) {
    return is_any(
        name, {"define", "undef", "pragma", "error", "warning", "ident", "sccs",
               "assert", "unassert", "include", "include_next", "import",
               "ifdef", "ifndef", "elifdef", "elifndef", "else", "endif"});
  };
  // Where the reading goes on after a group skipped for certain whose text
  // begins at j: the character after the name of the directive that ends
  // it (*ender), or n. A group after one compiled for certain runs to its
  // #endif.
  auto after_group = [&](std::size_t j, bool line_start, bool to_endif,
                         std::string* ender) {
    int depth = 0;
    while (j < n) {
      const int c = s[j].c;
      if (line_end(c)) {
        line_start = true;
        ++j;
      } else if (line_start && blank(c)) {
        ++j;
      } else if (line_start && c == '#') {
        std::size_t k = j + 1;
        while (k < n && blank(s[k].c)) ++k;
        const std::string name = name_at(&k);
        line_start = false;
        j = k;
        if (name.empty() || k == n) continue;
        *ender = name;
        if (is_any(name, {"if", "ifdef", "ifndef"})) {
          ++depth;
        } else if (name == "endif") {
          if (depth-- == 0) return k;
        } else if (depth == 0 && !to_endif &&
                   is_any(name, {"else", "elif", "elifdef", "elifndef"})) {
          return k;
        }
      } else {
        line_start = false;
        ++j;
      }
    }
    return n;
  };

  // only blanks since a line began after `from`
  bool line_start = line_start_at_from;
  bool define_line = false;
  bool condition_line = false;  // an #if or #elif line
  std::string word;             // the word characters just before, in code
  // The comment whose "/*" begins at i: the index of its closer's '*' (n
  // where it never closes), or kUnpaired where the rewrite pairs comments
  // but not this one: the reading ends at its '*'.
  const std::size_t kOpenComment = n + 2, kUnpaired = n + 3;
  auto closer_of = [&](std::size_t i) {
    std::size_t j = i + 2;
    const auto pair = nested.find(s[i + 1].where);
    if (pair != nested.end()) {
      while (j < n && s[j].where != pair->second) ++j;
      return j - 1;
    }
    if (!nested.empty()) return kUnpaired;
    while (j + 1 < n && !(s[j].c == '*' && s[j + 1].c == '/')) ++j;
    return j + 1 >= n ? n : j;
  };
  std::uint64_t unpaired_star = 0;  // where past_blanks met kUnpaired
  // Past blanks and comments from k, which a directive's line reads as
  // blanks; kOpenComment where such a comment never closes.
  auto past_blanks = [&](std::size_t k) {
    for (;;) {
      while (k < n && blank(s[k].c)) ++k;
      if (at(k) != '/' || at(k + 1) != '*') return k;
      const std::size_t j = closer_of(k);
      if (j == kUnpaired) {
        unpaired_star = s[k + 1].where;
        return kUnpaired;
      }
      if (j + 1 >= n) return kOpenComment;
      k = j + 2;
    }
  };
  // An "#if" or "#elif" condition from k on: the digit 0 or 1 where it
  // stands alone up to the line end or a "//" comment (then *group is
  // where the next line, or that comment, begins), else 0; *after is where
  // the condition's reading goes on as code.
  auto condition = [&](std::size_t k, std::size_t* group, bool* group_line,
                       std::size_t* after) -> int {
    k = past_blanks(k);
    *after = k;
    word.clear();
    if (k >= n || (at(k) != '0' && at(k) != '1')) return 0;
    const int digit = at(k);
    const std::size_t e = past_blanks(k + 1);
    *after = e;
    if (e == kOpenComment || e == kUnpaired) return 0;
    if (e == k + 1) word = std::string(1, static_cast<char>(digit));
    if (e < n && line_end(s[e].c)) {
      *group_line = true;
      *group = e + 1;
      return digit;
    }
    if (at(e) == '/' && at(e + 1) == '/') {
      *group_line = false;
      *group = e + 2;
      return digit;
    }
    return 0;
  };

  // The conditionals opened since `from`: whether each met a group
  // compiled for certain.
  std::vector<bool> certain;
  // The directive whose name ends at k: where the reading goes on.
  auto directive = [&](std::string name, std::size_t k) {
    for (;;) {
      if (k >= n) return n;
      std::size_t group = n;
      bool group_line = false;
      bool to_endif = false;
      if (is_any(name, {"else", "elif", "elifdef", "elifndef"}) &&
          !certain.empty() && certain.back()) {
        group = k;
        to_endif = true;
      } else {
        if (is_any(name, {"if", "ifdef", "ifndef"})) certain.push_back(false);
        if (name == "endif" && !certain.empty()) certain.pop_back();
        define_line = token_line(name);
        condition_line = is_any(name, {"if", "elif"});
        if (!is_any(name, {"if", "elif"}) ||
            !(blank(s[k].c) || (at(k) == '/' && at(k + 1) == '*'))) {
          return k;
        }
        std::size_t after = k;
        const int digit = condition(k, &group, &group_line, &after);
        if (after == kOpenComment || after == kUnpaired) return after;
        if (digit == '1' && !certain.empty()) certain.back() = true;
        if (digit == '1') return group - (group_line ? 1 : 2);
        if (digit != '0') return after;
      }
      std::string ender;
      k = after_group(group, group_line, to_endif, &ender);
      if (k >= n) return n;
      name = ender;
      word.clear();
    }
  };

  std::size_t i = 0;
  while (i < n) {
    const int c = s[i].c;
    if (line_end(c)) {
      line_start = true;
      define_line = false;
      condition_line = false;
      word.clear();
      ++i;
      continue;
    }
    if (line_start && blank(c)) {
      word.clear();
      ++i;
      continue;
    }
    if (line_start && c == '#') {
      std::size_t k = past_blanks(i + 1);
      if (k == kOpenComment) return kToTheEnd;
      if (k == kUnpaired) return unpaired_star;
      const std::string name = name_at(&k);
      word = name;
      line_start = false;
      i = directive(name, k);
      if (i == kOpenComment) return kToTheEnd;
      if (i == kUnpaired) return unpaired_star;
      continue;
    }
    const bool was_line_start = line_start;
    line_start = false;
    if (c == '/' && at(i + 1) == '*') {
      if (was_line_start && at_line_start != nullptr) {
        at_line_start->push_back(s[i + 1].where);
      }
      const std::size_t j = closer_of(i);
      if (j == kUnpaired) return s[i + 1].where;
      if (j + 1 >= n) return kToTheEnd;
      // A blank; one over lines begins a line after it, but on a line that
      // goes on through it.
      bool lines = false;
      for (std::size_t k = i; k < j; ++k) lines = lines || line_end(s[k].c);
      line_start = was_line_start || (lines && !define_line && !condition_line);
      i = j + 2;
      word.clear();
      continue;
    }
    if (c == '/' && at(i + 1) == '/') {
      while (i < n && !line_end(s[i].c)) ++i;
      continue;
    }
    if (c == '*' && at(i + 1) == '/' && at(i + 2) != '*' && at(i + 2) != '/' &&
        !define_line) {
      return s[i + 1].where;
    }
    if (c == '"' && (word == "R" || word == "LR" || word == "uR" ||
                     word == "UR" || word == "u8R")) {
      // On the bytes as they stand.
      static const std::string kDelimiterChars =
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
          "_{}[]#<>%:;.?*+-/^&|~!=,\"'";
      const std::size_t open = s[i].where + 1;
      std::size_t paren = open;
      while (paren < text.size() && paren - open < 16 &&
             kDelimiterChars.find(text[paren]) != std::string::npos) {
        ++paren;
      }
      std::size_t end = std::string::npos;
      if (paren < text.size() && text[paren] == '(') {
        const std::string closer = ")" + text.substr(open, paren - open) + "\"";
        const std::size_t found = text.find(closer, paren + 1);
        if (found != std::string::npos) end = found + closer.size() - 1;
      } else if (paren < text.size()) {
        end = text.find('"', paren + 1);
      }
      if (end == std::string::npos) return kToTheEnd;
      while (i < n && s[i].where <= end) ++i;
      word.clear();
      continue;
    }
    if (c == '"' || c == '\'') {
      // A literal only where it closes on its line; a constant of at most
      // four characters.
      std::size_t j = i + 1;
      int characters = 0;
      bool closes = false;
      for (;;) {
        if (j >= n || line_end(s[j].c)) break;
        if (s[j].c == c) {
          closes = true;
          break;
        }
        if (c == '\'' && counts(j) && ++characters > 4) break;
        if (s[j].c == '\\') {
          ++j;
          if (j >= n || line_end(s[j].c)) break;
          if (c == '\'' && counts(j) && ++characters > 4) break;
        }
        ++j;
      }
      i = closes ? j + 1 : i + 1;
      word.clear();
      continue;
    }
    if (word_char(c)) {
      word += static_cast<char>(c == reading_model::kWide ? '?' : c);
    } else {
      word.clear();
    }
    ++i;
    // On a condition, "__has_include (" or "__has_include_next (" and a
    // '<': a header name up to the next '>' or the line end.
    if (condition_line && !word_char(at(i)) &&
        (word == "__has_include" || word == "__has_include_next")) {
      const std::size_t paren = past_blanks(i);
      if (paren >= n || s[paren].c != '(') continue;
      std::size_t e = past_blanks(paren + 1);
      if (e >= n || s[e].c != '<') continue;
      while (e < n && !line_end(s[e].c) && s[e].c != '>') ++e;
      i = e < n && s[e].c == '>' ? e + 1 : e;
      word.clear();
    }
  }
  return kToTheEnd;
}

}  // namespace disabled_code_model

#endif  // UNNEST_TESTS_SUPPORT_DISABLED_CODE_MODEL_H_
