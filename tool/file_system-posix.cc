#include "tool/platform-posix.h"

// Plain POSIX tells no file system's kind; a pseudo-file that reports a size
// of 0 is still turned away by its reading (process_file.cc).
bool OnPseudoFileSystem(int, dev_t) { return false; }
