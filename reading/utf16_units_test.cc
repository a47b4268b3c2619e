/*
 * Checks how the form is told, where a text offset lands in the file, and how units narrow.
 * Narrowing is held against fixed strings first, then against a one-unit model on random units in
 * both byte orders.
 */
#include "reading/utf16_units.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/utf16.h"

namespace {

TEST(Utf16UnitsTest, TellsTheFormByTheByteOrderMark) {
  struct {
    std::string start;
    SourceForm form;
  } cases[] = {
      {"\xFF\xFE", SourceForm::kUtf16LittleEndian},
      {"\xFF\xFE/\0", SourceForm::kUtf16LittleEndian},
      {"\xFE\xFF", SourceForm::kUtf16BigEndian},
      {"\xFE\xFF\0/", SourceForm::kUtf16BigEndian},
      {"", SourceForm::kBytes},
      {"\xFF", SourceForm::kBytes},
      {"\xFE", SourceForm::kBytes},
      {"\xEF\xBB\xBF/*", SourceForm::kBytes},          // UTF-8's mark: bytes
      {std::string("/\0*\0", 4), SourceForm::kBytes},  // no mark: bytes
      {"\xFF\xFF", SourceForm::kBytes},
      {"\xFE\xFE", SourceForm::kBytes},
      {std::string("\0\0\xFE\xFF", 4), SourceForm::kBytes},  // UTF-32: bytes
  };
  for (const auto& c : cases) {
    // Printed through gtest, since the raw bytes of a mark would not be readable in the trace.
    SCOPED_TRACE(::testing::PrintToString(c.start));
    EXPECT_EQ(FormOf(c.start.data(), c.start.data() + c.start.size()), c.form);
  }
}

TEST(Utf16UnitsTest, ReplacesTheByteThatHoldsTheCharacter) {
  EXPECT_EQ(FileOffsetOf(SourceForm::kBytes, 7), 7u);
  EXPECT_EQ(FileOffsetOf(SourceForm::kUtf16LittleEndian, 0), 2u);
  EXPECT_EQ(FileOffsetOf(SourceForm::kUtf16LittleEndian, 7), 16u);
  EXPECT_EQ(FileOffsetOf(SourceForm::kUtf16BigEndian, 0), 3u);
  EXPECT_EQ(FileOffsetOf(SourceForm::kUtf16BigEndian, 7), 17u);
  // The result is past 2^32, so an offset computed in 32 bits would fail here.
  EXPECT_EQ(FileOffsetOf(SourceForm::kUtf16LittleEndian, 3000000000u),
            6000000002u);
}

// A unit in the plainest form: ASCII as itself, every other unit 0x80.
char PlainNarrow(unsigned unit) {
  return static_cast<char>(unit < 0x80 ? unit : 0x80);
}

// Narrows into a separate buffer; bytes must hold units only, without a mark.
std::string Units(const std::string& bytes, SourceForm form) {
  std::string out(bytes.size() / 2, '\0');
  NarrowUnits(form, bytes.data(), out.size(), &out[0]);
  return out;
}

TEST(Utf16UnitsTest, NarrowsEachUnitToOneByte) {
  // The slash and the asterisk of U+2A2F, a full-width slash, the halves of
  // a surrogate pair, Japanese text, a NUL, DEL and the first unit past it.
  const std::string text = u8"/* a ⨯ b ／＊ 😀 日本 */\r\n";
  // The emoji is the one character here that takes two units, so it gives two 0x80 bytes; each
  // other character outside ASCII gives one.
  const std::string narrowed =
      std::string("/* a \x80 b \x80\x80 \x80\x80 \x80\x80 */\r\n");
  for (SourceForm form :
       {SourceForm::kUtf16LittleEndian, SourceForm::kUtf16BigEndian}) {
    SCOPED_TRACE(NameOf(form));
    EXPECT_EQ(Units(InForm(text, form).substr(2), form), narrowed);
    // The units are 0x0000, 0x007F, 0x0080, 0x00FF, 0x0100, 0x2A2F and 0x2F2A in either order. The
    // last two are made of the bytes of a slash and an asterisk, yet must not narrow to either.
    // The length is passed because the strings hold NULs.
    const std::string edges =
        form == SourceForm::kUtf16LittleEndian
            ? std::string("\0\0\x7F\0\x80\0\xFF\0\0\x01\x2F\x2A\x2A\x2F", 14)
            : std::string("\0\0\0\x7F\0\x80\0\xFF\x01\0\x2A\x2F\x2F\x2A", 14);
    EXPECT_EQ(Units(edges, form), std::string("\0\x7F\x80\x80\x80\x80\x80", 7));
  }
}

// Every length across the 16-unit steps, in place as the tool narrows,
// against the plain form.
TEST(Utf16UnitsTest, NarrowsInPlaceAsThePlainFormDoes) {
  std::mt19937 random(1805);
  const unsigned kUnits[] = {0x00,   0x0A,   0x0D,   0x2A,   0x2F,
                             0x5C,   0x7F,   0x80,   0xFF,   0x100,
                             0x2A2F, 0x2F2A, 0x3042, 0xD83D, 0xFFFF};
  for (int round = 0; round < 2000; ++round) {
    // Counts run from 0 to 69: nothing at all, fewer than 16 units, and up to four full steps with
    // five units left over.
    const std::size_t count = static_cast<std::size_t>(round % 70);
    for (SourceForm form :
         {SourceForm::kUtf16LittleEndian, SourceForm::kUtf16BigEndian}) {
      std::string bytes, expected;
      for (std::size_t i = 0; i < count; ++i) {
        // 15 is the number of entries in kUnits; the two must change together.
        const unsigned unit = kUnits[random() % 15];
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit);
        bytes += form == SourceForm::kUtf16BigEndian ? high : low;
        bytes += form == SourceForm::kUtf16BigEndian ? low : high;
        expected += PlainNarrow(unit);
      }
      // Input and output share the buffer, so only the first count bytes are narrowed text; what
      // follows is left over from the units, hence the substr below.
      NarrowUnits(form, bytes.data(), count, &bytes[0]);
      ASSERT_EQ(bytes.substr(0, count), expected) << round;
    }
  }
}

}  // namespace
