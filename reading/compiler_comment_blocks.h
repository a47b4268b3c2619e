#ifndef UNNEST_READING_COMPILER_COMMENT_BLOCKS_H_
#define UNNEST_READING_COMPILER_COMMENT_BLOCKS_H_

// The speed of CompilerCommentReader::Read(): each 64-byte block of a chunk
// is classified once into masks of the bytes a state may stop at, and each
// state visits only the set bits it needs. The rules stay in
// compiler_comment_reader.h: where a stop needs them, the byte goes to the
// lexer's Step(), and every comment or literal opened or closed here goes
// through one of its named moves.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "reading/compiler_comment_reader.h"

constexpr std::size_t kBlockSize = 64;

// The bytes of one block by class: bit i of a mask stands for byte i.
struct BlockClasses {
  std::uint64_t code;      // '/', '"', '\'' and '\\': where a run of code stops
  std::uint64_t line_end;  // LF and CR
  std::uint64_t star;      // '*'
  std::uint64_t high;      // from 0x80 up
};

// Classifies [p, end), at most max blocks of it, into out; a last block
// shorter than 64 bytes has no bit past its end. Returns the blocks
// classified. Four 16-byte loads a block with SSE2; on x86-64 two 32-byte
// loads where the processor has AVX2.
std::size_t ClassifyBlocks(const unsigned char* p, const unsigned char* end,
                           BlockClasses* out, std::size_t max);

template <typename Listener>
class CompilerCommentReader::BlockWalk {
 public:
  BlockWalk(CompilerCommentReader& reader, const unsigned char* begin,
            const unsigned char* stop, std::uint64_t base, Listener& listener)
      : reader(reader),
        listener(listener),
        begin(begin),
        stop(stop),
        base(base),
        window_start(begin),
        lead_bytes(reader.encoding == SourceEncoding::kShiftJis
                       ? ~std::uint64_t{0}
                       : 0) {}

  void Run() {
    const unsigned char* p = begin;
    while (p != stop) {
      if (reader.CharacterPending()) {
        p = StepOver(p);
        continue;
      }
      switch (reader.lexer) {
        case kCode:
          p = InCode(p);
          break;
        case kLine:
          p = InLineComment(p);
          break;
        case kBlock:
          p = reader.rule == CommentRule::kFirstCloser ? InBlockComment(p)
                                                       : InNestingComment(p);
          break;
        case kString:
          p = InLiteral<'"'>(p);
          break;
        case kChar:
          p = InLiteral<'\''>(p);
          break;
        case kRawBody:
        case kRawBroken:
          p = InRawString(p);
          break;
        default:  // a state that the next character decides
          p = StepOver(p);
          break;
      }
    }
  }

 private:
  static constexpr std::size_t kWindow = 16;  // blocks classified at once

  std::uint64_t OffsetOf(const unsigned char* p) const {
    return base + reinterpret_cast<std::uintptr_t>(p);
  }
  // The byte at p goes to the lexer; returns the one after it.
  const unsigned char* StepOver(const unsigned char* p) {
    reader.Step(*p, OffsetOf(p), listener);
    return p + 1;
  }

  // The first byte from p on whose bit select(classes) sets, or stop. Blocks
  // stand at multiples of 64 from the chunk's start, each classified once.
  template <typename Select>
  const unsigned char* Next(const unsigned char* p, Select select) {
    std::size_t index = static_cast<std::size_t>(p - window_start) / kBlockSize;
    if (index >= window_count) {
      if (p >= stop) return stop;
      window_start =
          begin + static_cast<std::size_t>(p - begin) / kBlockSize * kBlockSize;
      window_count = ClassifyBlocks(window_start, stop, window, kWindow);
      index = 0;
    }
    const unsigned shift = static_cast<unsigned>(p - window_start) % kBlockSize;
    std::uint64_t bits = select(window[index]) & (~std::uint64_t{0} << shift);
    while (bits == 0) {
      if (++index == window_count) {
        const unsigned char* next = window_start + window_count * kBlockSize;
        if (next >= stop) return stop;
        window_start = next;
        window_count = ClassifyBlocks(window_start, stop, window, kWindow);
        index = 0;
      }
      bits = select(window[index]);
    }
    return window_start + index * kBlockSize +
           static_cast<unsigned>(__builtin_ctzll(bits));
  }

  // Code runs to a '/', a quote, a backslash or, in Shift_JIS, a lead byte.
  // A "//" or "/*" is taken whole, a quote goes to the lexer's rule for code
  // with the state the run before it leaves, and any other stop is stepped.
  const unsigned char* InCode(const unsigned char* p) {
    const unsigned char* from = p;
    for (;;) {
      const unsigned char* q = Next(from, [&](const BlockClasses& b) {
        return b.code | (b.high & lead_bytes);
      });
      if (q == stop) {
        if (q != p) reader.ReadCodeRun(p, q);
        return stop;
      }
      const unsigned char c = *q;
      if (c >= 0x80 && !IsLead(c)) {
        from = q + 1;  // a letter, part of the run
        continue;
      }
      if (c == '/' && stop - q >= 2 && (q[1] == '/' || q[1] == '*')) {
        if (q[1] == '/') {
          reader.OpenLineComment(OffsetOf(q));
        } else {
          reader.OpenBlockComment(OffsetOf(q), OffsetOf(q + 1), listener);
        }
        return q + 2;
      }
      if (q != p) reader.ReadCodeRun(p, q);
      if (c == '"' || c == '\'') {
        reader.Code(c, OffsetOf(q));
        return q + 1;
      }
      return StepOver(q);
    }
  }

