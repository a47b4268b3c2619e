#include "tool/driver.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tool/memory_reserve.h"
#include "tool/process_file.h"
#include "tool/read_ahead.h"
#include "tool/source_list.h"

namespace {

// The files rewritten: each one's index in the list, and the lines of the
// comments each mended, all in one list, each file's after the one's before.
struct Rewritten {
  std::vector<std::uint32_t> files;
  std::vector<std::size_t> mended_end;  // in mended, of each file's lines
  LineSpans mended;
};

// What a folder run did, before its prompt: the files rewritten, each with
// the lines of its mended comments, then, where there are any, the number
// of files that need a look and the lines that named them, again. A file
// may have two (refused, then its close failed): it counts once.
void PrintSummary(const SourceList& sources, const Rewritten& rewritten,
                  Console& console) {
  console.RewrittenCount(rewritten.files.size());
  LineSpans spans;
  for (std::size_t i = 0; i < rewritten.files.size(); ++i) {
    const auto begin = rewritten.mended.begin();
    spans.assign(begin + (i == 0 ? 0 : rewritten.mended_end[i - 1]),
                 begin + rewritten.mended_end[i]);
    console.RewrittenPath(sources.ShownPath(rewritten.files[i]).c_str(), spans);
  }
  const std::vector<Console::FileLine>& lines = console.FileLines();
  if (lines.empty()) return;
  std::uint64_t files = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    files += i == 0 || lines[i].file != lines[i - 1].file;
  }
  console.CheckCount(files);
  for (const Console::FileLine& line : lines) {
    console.Repeat(line, sources.ShownPath(line.file - 1).c_str());
  }
}

}  // namespace

int RunTool(int argument_count, const char* const* arguments, Console& console,
            std::FILE* in, const StreamOps& ops, const FolderOps& folder_ops,
            const ReadAheadOps& read_ahead_ops) {
  console.Banner();
  // A heap spent from the start could not even throw: nothing is tried.
  const bool heap = HoldMemoryReserve();
  std::unique_ptr<const SourceList> list;
  if (heap) {
    ReadAhead look_up(argument_count, arguments, read_ahead_ops);
    try {
      list.reset(new SourceList(argument_count, arguments, folder_ops));
    } catch (const std::bad_alloc&) {
    }
    look_up.Finish();
  }
  if (!list) {
    // Not even the list could have its memory: each argument is named with
    // the open-failure line, and nothing is opened.
    if (!heap) console.KeepNoLines();
    console.FileCount(static_cast<std::uint64_t>(argument_count));
    for (int i = 0; i < argument_count; ++i) {
      console.FileIndex(static_cast<std::uint64_t>(i) + 1, arguments[i]);
      console.OpenFailed(arguments[i]);
    }
    console.Prompt();
    console.Flush();
    std::fgetc(in);
    return 0;
  }
  const SourceList& sources = *list;
  console.FileCount(sources.Size());
  Rewritten rewritten;
  // Only a run with a summary counts the lines of what it mends.
  LineSpans mended;
  LineSpans* const mended_lines = sources.HasFolder() ? &mended : nullptr;
  ReadAhead read_ahead(sources, read_ahead_ops);
  for (std::size_t i = 0; i < sources.Size(); ++i) {
    read_ahead.Reached(i);
    // Memory that a file cannot have gets that file the unfinished line,
    // after every line before it, and the run goes on.
    std::string shown;
    FileResult result = FileResult::kDone;
    try {
      shown = sources.ShownPath(i);
      console.FileIndex(i + 1, shown.c_str());
      Found found;
      found.walked = sources.Walked(i);
      found.listed_index = sources.ListedIndex(i);
      if (sources.Unlisted(i)) {
        console.OpenFailed(shown.c_str());
      } else {
        result = ProcessFile(sources.OpenPath(i).c_str(), shown.c_str(),
                             console, ops, found, mended_lines);
      }
    } catch (const std::bad_alloc&) {
      console.Unfinished(shown.c_str());
      console.Flush();
    }
    if (result == FileResult::kRewritten) {
      try {
        rewritten.mended.insert(rewritten.mended.end(), mended.begin(),
                                mended.end());
        rewritten.mended_end.push_back(rewritten.mended.size());
        rewritten.files.push_back(static_cast<std::uint32_t>(i));
      } catch (const std::bad_alloc&) {
        // Rewritten all the same; only the summary cannot name it. The
        // three lists are kept in step (shrinking allocates nothing).
        rewritten.mended_end.resize(rewritten.files.size());
        rewritten.mended.resize(
            rewritten.mended_end.empty() ? 0 : rewritten.mended_end.back());
      }
    }
    HoldMemoryReserve();  // where this file spent it
  }
  read_ahead.Finish();  // no reader runs while the prompt waits
  // A run without a folder prints what it always printed.
  if (sources.HasFolder()) PrintSummary(sources, rewritten, console);
  console.Prompt();
  console.Flush();
  std::fgetc(in);  // the answer itself does not matter
  return 0;
}
