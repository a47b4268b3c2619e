#ifndef UNNEST_TOOL_CONSOLE_H_
#define UNNEST_TOOL_CONSOLE_H_

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "tool/mended_lines.h"
#include "tool/messages.h"
#include "tool/platform.h"

// Prints the tool's progress texts to one stream in one encoding. Paths are
// shown as given; numbers in decimal.
//
// Every line that names a file needing a look (could not be opened, not
// processed to its end, refused) is also kept, a few bytes each with the
// number of the index line it followed, so that a run's summary can print
// it again as it was.
class Console {
 public:
  struct FileLine {
    std::uint64_t file;  // the number of the index line before it
    std::uint64_t number;
    Message message;
  };

  Console(std::FILE* out, ConsoleEncoding encoding)
      : out(out), encoding(encoding) {}

  void Banner() { Print(Message::kBanner, 0, nullptr); }
  void FileCount(std::uint64_t count) {
    Print(Message::kFileCount, count, nullptr);
  }
  void FileIndex(std::uint64_t index, const char* path) {
    current_file = index;
    Print(Message::kFileIndex, index, path);
  }
  void OpenFailed(const char* path) {
    PrintFileLine(Message::kOpenFailed, 0, path);
  }
  void Unfinished(const char* path) {
    PrintFileLine(Message::kUnfinished, 0, path);
  }
  // A file left as it was: from the given line on, a C compiler would read
  // a changed comment otherwise, or the comment never closes.
  void CommentsDiffer(const char* path, std::uint64_t line) {
    PrintFileLine(Message::kCommentsDiffer, line, path);
  }
  void CommentNeverCloses(const char* path, std::uint64_t line) {
    PrintFileLine(Message::kCommentNeverCloses, line, path);
  }
  void Prompt() { Print(Message::kPrompt, 0, nullptr); }

  // The summary's lines: the number of files rewritten, each of their
  // paths with the lines of its mended comments, the number of files the
  // lines kept name, and each line again, with the path it named.
  void RewrittenCount(std::uint64_t count) {
    Print(Message::kRewrittenCount, count, nullptr);
  }
  void RewrittenPath(const char* path, const LineSpans& mended) {
    Print(Message::kRewrittenPath, 0, path, &mended);
  }
  void CheckCount(std::uint64_t count) {
    Print(Message::kCheckCount, count, nullptr);
  }
  void Repeat(const FileLine& line, const char* path) {
    Print(line.message, line.number, path);
  }
  const std::vector<FileLine>& FileLines() const { return file_lines; }
  // Where nothing may be allocated: the lines are printed, never kept.
  void KeepNoLines() { keep_lines = false; }

  // Pushes everything printed so far out to the stream's destination.
  void Flush() { std::fflush(out); }

 private:
  void Print(Message message, std::uint64_t number, const char* path,
             const LineSpans* lines = nullptr);
  void PrintOrThrow(Message message, std::uint64_t number, const char* path,
                    const LineSpans* lines);
  // The line is printed whatever memory is left; only the summary may then
  // miss it.
  void PrintFileLine(Message message, std::uint64_t number, const char* path) {
    Print(message, number, path);
    if (!keep_lines) return;
    try {
      file_lines.push_back({current_file, number, message});
    } catch (const std::bad_alloc&) {
    }
  }

  std::FILE* out;
  ConsoleEncoding encoding;
  std::uint64_t current_file = 0;
  std::vector<FileLine> file_lines;
  bool keep_lines = true;
};

#endif  // UNNEST_TOOL_CONSOLE_H_
