/*
 * Checks that SpliceSign gives the same answer however a text is divided into chunks. Each case is
 * fed in two parts for every cut, then one byte at a time, so that a splice half seen at the end
 * of one chunk has to be finished in the next.
 */
#include "check/splice_sign.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The sign, for the text whole and cut into two chunks at every place.
TEST(SpliceSignTest, SeesASpliceAfterAStarOrASlash) {
  // The case with a NUL gives its length, 7, because a string built from the bare literal would
  // stop at that NUL.
  struct {
    const char* name;
    std::string text;
    bool seen;
  } cases[] = {
      {"a closer made by a splice", "/* old:\nx = y *\\\n/ z;\n*/\n", true},
      {"with CR LF", "x *\\\r\n/", true},
      {"with CR alone", "x *\\\r/", true},
      {"blanks that GCC splices over", "x *\\ \t\n/", true},
      {"a NUL byte among them", std::string("x *\\\0\n/", 7), true},
      {"an opener made by a splice", "x = a /\\\n* b */;\n", true},
      {"a line comment made by a splice", "x = a /\\\n/ b\n", true},
      {"two splices", "/\\\n\\\n*", true},
      {"a star and a star", "x *\\\n*y", false},
      {"a comment's closer before a macro's splice",
       "#define A(x) f(x) /* c */\\\n  + 1\n", false},
      {"a division before a splice", "#define A(x) x /\\\n  2\n", false},
      {"a CR LF and then no delimiter", "x *\\\r\ny", false},
      {"at the very start", "\\\n*", false},
      {"a splice after anything else", "#define A x \\\n  y\n", false},
      {"escapes in strings", "puts(\"*\\n/\"); s = \"/\\\\\";", false},
      {"a backslash after a star, not at a line end", "a *\\x", false},
      {"a splice at the end of the text", "a *\\\n", false},
      {"blanks to the end of the text", "a *\\  ", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both ends are included, so one chunk is empty at the first and last cut, and the empty text
    // still gets one round.
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      SpliceSign sign;
      sign.Feed(c.text.data(), c.text.data() + cut);
      sign.Feed(c.text.data() + cut, c.text.data() + c.text.size());
      EXPECT_EQ(sign.Seen(), c.seen) << "cut at " << cut;
    }
    SpliceSign bytes;  // a byte at a time
    // Here the byte before a backslash always comes from the previous call, never from the same
    // chunk.
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      bytes.Feed(c.text.data() + i, c.text.data() + i + 1);
    }
    EXPECT_EQ(bytes.Seen(), c.seen);
  }
}

}  // namespace
