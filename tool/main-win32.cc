#include <string>
#include <vector>

#include "tool/console.h"
#include "tool/driver.h"
#include "tool/platform-win32.h"
#include "tool/platform.h"

// The UTF-16 command line, so that names outside the ANSI code page survive.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) paths.push_back(Utf16ToUtf8(argv[i]));
  std::vector<const char*> path_pointers;
  for (const std::string& path : paths) path_pointers.push_back(path.c_str());

  InstallInterruptHandling();
  Console console(stdout, ChooseConsoleEncoding(stdout));
  return RunTool(static_cast<int>(path_pointers.size()), path_pointers.data(),
                 console, stdin);
}
