#include "tool/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define UNNEST_HAVE_ICONV 1
#endif

namespace {

const Message kAll[] = {Message::kBanner,
                        Message::kFileCount,
                        Message::kFileIndex,
                        Message::kOpenFailed,
                        Message::kUnfinished,
                        Message::kCommentsDiffer,
                        Message::kCommentNeverCloses,
                        Message::kPrompt,
                        Message::kRewrittenCount,
                        Message::kRewrittenPath,
                        Message::kCheckCount,
                        Message::kLineJoin};

#ifdef UNNEST_HAVE_ICONV
std::string ShiftJisToUtf8(const std::string& bytes) {
  iconv_t converter = iconv_open("UTF-8", "CP932");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::string in = bytes;
  std::string out(in.size() * 4, '\0');
  char* in_p = in.data();
  char* out_p = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  EXPECT_NE(iconv(converter, &in_p, &in_left, &out_p, &out_left),
            static_cast<std::size_t>(-1));
  iconv_close(converter);
  out.resize(out.size() - out_left);
  return out;
}

// The two forms of each text must be the same text.
TEST(MessagesTest, ShiftJisAndUtf8FormsAgree) {
  for (Message message : kAll) {
    const MessageText& text = TextOf(message);
    EXPECT_EQ(ShiftJisToUtf8(text.shift_jis), text.utf8);
  }
}
#endif

// The banner's full-width letter and exclamation mark, byte for byte, and the
// prompt's tab with no line end.
TEST(MessagesTest, KeepsTheFixedBytes) {
  const char* banner = TextOf(Message::kBanner).shift_jis;
  EXPECT_EQ(std::string(banner, 2), "\x82\x62");
  EXPECT_EQ(std::string(banner + std::strlen(banner) - 3), "\x81\x49\n");
  // The full-width C of the refusal line, as in the banner.
  EXPECT_NE(std::string(TextOf(Message::kCommentsDiffer).shift_jis)
                .find("\x82\x62\x83R\x83\x93\x83p\x83\x43"),
            std::string::npos);
  std::string prompt = TextOf(Message::kPrompt).shift_jis;
  EXPECT_EQ(prompt.back(), '\t');
  // The summary's lines of a file: the ideographic comma between two, and
  // the same "行目" as the refusal lines.
  EXPECT_EQ(std::string(TextOf(Message::kLineJoin).shift_jis), "\x81\x41");
  const std::string refused = TextOf(Message::kCommentNeverCloses).shift_jis;
  const std::string line = refused.substr(refused.find("%d") + 2, 4);
  EXPECT_EQ(line, "\x8d\x73\x96\xda");
  EXPECT_EQ(std::string(TextOf(Message::kRewrittenPath).shift_jis),
            "  %s %l" + line + "\n");
  // Only %d, %s and %l placeholders; no other '%' that the console would
  // have to expand.
  for (Message message : kAll) {
    std::string text = TextOf(message).shift_jis;
    for (std::size_t at = text.find('%'); at != std::string::npos;
         at = text.find('%', at + 1)) {
      EXPECT_TRUE(text[at + 1] == 'd' || text[at + 1] == 's' ||
                  text[at + 1] == 'l')
          << text;
    }
  }
}

}  // namespace
