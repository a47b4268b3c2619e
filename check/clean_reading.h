#ifndef UNNEST_CHECK_CLEAN_READING_H_
#define UNNEST_CHECK_CLEAN_READING_H_

#include "reading/compiler_comment_reader.h"
#include "reading/either_encoding.h"
#include "reading/event_calls.h"

// The marks of a C text that a compiler would find broken where a comment
// nest is to blame, as a compiler reading the text as it stands meets them.
struct BrokenMarks {
  bool star_slash_in_code = false;  // a '*' in code directly before a '/'
  // A literal ended by a line end or the end, as GCC rejects it (not a
  // quote it only warns of: CompilerCommentReader::CutOffWarnsOnly), or a
  // header name cut off.
  bool literal_cut_off = false;
  bool comment_open_at_end = false;
  // An #elif, #else or #endif without its #if, or an #if open at the end.
  bool conditionals_unbalanced = false;
  std::uint64_t first_star_slash = 0;  // the '/' of the first such "*/"
  std::uint64_t open_comment = 0;      // the opening '/' of the one left open

  bool Any() const {
    return star_slash_in_code || literal_cut_off || comment_open_at_end ||
           conditionals_unbalanced;
  }
};

// Reads a text as a C compiler does, in its own encoding (EitherEncoding),
// for the marks of a broken nest. A nest that breaks a build always leaves
// one: its outer "*/" stands in code, a literal or a comment is left open,
// or a comment that ends early or late leaves a conditional directive
// without its #if, or an #if without its #endif. A text with none reads clean,
// and the tool leaves it alone.
//
// Feed the chunks in order. Once Settled(), every reading that may be chosen
// has met a mark: the text does not read clean, whatever follows, and the
// caller may stop there; Finish() tells which marks the whole text holds.
// Plain value, no allocation.
class CleanReading {
 public:
  CleanReading() : readings(Reading()) {}

  void Feed(const char* begin, const char* end);
  bool Settled() const {
    return readings.All([](const Reading& r) {
      return r.marks.Any() || r.reader.HeaderNameCutOff();
    });
  }
  // After the last chunk: the marks the text's own encoding meets.
  BrokenMarks Finish();

 private:
  // What it is told, through EventCalls (Calls()).
  struct Reading {
    Reading() : reader(SourceEncoding::kUtf8) {}
    void SetEncoding(SourceEncoding encoding) { reader.SetEncoding(encoding); }
    void StarSlashInCode(std::uint64_t slash) {
      if (!marks.star_slash_in_code) marks.first_star_slash = slash;
      marks.star_slash_in_code = true;
    }
    void LiteralCutOff(std::uint64_t) {
      if (!reader.CutOffWarnsOnly()) marks.literal_cut_off = true;
    }
    EventCalls Calls();

    CompilerCommentReader reader;
    BrokenMarks marks;
  };

  EitherEncoding<Reading> readings;
  std::uint64_t offset = 0;  // of the next chunk
};

#endif  // UNNEST_CHECK_CLEAN_READING_H_
