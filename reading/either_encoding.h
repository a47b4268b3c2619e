#ifndef UNNEST_READING_EITHER_ENCODING_H_
#define UNNEST_READING_EITHER_ENCODING_H_

#include "reading/compiler_comment_reader.h"
#include "reading/utf8_validator.h"

// Runs a reading of a text in both encodings a compiler may take it in, and
// keeps the one that the whole text chooses: UTF-8 for valid UTF-8 (plain
// ASCII included), Shift_JIS for anything else. That is known only at the
// end. While the text is plain ASCII both read it alike, so only the UTF-8
// reading runs; the Shift_JIS one starts as its copy at the first chunk with
// a byte from 0x80 up, and the UTF-8 one stops once the text cannot be
// UTF-8.
//
// Reading is a value with SetEncoding(SourceEncoding). Before a chunk goes
// to the readings, See() it. Plain value, no allocation.
template <typename Reading>
class EitherEncoding {
 public:
  explicit EitherEncoding(const Reading& reading)
      : utf8_reading(reading), shift_jis_reading(reading) {
    utf8_reading.SetEncoding(SourceEncoding::kUtf8);
    shift_jis_reading.SetEncoding(SourceEncoding::kShiftJis);
  }

  void See(const char* begin, const char* end) {
    utf8.Feed(begin, end);
    if (linked && utf8.SawNonAscii()) {
      // Everything before this chunk was ASCII, which both read alike.
      shift_jis_reading = utf8_reading;
      shift_jis_reading.SetEncoding(SourceEncoding::kShiftJis);
      linked = false;
    }
    if (utf8.Invalid()) utf8_live = false;
  }

  // Calls action(reading) for each reading still running.
  template <typename Action>
  void ForEach(Action action) {
    if (utf8_live) action(utf8_reading);
    if (!linked) action(shift_jis_reading);
  }

  // Whether every reading still running satisfies test: then the chosen
  // one will, whatever follows.
  template <typename Test>
  bool All(Test test) const {
    if (linked) return test(utf8_reading);
    return (!utf8_live || test(utf8_reading)) && test(shift_jis_reading);
  }

  // Once the last chunk is seen: the text's encoding and its reading.
  SourceEncoding Encoding() const {
    return utf8.Valid() ? SourceEncoding::kUtf8 : SourceEncoding::kShiftJis;
  }
  Reading& Chosen() {
    if (utf8.Valid()) return utf8_reading;
    return linked ? utf8_reading : shift_jis_reading;
  }

 private:
  Utf8Validator utf8;
  Reading utf8_reading;
  Reading shift_jis_reading;
  bool linked = true;     // the text is plain ASCII so far
  bool utf8_live = true;  // false once the text is not UTF-8
};

#endif  // UNNEST_READING_EITHER_ENCODING_H_
