#ifndef UNNEST_READING_UTF16_UNITS_H_
#define UNNEST_READING_UTF16_UNITS_H_

#include <cstddef>
#include <cstdint>

// How a file's bytes stand for the text every reading sees. A file that
// begins with the byte-order mark 0xFF 0xFE is UTF-16 little-endian, one
// that begins with 0xFE 0xFF big-endian; every other file, UTF-16 without
// a mark and UTF-8 with one included, is its bytes as they stand.
//
// In UTF-16 the text is the units after the mark, one byte each: a unit
// below 0x80 is that ASCII character, and every other unit (Japanese text,
// a full-width slash, either half of a surrogate pair) is the byte 0x80,
// which every reading takes for one character outside ASCII in either
// encoding: part of an identifier, never a delimiter, quote, backslash or
// line end. A last odd byte is no unit.
enum class SourceForm { kBytes, kUtf16LittleEndian, kUtf16BigEndian };

// The form of a file whose first bytes are [begin, end): the whole file if
// it is shorter than two bytes.
SourceForm FormOf(const char* begin, const char* end);

// Where the text begins in the file: after the mark.
inline std::uint64_t TextStart(SourceForm form) {
  return form == SourceForm::kBytes ? 0 : 2;
}

// The byte of the file that holds the text's character at text_offset: the
// one a replacement is written to. In UTF-16 the unit's other byte, zero
// for every character a replacement changes, stays.
inline std::uint64_t FileOffsetOf(SourceForm form, std::uint64_t text_offset) {
  switch (form) {
    case SourceForm::kBytes:
      return text_offset;
    case SourceForm::kUtf16LittleEndian:
      return 2 + 2 * text_offset;
    case SourceForm::kUtf16BigEndian:
      return 2 + 2 * text_offset + 1;
  }
  return text_offset;
}

// Turns count UTF-16 units at in (2 * count bytes) into count bytes of text
// at out, as above. out may be in itself: each byte is written after the
// unit it comes from is read.
void NarrowUnits(SourceForm form, const char* in, std::size_t count, char* out);

#endif  // UNNEST_READING_UTF16_UNITS_H_
