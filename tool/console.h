#ifndef UNNEST_TOOL_CONSOLE_H_
#define UNNEST_TOOL_CONSOLE_H_

#include <cstdio>

#include "tool/messages.h"
#include "tool/platform.h"

// Prints the tool's progress texts to one stream in one encoding. Paths are
// shown as given; numbers in decimal.
class Console {
 public:
  Console(std::FILE* out, ConsoleEncoding encoding)
      : out(out), encoding(encoding) {}

  void Banner() { Print(Message::kBanner, 0, nullptr); }
  void FileCount(long count) { Print(Message::kFileCount, count, nullptr); }
  void FileIndex(long index, const char* path) {
    Print(Message::kFileIndex, index, path);
  }
  void OpenFailed(const char* path) { Print(Message::kOpenFailed, 0, path); }
  void Unfinished(const char* path) { Print(Message::kUnfinished, 0, path); }
  void Prompt() { Print(Message::kPrompt, 0, nullptr); }

  // Pushes everything printed so far out to the stream's destination.
  void Flush() { std::fflush(out); }

 private:
  void Print(Message message, long number, const char* path);

  std::FILE* out;
  ConsoleEncoding encoding;
};

#endif  // UNNEST_TOOL_CONSOLE_H_
