#include "reading/source_characters.h"

#include <gtest/gtest.h>

namespace {

// The edges of the Shift_JIS ranges (CP932, as Windows reads Japanese
// text): half-width katakana (0xA1-0xDF) are characters of one byte, and
// 0x5C, the backslash, is a trail byte ("表" is 0x95 0x5C).
TEST(SourceCharactersTest, TellsShiftJisLeadAndTrailBytes) {
  struct {
    unsigned char byte;
    bool lead;
    bool trail;
  } cases[] = {
      {0x3F, false, false}, {0x40, false, true},  {0x5C, false, true},
      {0x7E, false, true},  {0x7F, false, false}, {0x80, false, true},
      {0x81, true, true},   {0x9F, true, true},   {0xA0, false, true},
      {0xA1, false, true},  {0xDF, false, true},  {0xE0, true, true},
      {0xEF, true, true},   {0xFC, true, true},   {0xFD, false, false},
      {0xFF, false, false}, {'\\', false, true},  {'"', false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(IsShiftJisLead(c.byte), c.lead);
    EXPECT_EQ(IsShiftJisTrail(c.byte), c.trail);
  }
}

// GCC's blanks: a NUL byte is one (ignored with a warning), a line end or
// Ctrl-Z is not.
TEST(SourceCharactersTest, TellsBlanksAsGccDoes) {
  struct {
    int c;
    bool blank;
  } cases[] = {
      {' ', true},   {'\t', true},  {'\f', true},  {'\v', true},
      {'\0', true},  {'\n', false}, {'\r', false}, {0x1A, false},
      {0xA0, false}, {'\\', false}, {'/', false},  {256, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(IsBlank(c.c), c.blank);
  }
}

}  // namespace
