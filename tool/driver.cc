#include "tool/driver.h"

#include <string>

#include "tool/process_file.h"
#include "tool/read_ahead.h"
#include "tool/source_list.h"

int RunTool(int argument_count, const char* const* arguments, Console& console,
            std::FILE* in, const StreamOps& ops, const FolderOps& folder_ops,
            const ReadAheadOps& read_ahead_ops) {
  console.Banner();
  ReadAhead look_up(argument_count, arguments, read_ahead_ops);
  const SourceList sources(argument_count, arguments, folder_ops);
  look_up.Finish();
  console.FileCount(sources.Size());
  ReadAhead read_ahead(sources, read_ahead_ops);
  for (std::size_t i = 0; i < sources.Size(); ++i) {
    read_ahead.Reached(i);
    const std::string shown = sources.ShownPath(i);
    console.FileIndex(i + 1, shown.c_str());
    if (sources.Unlisted(i)) {
      console.OpenFailed(shown.c_str());
    } else {
      ProcessFile(sources.OpenPath(i).c_str(), shown.c_str(), console, ops);
    }
  }
  read_ahead.Finish();  // no reader runs while the prompt waits
  console.Prompt();
  console.Flush();
  std::fgetc(in);  // the answer itself does not matter
  return 0;
}