  // A line comment runs to its line end, and the next line's "//" that
  // follows at once is taken with it. No pair's trail byte is a line end,
  // and a backslash splices only just before one: only the byte before the
  // line end is looked at, and only where that byte is a backslash, or the
  // chunk ends first, is the end of the comment stepped through, from the
  // start of its last character.
  const unsigned char* InLineComment(const unsigned char* p) {
    for (;;) {
      const unsigned char* e =
          Next(p, [](const BlockClasses& b) { return b.line_end; });
      if (e != p && (e[-1] == '\\' || e == stop)) {
        const unsigned char* last = LastCharacter(p, e);
        while (last != e) last = StepOver(last);
        if (e == stop || reader.CharacterPending()) return e;
      } else if (e == stop) {
        return stop;
      }
      reader.EndLineComment();
      const unsigned char* next = e + 1;
      if (*e == '\r' && next != stop && *next == '\n') ++next;
      if (stop - next < 2 || next[0] != '/' || next[1] != '/') return e + 1;
      reader.OpenLineComment(OffsetOf(next));
      p = next + 2;
    }
  }

  // The start of the character that holds e[-1], reading from p, where a
  // character starts. Only a Shift_JIS lead byte makes it other than e - 1.
  const unsigned char* LastCharacter(const unsigned char* p,
                                     const unsigned char* e) const {
    if (lead_bytes == 0) return e - 1;
    if (e[-1] < 0x80 && (e - 1 == p || e[-2] < 0x80)) return e - 1;
    const unsigned char* last = p;
    while (p != e) {
      last = p;
      p += IsLead(*p) && e - p >= 2 && IsTrail(p[1]) ? 2 : 1;
    }
    return last;
  }

  // With the first-closer rule only the last '*' of a run matters, and the
  // byte after it: a '/' closes, a backslash may splice.
  const unsigned char* InBlockComment(const unsigned char* p) {
    for (;;) {
      const unsigned char* q = Next(
          p, [](const BlockClasses& b) { return b.star & ~(b.star >> 1); });
      if (q == stop) return stop;
      const unsigned char* after = q + 1;
      if (after == stop) return StepOver(q);
      if (*after == '/') {
        reader.CloseComment(OffsetOf(after), listener);
        return after + 1;
      }
      if (*after == '\\') return StepOver(q);
      p = after;  // past the '*', or its run goes on in the next block
    }
  }

  // With the nesting rule, with neither matcher part way, only a '/' or a
  // '*' matters, and neither is part of a pair or of a splice.
  const unsigned char* InNestingComment(const unsigned char* p) {
    if (reader.open_partial || reader.close_partial) return StepOver(p);
    for (;;) {
      const unsigned char* q =
          Next(p, [](const BlockClasses& b) { return b.code | b.star; });
      if (q == stop) return stop;
      if (*q == '/' || *q == '*') return StepOver(q);
      p = q + 1;
    }
  }

  // A literal runs to its quote, a backslash, a line end or, in Shift_JIS, a
  // lead byte. A backslash before an ASCII character that is neither a line
  // end nor a backslash takes it along.
  template <char kQuote>
  const unsigned char* InLiteral(const unsigned char* p) {
    for (;;) {
      const unsigned char* q = Next(p, [&](const BlockClasses& b) {
        return b.code | b.line_end | (b.high & lead_bytes);
      });
      if (q == stop) return stop;
      const unsigned char c = *q;
      if (c == static_cast<unsigned char>(kQuote)) {
        reader.CloseLiteral(OffsetOf(q), listener);
        return q + 1;
      }
      if (c == '\\') {
        if (stop - q >= 2 && q[1] < 0x80 && !IsLineEnd(q[1]) && q[1] != '\\') {
          p = q + 2;
          continue;
        }
        return StepOver(q);
      }
      if (IsLineEnd(c) || (c >= 0x80 && IsLead(c))) return StepOver(q);
      p = q + 1;  // a '/', the other quote or a letter
    }
  }

  // Only a ')' may begin the end of a raw string's body, and only a '"' ends
  // one whose delimiter broke. A match part way steps on.
  const unsigned char* InRawString(const unsigned char* p) {
    if (reader.lexer == kRawBody && reader.raw_match != kNoMatch) {
      return StepOver(p);
    }
    const void* found = std::memchr(p, reader.lexer == kRawBody ? ')' : '"',
                                    static_cast<std::size_t>(stop - p));
    if (found == nullptr) return stop;
    return StepOver(static_cast<const unsigned char*>(found));
  }

  CompilerCommentReader& reader;
  Listener& listener;
  const unsigned char* const begin;
  const unsigned char* const stop;
  const std::uint64_t base;  // the offset of a byte is base plus its address
  // The blocks classified last: window_count of them from window_start.
  const unsigned char* window_start;
  std::size_t window_count = 0;
  BlockClasses window[kWindow];
  // All ones in Shift_JIS, where a lead byte stops code and literals.
  const std::uint64_t lead_bytes;
};

template <typename Listener>
void CompilerCommentReader::Read(const char* begin, const char* end,
                                 std::uint64_t begin_offset,
                                 Listener& listener) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(begin);
  BlockWalk<Listener>(*this, p, reinterpret_cast<const unsigned char*>(end),
                      begin_offset - reinterpret_cast<std::uintptr_t>(p),
                      listener)
      .Run();
}

#endif  // UNNEST_READING_COMPILER_COMMENT_BLOCKS_H_
