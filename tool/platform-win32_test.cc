#include "tool/platform-win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tool/messages.h"
#include "tool/process_file.h"
#include "tool/stream_ops.h"
#include "tool/test_files.h"

namespace {

TEST(PlatformWin32Test, ChoosesUtf16OnlyForAConsoleNotShowingShiftJis) {
  struct {
    bool is_console;
    unsigned code_page;
    ConsoleEncoding expected;
  } cases[] = {
      {true, 932, ConsoleEncoding::kShiftJis},
      {true, 65001, ConsoleEncoding::kUtf16Console},
      {true, 437, ConsoleEncoding::kUtf16Console},
      {false, 437, ConsoleEncoding::kShiftJis},  // redirected: bytes as ever
      {false, 65001, ConsoleEncoding::kShiftJis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code_page);
    EXPECT_EQ(EncodingForConsole(c.is_console, c.code_page), c.expected);
  }
}

// What the console is given is the same text as the Shift_JIS bytes.
TEST(PlatformWin32Test, Utf16TextsMatchTheShiftJisOnes) {
  for (Message message : {Message::kBanner, Message::kFileIndex,
                          Message::kUnfinished, Message::kPrompt}) {
    const MessageText& text = TextOf(message);
    const char* sjis = text.shift_jis;
    int sjis_size = static_cast<int>(std::strlen(sjis));
    std::wstring from_sjis(static_cast<std::size_t>(sjis_size), L'\0');
    from_sjis.resize(static_cast<std::size_t>(MultiByteToWideChar(
        932, MB_ERR_INVALID_CHARS, sjis, sjis_size, &from_sjis[0], sjis_size)));
    EXPECT_EQ(Utf8ToUtf16(text.utf8, std::strlen(text.utf8)), from_sjis);
  }
}

// Names outside code page 932 open through the UTF-16 API.
TEST(PlatformWin32Test, OpensNamesOutsideTheAnsiCodePage) {
  TemporaryDirectory dir;
  for (const char* name : {u8"日本語.c", u8"한국어.c", u8"😀.c"}) {
    SCOPED_TRACE(name);
    std::string path = dir.PathOf(name);
    WriteFileBytes(path, "x");
    std::FILE* file = OpenRegularFileForUpdate(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), 'x');
    std::fclose(file);
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(path.data(), path.size()).c_str()), path);
  }
}

// Writes slowly, and opens the way for the handler's thread at the first.
std::atomic<int> writes{0};
int SlowWriteAt(std::FILE* file, std::uint64_t offset, unsigned char byte) {
  ++writes;
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return RealStreamOps().write_at(file, offset, byte);
}

// The console control handler's wait: raised on another thread while a
// rewrite runs, it returns only once the file is complete.
TEST(PlatformWin32Test, ControlHandlerWaitsForTheFileBeingWritten) {
  TemporaryDirectory dir;
  std::string path = dir.PathOf("file.c");
  std::string before, after;
  for (int i = 0; i < 40; ++i) {
    before += "/* a /* b */ */\n";
    after += "/* a /  b *  */\n";
  }
  WriteFileBytes(path, before);
  StreamOps slow = RealStreamOps();
  slow.write_at = SlowWriteAt;

  WriteGate gate;
  std::string seen_by_handler;
  std::thread handler([&] {
    while (writes == 0) std::this_thread::yield();
    gate.CloseAfterWrites();  // what the handler does before it returns
    seen_by_handler = ReadFileBytes(path);
  });
  gate.BeginWrite();
  CapturedOutput output;
  Console console(output.Stream(), ConsoleEncoding::kShiftJis);
  EXPECT_EQ(ProcessFile(path.c_str(), console, slow), FileResult::kDone);
  gate.EndWrite();
  handler.join();
  EXPECT_EQ(writes, 80);
  EXPECT_EQ(seen_by_handler, after);
}

}  // namespace
