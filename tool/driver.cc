#include "tool/driver.h"

#include "tool/process_file.h"

int RunTool(int path_count, const char* const* paths, Console& console,
            std::FILE* in, const StreamOps& ops) {
  console.Banner();
  console.FileCount(path_count);
  for (int i = 0; i < path_count; ++i) {
    console.FileIndex(i + 1, paths[i]);
    ProcessFile(paths[i], console, ops);
  }
  console.Prompt();
  console.Flush();
  std::fgetc(in);  // the answer itself does not matter
  return 0;
}
