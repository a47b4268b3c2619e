#ifndef UNNEST_READING_READING_EVENTS_H_
#define UNNEST_READING_READING_EVENTS_H_

#include <cstdint>

// What a reading tells as it goes, all as byte offsets in the text. A
// listener derives from this and hides the events it wants; the others cost
// nothing.
struct ReadingEvents {
  // Whether the reading takes the widest vectors the processor has: a
  // listener that says so has its walks made at every width, each in a file
  // of its own built for that target (as event_calls-avx2.cc); any other is
  // read with SSE2, its walk made wherever compiler_comment_blocks-inl.h is
  // included.
  static constexpr bool kEveryVectorWidth = false;

  // A block comment opened in code: its '/' and the '*' of its opener.
  void CommentOpened(std::uint64_t /*open*/, std::uint64_t /*star*/) {}
  // A block comment closed: its opening '/' and its closing '/'.
  void CommentClosed(std::uint64_t /*open*/, std::uint64_t /*close*/) {}
  // Nesting only: an opener inside a comment, its '/' and its '*', raised
  // the depth to `depth`; a closer whose '/' is `slash` left the depth at
  // `depth`, still above zero. The last character of either is the one the
  // nesting rewrite turns into a space.
  void InnerOpener(std::uint64_t /*open*/, std::uint64_t /*star*/,
                   std::uint64_t /*depth*/) {}
  void InnerCloser(std::uint64_t /*slash*/, std::uint64_t /*depth*/) {}
  // A '*' in code directly followed by a '/' that begins no comment: a
  // closer that closes nothing. In "*/*" and "*//" the '*' is a '*' and a
  // comment follows, so neither is told. Told at the character after the
  // '/', or at EndText() when the '/' is the text's last.
  void StarSlashInCode(std::uint64_t /*slash*/) {}
  // A string literal or character constant ended by a line end, or the
  // character that breaks a raw string's delimiter: a literal GCC rejects.
  void LiteralCutOff(std::uint64_t /*where*/) {}
  // A literal ended at its closing quote, as a compiler accepts it: a
  // string literal, a character constant, or a raw string whose delimiter
  // held (the end of one whose delimiter broke is not told).
  void LiteralClosed(std::uint64_t /*quote*/) {}
  // A backslash directly followed by a blank (a space, a tab, a form feed,
  // a vertical tab or a NUL byte), told at the backslash: where only blanks
  // part it from a line end, GCC and Clang splice the line there and MSVC
  // does not; this reading does not.
  // Told wherever that may change the reading: each such backslash before
  // a line end, but not in a raw string, nor in a block comment other than
  // right after a '*' of it. Others may be told too; the listener looks at
  // what follows.
  void BackslashBeforeBlank(std::uint64_t /*backslash*/) {}
};

#endif  // UNNEST_READING_READING_EVENTS_H_
