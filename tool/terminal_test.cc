// The built tool on a terminal and redirected: UTF-8 texts on a UTF-8
// terminal, the Shift_JIS bytes everywhere else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_files.h"

namespace {

const char* ToolPath() { return UNNEST_EXE; }

// The prompt ends in a tab, not a newline, so RunTool matches its bytes instead of waiting for a
// line.
const std::string kShiftJisPrompt =
    "\x8fI\x82\xed\x82\xc1\x82\xbd\x82\xe6\x81\x42\x82\xc8\x82\xf1\x82\xa9"
    "\x89\x9f\x82\xb5\x82\xc4\t";
const std::string kUtf8Prompt = u8"終わったよ。なんか押して\t";

// Runs the tool with one missing path and the given locale, on a new
// pseudo-terminal or on a pipe, and returns what it printed up to and
// including its prompt; then answers the prompt and reaps it.
std::string RunTool(const char* locale, bool on_terminal,
                    const std::string& prompt) {
  int output = -1;
  int input = -1;
  pid_t pid;
  if (on_terminal) {
    // The child's standard streams all become the terminal, and this one descriptor both reads its
    // output and types its input.
    pid = forkpty(&output, nullptr, nullptr, nullptr);
    input = output;
  } else {
    int out_pipe[2], in_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(in_pipe) != 0) return "no pipe";
    pid = fork();
    if (pid == 0) {
      dup2(out_pipe[1], 1);
      dup2(in_pipe[0], 0);
    }
    // While the parent held this write end, a child that exited early would never show as end of
    // file.
    close(out_pipe[1]);
    close(in_pipe[0]);
    output = out_pipe[0];
    input = in_pipe[1];
  }
  if (pid == 0) {
    setenv("LC_ALL", locale, 1);
    execl(ToolPath(), ToolPath(), "missing.c", static_cast<char*>(nullptr));
    // Reached only if execl fails; 127 then fails the exit status check below.
    _exit(127);
  }
  std::string printed;
  // The size test comes first because the subtraction is unsigned: 4 bytes printed against a
  // 20-byte prompt would wrap, and compare would throw.
  while (printed.size() < prompt.size() ||
         printed.compare(printed.size() - prompt.size(), prompt.size(),
                         prompt) != 0) {
    pollfd ready = {output, POLLIN, 0};
    // The 20 seconds limit each wait, not the whole run. A timeout leaves the text short, so the
    // caller's comparison fails.
    if (poll(&ready, 1, 20000) <= 0) break;
    char buffer[512];
    ssize_t size = read(output, buffer, sizeof buffer);
    if (size <= 0) break;
    printed.append(buffer, static_cast<std::size_t>(size));
  }
  if (write(input, "\n", 1) != 1) printed += "(no answer)";
  int status = 0;
  // Reaping comes before closing, since closing the terminal's master side first could hang up a
  // child still running.
  waitpid(pid, &status, 0);
  close(output);
  if (input != output) close(input);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return printed;
}

TEST(TerminalTest, Utf8TerminalGetsUtf8Texts) {
  // The terminal turns each newline written into \r\n, hence the line ends here.
  EXPECT_EQ(RunTool("C.UTF-8", true, kUtf8Prompt),
            u8"Ｃ言語コメントのゾペリム！\r\n"
            u8"1個のファイルを処理します\r\n"
            u8"1個目ファイル missing.c を処理してます。\r\n"
            u8"ファイル missing.c は開けませんでした。\r\n" +
                kUtf8Prompt);
}

TEST(TerminalTest, OtherTerminalsAndRedirectionGetShiftJis) {
  const std::string shift_jis =
      "\x82\x62\x8c\xbe\x8c\xea\x83R\x83\x81\x83\x93\x83g\x82\xcc\x83]\x83y"
      "\x83\x8a\x83\x80\x81I\n"
      "1\x8c\xc2\x82\xcc\x83t\x83@\x83\x43\x83\x8b\x82\xf0\x8f\x88\x97\x9d"
      "\x82\xb5\x82\xdc\x82\xb7\n"
      "1\x8c\xc2\x96\xda\x83t\x83@\x83\x43\x83\x8b missing.c \x82\xf0\x8f\x88"
      "\x97\x9d\x82\xb5\x82\xc4\x82\xdc\x82\xb7\x81\x42\n"
      "\x83t\x83@\x83\x43\x83\x8b missing.c \x82\xcd\x8aJ\x82\xaf\x82\xdc\x82"
      "\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\n" +
      kShiftJisPrompt;
  std::string on_terminal;
  // Replacing byte by byte cannot split a character, as a newline is never the second byte of a
  // Shift_JIS pair.
  for (char c : shift_jis)
    on_terminal += c == '\n' ? std::string("\r\n") : std::string(1, c);

  // Each run lacks one condition for UTF-8: first the locale, then the terminal. The pipe leaves
  // newlines as they are.
  EXPECT_EQ(RunTool("C", true, kShiftJisPrompt), on_terminal);
  EXPECT_EQ(RunTool("C.UTF-8", false, kShiftJisPrompt), shift_jis);
}

}  // namespace
