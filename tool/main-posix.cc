/*
 * Runs the tool over the command line's paths.
 */
#include <cstdio>

#include "tool/console.h"
#include "tool/driver.h"
#include "tool/platform.h"

int main(int argc, char** argv) {
  // Must precede any write, which SIGXFSZ could otherwise end.
  InstallInterruptHandling();
  Console console(stdout, ChooseConsoleEncoding(stdout));
  return RunTool(argc - 1, argv + 1, console, stdin);
}
