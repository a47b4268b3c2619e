#ifndef UNNEST_TOOL_CONSOLE_H_
#define UNNEST_TOOL_CONSOLE_H_

#include <cstdint>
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
  void FileCount(std::uint64_t count) {
    Print(Message::kFileCount, count, nullptr);
  }
  void FileIndex(std::uint64_t index, const char* path) {
    Print(Message::kFileIndex, index, path);
  }
  void OpenFailed(const char* path) { Print(Message::kOpenFailed, 0, path); }
  void Unfinished(const char* path) { Print(Message::kUnfinished, 0, path); }
  // A file left as it was: from the given line on, a C compiler would read
  // a changed comment otherwise, or the comment never closes.
  void CommentsDiffer(const char* path, std::uint64_t line) {
    Print(Message::kCommentsDiffer, line, path);
  }
  void CommentNeverCloses(const char* path, std::uint64_t line) {
    Print(Message::kCommentNeverCloses, line, path);
  }
  void Prompt() { Print(Message::kPrompt, 0, nullptr); }

  // Pushes everything printed so far out to the stream's destination.
  void Flush() { std::fflush(out); }

 private:
  void Print(Message message, std::uint64_t number, const char* path);

  std::FILE* out;
  ConsoleEncoding encoding;
};

#endif  // UNNEST_TOOL_CONSOLE_H_
