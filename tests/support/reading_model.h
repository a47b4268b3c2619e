#ifndef UNNEST_TESTS_SUPPORT_READING_MODEL_H_
#define UNNEST_TESTS_SUPPORT_READING_MODEL_H_

// For tests: a C compiler's readings of a whole text held in memory, in the
// plainest form, to hold the chunked readings and the tool's decision
// against. The text is first turned into characters (Shift_JIS pairs
// joined, splices removed), then lexed token by token; a raw string is
// found on the bytes as they stand, and inside a nesting comment the
// characters go through the filter itself.

#include <cstdint>
#include <string>
#include <vector>

#include "filter/comment_nesting_filter.h"
#include "reading/compiler_comment_reader.h"
#include "reading/utf16_units.h"
#include "tests/support/rewrite_check_model.h"

namespace reading_model {

using rewrite_check_model::Comment;
using rewrite_check_model::kToTheEnd;

constexpr int kWide = 256;  // any character from 0x80 up

struct Character {
  int c;                // an ASCII byte, or kWide
  std::uint64_t where;  // the offset of its first byte
};

inline std::vector<Character> Characters(const std::string& text,
                                         SourceEncoding encoding) {
  auto lead = [](unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  };
  auto trail = [](unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
  };
  std::vector<Character> joined;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      joined.push_back({b, i});
      continue;
    }
    joined.push_back({kWide, i});
    if (encoding == SourceEncoding::kShiftJis && lead(b) &&
        i + 1 < text.size() && trail(static_cast<unsigned char>(text[i + 1]))) {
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

struct Reading {
  std::vector<Comment> comments;        // block comments, in order
  std::vector<std::uint64_t> replaced;  // nesting only: bytes to a space
  bool star_slash_in_code = false;
  bool literal_cut_off = false;
  bool comment_open_at_end = false;
  // Nesting only: the '/' of the innermost opener open at the end.
  std::uint64_t innermost_open = 0;

  bool Broken() const {
    return star_slash_in_code || literal_cut_off || comment_open_at_end;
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
    r->literal_cut_off = true;  // the delimiter broke at paren
    end = text.find('"', paren + 1);
  }
  if (end == std::string::npos) {
    r->literal_cut_off = true;
    return s.size();
  }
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

  Reading r;
  std::size_t i = 0;
  while (i < n) {
    const int c = s[i].c;
    if (c == '/' && at(i + 1) == '/') {
      while (i < n && !line_end(s[i].c)) ++i;
    } else if (c == '/' && at(i + 1) == '*') {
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
        for (; i < n; ++i) {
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
    } else if (c == '"' || c == '\'') {
      ++i;
      for (;;) {
        if (i == n || line_end(s[i].c)) {
          r.literal_cut_off = true;
          break;
        }
        if (s[i].c == c) {
          ++i;
          break;
        }
        i += s[i].c == '\\' && i + 1 < n && !line_end(s[i + 1].c) ? 2 : 1;
      }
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
      while (i < n && word(s[i].c)) ++i;  // an identifier, whole
      identifier_end = i;
    } else {
      // A '*' before a comment is a '*': only a '/' that begins no comment
      // makes a closer of it.
      if (c == '*' && at(i + 1) == '/' && at(i + 2) != '*' &&
          at(i + 2) != '/') {
        r.star_slash_in_code = true;
      }
      ++i;
    }
  }
  return r;
}

// The text with the nesting reading's replacements made.
inline std::string NestingRewrite(const std::string& text,
                                  const Reading& nesting) {
  std::string out = text;
  for (std::uint64_t at : nesting.replaced) out[at] = ' ';
  return out;
}

using rewrite_check_model::Compare;

// What the tool does with a whole file.
struct Decision {
  enum Action { kLeave, kWriteFilterRewrite, kWriteNestingRewrite, kRefuse };
  Action action = kLeave;
  // The step that decided: the filter changes nothing, the file reads
  // clean, the filter's rewrite, the nesting reading changes nothing, its
  // rewrite, or the refusal.
  enum Step { kNoChange, kClean, kFilter, kNoNest, kNesting, kRefused };
  Step step = kNoChange;
  std::string after;                              // the file afterwards
  CheckResult refusal = {CheckResult::kSafe, 0};  // for kRefuse
  std::uint64_t line = 0;                         // for kRefuse
};

inline std::uint64_t LineOf(const std::string& text, std::uint64_t offset) {
  std::uint64_t line = 1;
  for (std::uint64_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++line;
    if (text[i] == '\r') ++line;
  }
  return line;
}

inline Decision Decide(const std::string& text) {
  Decision d;
  d.after = text;
  std::vector<Comment> outermost;
  const std::string filtered = rewrite_check_model::Rewrite(text, &outermost);
  if (filtered == text) return d;
  const SourceEncoding encoding = rewrite_check_model::EncodingOf(text);
  d.step = Decision::kClean;
  if (!Read(text, encoding, false).Broken()) return d;
  d.step = Decision::kFilter;
  if (Compare(outermost, Read(filtered, encoding, false).comments).outcome ==
      CheckResult::kSafe) {
    d.action = Decision::kWriteFilterRewrite;
    d.after = filtered;
    return d;
  }
  d.step = Decision::kNoNest;
  const Reading nesting = Read(text, encoding, true);
  if (nesting.replaced.empty()) return d;
  d.step = Decision::kNesting;
  const std::string rewritten = NestingRewrite(text, nesting);
  d.refusal =
      Compare(nesting.comments, Read(rewritten, encoding, false).comments);
  if (d.refusal.outcome == CheckResult::kSafe) {
    d.action = Decision::kWriteNestingRewrite;
    d.after = rewritten;
    return d;
  }
  d.action = Decision::kRefuse;
  d.step = Decision::kRefused;
  if (d.refusal.outcome == CheckResult::kCommentNeverCloses) {
    d.refusal.offset = nesting.innermost_open;
  }
  d.line = LineOf(text, d.refusal.offset);
  return d;
}

// What the tool does with a whole file in any form: a UTF-16 file is
// decided on its units, one character a unit (below 0x80 itself, any other
// a letter), and each replacement lands on the byte of its unit that holds
// the character.
inline Decision DecideFile(const std::string& bytes) {
  const SourceForm form = FormOf(bytes.data(), bytes.data() + bytes.size());
  if (form == SourceForm::kBytes) return Decide(bytes);
  std::string units;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const unsigned first = static_cast<unsigned char>(bytes[i]);
    const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
    const unsigned unit = form == SourceForm::kUtf16BigEndian
                              ? first * 256 + second
                              : second * 256 + first;
    units += static_cast<char>(unit < 0x80 ? unit : 0x80);
  }
  Decision d = Decide(units);
  std::string after = bytes;
  for (std::size_t u = 0; u < units.size(); ++u) {
    if (d.after[u] != units[u]) after[FileOffsetOf(form, u)] = d.after[u];
  }
  d.after = after;
  return d;
}

}  // namespace reading_model

#endif  // UNNEST_TESTS_SUPPORT_READING_MODEL_H_
