#ifndef UNNEST_READING_COMPILER_COMMENT_BLOCKS_INL_H_
#define UNNEST_READING_COMPILER_COMMENT_BLOCKS_INL_H_

// The speed of CompilerCommentReader::Read(): the chunk is read in 64-byte
// blocks, each classified into masks of the bytes a state may stop at, one
// mask per class, computed once a block and only when a state asks for it;
// each state visits only the set bits it needs. The rules stay in
// compiler_comment_reader-inl.h: where a stop needs them, the byte goes to the
// lexer's Step(), and every comment or literal opened or closed here goes
// through one of its named moves.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "reading/block_classes.h"
#include "reading/compiler_comment_reader-inl.h"
#include "reading/compiler_comment_reader.h"

// The walk is inlined whole into its entry. With the wide vectors the
// entry, the walk and the classification are all built for that target
// (compiler_comment_blocks-avx2-inl.h), so they inline into each other
// without the lexer being copied in.
#define UNNEST_WALK_INLINE inline __attribute__((always_inline))

template <typename Listener, typename Classes>
class CompilerCommentReader::BlockWalk {
 public:
  BlockWalk(CompilerCommentReader& reader, const unsigned char* begin,
            const unsigned char* stop, std::uint64_t base, Listener& listener,
            unsigned char* tail)
      : reader(reader),
        listener(listener),
        begin(begin),
        stop(stop),
        base(base),
        tail(tail),
        at(begin),
        lead_bytes(reader.encoding == SourceEncoding::kShiftJis
                       ? ~std::uint64_t{0}
                       : 0),
        lead_class(lead_bytes != 0 ? unsigned{block_classes::kHigh} : 0u),
        last_whole_block(
            stop - begin >= static_cast<std::ptrdiff_t>(kBlockSize)
                ? reinterpret_cast<std::uintptr_t>(stop - kBlockSize)
                : 0) {}

  // Reads [begin, stop) with a walk made in the caller's frame, where its
  // fields can stay in registers, and the padding for a range shorter than
  // a block beside it.
  UNNEST_WALK_INLINE static void ReadRange(CompilerCommentReader& reader,
                                           const unsigned char* begin,
                                           const unsigned char* stop,
                                           std::uint64_t base,
                                           Listener& listener) {
    unsigned char tail[kBlockSize];
    BlockWalk(reader, begin, stop, base, listener, tail).Run();
  }

