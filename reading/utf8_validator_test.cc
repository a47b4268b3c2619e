#include "reading/utf8_validator.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/vector_widths.h"

namespace {

struct Verdict {
  bool valid;
  bool saw_non_ascii;
};

Verdict Validate(const std::string& text, std::size_t chunk) {
  Utf8Validator validator;
  for (std::size_t at = 0; at < text.size(); at += chunk) {
    const std::size_t end = std::min(text.size(), at + chunk);
    validator.Feed(text.data() + at, text.data() + end);
  }
  return {validator.Valid(), validator.SawNonAscii()};
}

// Long runs of ASCII are passed over many bytes at a time: a sequence is
// put at every offset of a text longer than two of the widest steps, fed
// whole and in chunks that cut those steps, with each vector width.
TEST(Utf8ValidatorTest, FindsEverySequenceWithinLongAscii) {
  struct {
    const char* name;
    std::string sequence;
    bool valid;
    bool ends_text;  // else long ASCII follows
  } cases[] = {
      {"nothing but ASCII", "", true, false},
      {"a two-byte letter", "\xc3\xa9", true, false},
      {"a four-byte letter", "\xf0\x9f\x98\x80", true, false},
      {"a lone continuation byte", "\x80", false, false},
      {"a Shift_JIS pair", "\x95\x5c", false, false},
      {"a surrogate", "\xed\xa0\x80", false, false},
      {"a letter cut off by the end", "\xe8\xa1", false, true},
  };
  WithEachVectorWidth([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      for (std::size_t at = 0; at <= 600; ++at) {
        std::string text = std::string(at, 'x') + c.sequence;
        if (!c.ends_text) text += std::string(600, 'y');
        for (std::size_t chunk : {text.size() + 1, std::size_t{97}}) {
          const Verdict verdict = Validate(text, chunk);
          ASSERT_EQ(verdict.valid, c.valid)
              << "at " << at << ", chunk " << chunk;
          ASSERT_EQ(verdict.saw_non_ascii, !c.sequence.empty())
              << "at " << at << ", chunk " << chunk;
        }
      }
    }
  });
}

}  // namespace
