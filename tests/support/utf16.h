#ifndef UNNEST_TESTS_SUPPORT_UTF16_H_
#define UNNEST_TESTS_SUPPORT_UTF16_H_

// For tests: a UTF-8 text in the forms a file may hold it in, and the
// tool's result carried over from one form to another.

#include <cstdint>
#include <string>

#include "reading/utf16_units.h"
#include "reading/utf8_validator.h"

inline bool IsValidUtf8(const std::string& text) {
  Utf8Validator validator;
  validator.Feed(text.data(), text.data() + text.size());
  return validator.Valid();
}

// The valid UTF-8 text in form: as it stands, or UTF-16 in either order
// with its byte-order mark.
inline std::string InForm(const std::string& utf8, SourceForm form) {
  if (form == SourceForm::kBytes) return utf8;
  const bool big = form == SourceForm::kUtf16BigEndian;
  std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](std::uint32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u);
    out += big ? high : low;
    out += big ? low : high;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    std::uint32_t c = extra == 0   ? b
                      : extra == 1 ? b & 0x1Fu
                      : extra == 2 ? b & 0x0Fu
                                   : b & 0x07u;
    for (int k = 1; k <= extra; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    i += 1 + extra;
    if (c >= 0x10000) {
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

constexpr SourceForm kEveryForm[] = {SourceForm::kBytes,
                                     SourceForm::kUtf16LittleEndian,
                                     SourceForm::kUtf16BigEndian};

inline const char* NameOf(SourceForm form) {
  switch (form) {
    case SourceForm::kBytes:
      return "bytes";
    case SourceForm::kUtf16LittleEndian:
      return "utf-16le";
    case SourceForm::kUtf16BigEndian:
      return "utf-16be";
  }
  return "";
}

#endif  // UNNEST_TESTS_SUPPORT_UTF16_H_