  UNNEST_WALK_INLINE void Run() {
    const unsigned char* p = begin;
    while (p != stop) {
      if (reader.CharacterPending()) {
        p = StepOver(p);
        continue;
      }
      switch (reader.lexer) {
        case kCode:
          if (reader.directive == kNoDirective) {
            p = InCode<false>(p);
          } else if (reader.DirectiveByteByByte(p, stop)) {
            p = StepOver(p);  // its name, its condition, a header name
          } else {
            p = InCode<true>(p);
          }
          break;
        case kLine:
          p = InLineComment(p);
          break;
        case kBlock:
          p = InBlockComment(p);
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
  static constexpr std::size_t kBlockSize = block_classes::kBlockSize;

  std::uint64_t OffsetOf(const unsigned char* p) const {
    return base + reinterpret_cast<std::uintptr_t>(p);
  }
  // The byte at p goes to the lexer; returns the one after it.
  UNNEST_WALK_INLINE const unsigned char* StepOver(const unsigned char* p) {
    Step(reader, listener, *p, OffsetOf(p));
    return p + 1;
  }
  // Kept out of the walk's loops, which it would only make larger; static,
  // so that no call outside the walk is given the walk itself, whose fields
  // may then stay in registers.
  __attribute__((noinline)) static void Step(CompilerCommentReader& reader,
                                             Listener& listener,
                                             unsigned char byte,
                                             std::uint64_t offset) {
    reader.Step(byte, offset, listener);
  }

  // The masks of `need` for the block at `at`, those not yet computed.
  // have_now, where given, is what the caller knows `have` to be.
  UNNEST_WALK_INLINE void Classify(unsigned need) { Classify(need, have); }
  UNNEST_WALK_INLINE void Classify(unsigned need, unsigned have_now) {
    const unsigned missing = need & ~have_now;
    if (missing == 0) return;
    if (reinterpret_cast<std::uintptr_t>(at) <= last_whole_block) {
      ClassifyBytes(missing, at, 0);
    } else {
      ClassifyLastBlock(missing);
    }
    have = have_now | missing;
  }
  // A last block shorter than 64 bytes is read as the 64 bytes that end at
  // stop, its masks shifted down; in a range shorter than a block, from a
  // copy padded with a byte of no class.
  UNNEST_WALK_INLINE void ClassifyLastBlock(unsigned missing) {
    if (last_whole_block != 0) {
      ClassifyBytes(missing, stop - kBlockSize,
                    static_cast<unsigned>(at - (stop - kBlockSize)));
      return;
    }
    if (!tail_copied) {
      const std::size_t size = static_cast<std::size_t>(stop - at);
      std::memcpy(tail, at, size);
      std::memset(tail + size, 0, kBlockSize - size);
      tail_copied = true;
    }
    ClassifyBytes(missing, tail, 0);
  }
  // The masks of `missing` for the 64 bytes at `bytes`, shifted down.
  UNNEST_WALK_INLINE void ClassifyBytes(unsigned missing,
                                        const unsigned char* bytes,
                                        unsigned shift) {
    if (missing & block_classes::kCode) {
      code = Classes::Mask(bytes, block_classes::CodeBytes{}) >> shift;
    }
    if (missing & block_classes::kLineEnd) {
      line_end = Classes::Mask(bytes, block_classes::LineEndBytes{}) >> shift;
    }
    if (missing & block_classes::kStar) {
      star = Classes::Mask(bytes, block_classes::StarBytes{}) >> shift;
    }
    if (missing & block_classes::kHigh) high = Classes::High(bytes) >> shift;
    if (missing & block_classes::kNestingStops) {
      nesting_stops =
          Classes::Mask(bytes, block_classes::NestingStopBytes{}) >> shift;
    }
  }

  // The first byte from p on whose bit select() sets, or stop, with the
  // classes `need` that select() reads. Blocks stand at multiples of 64
  // from the chunk's start.
  template <typename Select>
  UNNEST_WALK_INLINE const unsigned char* Next(const unsigned char* p,
                                               unsigned need, Select select) {
    if (static_cast<std::size_t>(p - at) >= kBlockSize) {
      if (p >= stop) return stop;
      at =
          begin + static_cast<std::size_t>(p - begin) / kBlockSize * kBlockSize;
      have = 0;
    }
    Classify(need);
    std::uint64_t bits =
        select() & (~std::uint64_t{0} << static_cast<unsigned>(p - at));
    while (bits == 0) {
      at += kBlockSize;
      have = 0;
      if (at >= stop) return stop;
      Classify(need, 0);
      bits = select();
    }
    return at + static_cast<unsigned>(__builtin_ctzll(bits));
  }

  // Code runs to a '/', a quote, a backslash, a '#' or, in Shift_JIS, a
  // lead byte; on a directive's line (kDirective), to its line end too,
  // which goes to the lexer's rule for code and ends the directive. A "//"
  // or "/*" is taken whole, and so is the comment behind it; a quote goes to
  // the lexer's rule for code with the state the run before it leaves, and
  // an ordinary literal is read on here; a '#' inside a line is part of the
  // run, one that begins a line begins a directive; off a directive's line,
  // a '/' that can only be a division stays in the run; any other stop is
  // stepped. Returns where the state leaves code, or the directive's.
  template <bool kDirective>
  UNNEST_WALK_INLINE const unsigned char* InCode(const unsigned char* p) {
    const unsigned char* from = p;
    for (;;) {
      const unsigned char* q =
          kDirective
              ? Next(
                    from,
                    block_classes::kCode | block_classes::kLineEnd | lead_class,
                    [&] { return code | line_end | (high & lead_bytes); })
              : Next(from, block_classes::kCode | lead_class,
                     [&] { return code | (high & lead_bytes); });
      if (q == stop) {
        if (q != p) reader.ReadCodeRun(p, q);
        return stop;
      }
      const unsigned char c = *q;
      if ((c >= 0x80 && !IsLead(c)) || (c == '#' && !BeginsLine(p, q))) {
        from = q + 1;  // a letter, or a '#' inside a line: part of the run
        continue;
      }
      if (c == '/' && stop - q >= 2 && (q[1] == '/' || q[1] == '*')) {
        if (q != p) reader.SeeLineStart(p, q);
        if (q[1] == '/') {
          reader.OpenLineComment(OffsetOf(q));
          p = InLineComment(q + 2);
        } else {
          reader.OpenBlockComment(OffsetOf(q), OffsetOf(q + 1), listener);
          p = InBlockComment(q + 2);
        }
      } else if (kDirective && IsLineEnd(c)) {
        // Whatever the run before it left, a line end in code leaves no
        // word, no '*' before, no dot: the run needs no reading.
        reader.EndCodeLine();
        return q + 1;
      } else if (!kDirective && c == '/' && stop - q >= 2 && q[1] != '\\' &&
                 !(q == p ? reader.after_star : q[-1] == '*')) {
        // A division: it ends the word before it and begins nothing, since
        // the byte after it is no '/' or '*' and no splice can bring one,
        // and no '*' before it makes it a closer. It stays in the run.
        reader.comment_start = OffsetOf(q);
        from = q + 1;
        continue;
      } else {
        if (q != p) reader.ReadCodeRun(p, q);
        if (c == '#') return Directive(q);
        if (c != '"' && c != '\'') return StepOver(q);
        reader.Code(c, OffsetOf(q));
        if (reader.lexer == kString) {
          p = InLiteral<'"'>(q + 1);
        } else if (reader.lexer == kChar) {
          p = InLiteral<'\''>(q + 1);
        } else {
          return q + 1;  // a raw string, or a quote in a number
        }
      }
      if (p == stop || reader.lexer != kCode || reader.CharacterPending() ||
          (kDirective &&
           (reader.directive == kNoDirective || reader.OnCondition()))) {
        return p;
      }
      from = p;
    }
  }

  // Whether the '#' at q begins a line: only blanks stand between it and a
  // line end in the run [p, q), or before p the line has begun.
  bool BeginsLine(const unsigned char* p, const unsigned char* q) const {
    q = reader.BackOverBlanks(p, q);
    return q == p ? reader.line_start : IsLineEnd(q[-1]);
  }

  // A '#' that begins a line: where only spaces, tabs and a name of
  // lowercase letters and '_' follow it, and then a byte that ends the
  // name, the lexer is handed the name whole, and a space, tab or line end
  // after it, and then a header name whole; else the '#' is stepped. A
  // condition, and what this does not take, are stepped.
  UNNEST_WALK_INLINE const unsigned char* Directive(const unsigned char* q) {
    const unsigned char* name = q + 1;
    while (name != stop && (*name == ' ' || *name == '\t')) ++name;
    const unsigned char* end = name;
    while (end != stop && end - name <= kMaxDirectiveName &&
           ((*end >= 'a' && *end <= 'z') || *end == '_')) {
      ++end;
    }
    if (end == stop || end == name || end - name > kMaxDirectiveName ||
        IsWordByte(*end) || *end == '\\') {
      return StepOver(q);
    }
    const bool blank = *end == ' ' || *end == '\t';
    reader.TakeDirectiveName(name, static_cast<std::size_t>(end - name), blank);
    if (blank) {
      ++end;
    } else if (IsLineEnd(*end)) {
      reader.EndCodeLine();
      ++end;
    }
    return reader.directive == kIncludeLine ? HeaderName(end) : end;
  }

  // After an include's name, blanks change nothing; a '<' and the '>' that
  // ends it on its line, with no backslash or line end between, are a
  // header name.
  UNNEST_WALK_INLINE const unsigned char* HeaderName(const unsigned char* p) {
    while (p != stop && (*p == ' ' || *p == '\t')) ++p;
    if (p == stop || *p != '<') return p;
    const unsigned char* q = p + 1;
    while (q != stop && *q != '>' && *q != '\\' && !IsLineEnd(*q)) ++q;
    if (q == stop || *q != '>') return p;
    reader.TakeHeaderName();
    return q + 1;
  }

  // A line comment runs to its line end, and the next line's "//" that
  // follows at once is taken with it. No pair's trail byte is a line end,
  // and a backslash splices only just before one: only the byte before the
  // line end is looked at, and only where that byte is a backslash, or the
  // chunk ends first, is the end of the comment stepped through, from the
  // start of its last character.
  UNNEST_WALK_INLINE const unsigned char* InLineComment(
      const unsigned char* p) {
    for (;;) {
      const unsigned char* e =
          Next(p, block_classes::kLineEnd, [&] { return line_end; });
      // Only a backslash, with blanks or none between it and the line end,
      // or the chunk's end, needs the lexer: any other byte before the line
      // end is ASCII, a letter, or ends a pair that has passed.
      if (e != stop && (e == p || (e[-1] > 0x20 && e[-1] != '\\'))) {
        p = NextLineComment(e);
        if (p == nullptr) return e + 1;
        continue;
      }
      // Blanks between the backslash and the line end count too: Step()
      // tells of the backslash.
      const unsigned char* before = e;
      while (before != p && IsSpliceBlank(before[-1])) {
        --before;
      }
      const bool backslash_before = before != p && before[-1] == '\\';
      if (backslash_before || (e != p && e == stop)) {
        const unsigned char* last =
            LastCharacter(p, backslash_before ? before : e);
        while (last != e) last = StepOver(last);
        if (e == stop || reader.CharacterPending()) return e;
      } else if (e == stop) {
        return stop;
      }
      p = NextLineComment(e);
      if (p == nullptr) return e + 1;
    }
  }

  // The line end at e ends a line comment; a "//" that begins the next line
  // opens another. Returns where that one's text begins, or null where code
  // follows.
  UNNEST_WALK_INLINE const unsigned char* NextLineComment(
      const unsigned char* e) {
    reader.EndLineComment();
    const unsigned char* next;
    if (stop - e >= 4) {  // the usual case, in one or two compares
      if (std::memcmp(e, "\r\n//", 4) == 0) {
        next = e + 2;
      } else if (std::memcmp(e + 1, "//", 2) == 0) {
        next = e + 1;
      } else {
        return nullptr;
      }
    } else {
      next = e + 1;
      if (*e == '\r' && next != stop && *next == '\n') ++next;
      if (stop - next < 2 || next[0] != '/' || next[1] != '/') return nullptr;
    }
    reader.OpenLineComment(OffsetOf(next));
    return next + 2;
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
  // byte after it: a '/' closes, a backslash may splice. With the nesting
  // rule, with neither matcher part way, only a '/' or a '*' matters, and
  // neither is part of a pair or of a splice. Returns where the comment
  // closes or has to be stepped.
  UNNEST_WALK_INLINE const unsigned char* InBlockComment(
      const unsigned char* p) {
    if (reader.rule == CommentRule::kNesting) return InNestingComment(p);
    for (;;) {
      const unsigned char* q =
          Next(p, block_classes::kStar, [&] { return star & ~(star >> 1); });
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
  UNNEST_WALK_INLINE const unsigned char* InNestingComment(
      const unsigned char* p) {
    for (;;) {
      // A matcher part way takes the next characters one by one: an ASCII
      // one other than a backslash, with no character pending, goes
      // straight to the nesting rule, as Step() would hand it on.
      while (reader.open_partial || reader.close_partial ||
             reader.CharacterPending()) {
        if (p == stop) return stop;
        if (*p < 0x80 && *p != '\\' && !reader.CharacterPending()) {
          reader.Nest(*p, OffsetOf(p), listener);
          ++p;
        } else {
          p = StepOver(p);
        }
        if (reader.lexer != kBlock) return p;
      }
      const unsigned char* q =
          Next(p, block_classes::kNestingStops, [&] { return nesting_stops; });
      if (q == stop) return stop;
      reader.Nest(*q, OffsetOf(q), listener);  // a '/' or a '*'
      p = q + 1;
    }
  }

  // A literal runs to its quote, a backslash, a line end or, in Shift_JIS, a
  // lead byte. A backslash before an ASCII character that is neither a line
  // end, a backslash nor a blank takes it along, and so does one before a
  // backslash that no line end or blank follows. Returns where it closes or has
  // to be stepped.
  template <char kQuote>
  UNNEST_WALK_INLINE const unsigned char* InLiteral(const unsigned char* p) {
    for (;;) {
      const unsigned char* q =
          Next(p, block_classes::kCode | block_classes::kLineEnd | lead_class,
               [&] { return code | line_end | (high & lead_bytes); });
      if (q == stop) return stop;
      const unsigned char c = *q;
      if (c == static_cast<unsigned char>(kQuote)) {
        reader.CloseLiteral(OffsetOf(q), listener);
        return q + 1;
      }
      if (c == '\\') {
        // A blank after the backslash goes to Step(), which tells of it.
        if (stop - q >= 2 && q[1] < 0x80 && !IsLineEnd(q[1]) && q[1] != '\\' &&
            !IsSpliceBlank(q[1])) {
          p = q + 2;
          continue;
        }
        // Two backslashes, the second taken along by the first, where the
        // byte after them neither splices the second nor is a blank.
        if (stop - q >= 3 && q[1] == '\\' && !IsLineEnd(q[2]) &&
            !IsSpliceBlank(q[2])) {
          p = q + 2;
          continue;
        }
        return StepOver(q);
      }
      if (IsLineEnd(c) || (c >= 0x80 && IsLead(c))) return StepOver(q);
      p = q + 1;  // a '/', a '#', the other quote or a letter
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
  const std::uint64_t base;   // the offset of a byte is base plus its address
  unsigned char* const tail;  // kBlockSize bytes
  // The block being read, and the classes of it computed so far.
  const unsigned char* at;
  unsigned have = 0;
  std::uint64_t code = 0;
  std::uint64_t line_end = 0;
  std::uint64_t star = 0;
  std::uint64_t high = 0;
  std::uint64_t nesting_stops = 0;
  // All ones in Shift_JIS, where a lead byte stops code and literals, with
  // the class that asks for.
  const std::uint64_t lead_bytes;
  const unsigned lead_class;
  // Where the last block that lies whole before stop may begin, or 0 where
  // none does.
  const std::uintptr_t last_whole_block;
  // A range shorter than a block, padded.
  bool tail_copied = false;
};

// The walk is made in its entry's own frame, where its fields can stay in
// registers.
template <typename Listener>
void CompilerCommentReader::RunBlockWalk(const unsigned char* begin,
                                         const unsigned char* stop,
                                         std::uint64_t base,
                                         Listener& listener) {
  BlockWalk<Listener, block_classes::Plain>::ReadRange(*this, begin, stop, base,
                                                       listener);
}

#undef UNNEST_WALK_INLINE

#endif  // UNNEST_READING_COMPILER_COMMENT_BLOCKS_INL_H_
