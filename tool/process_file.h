#ifndef UNNEST_TOOL_PROCESS_FILE_H_
#define UNNEST_TOOL_PROCESS_FILE_H_

#include "tool/console.h"
#include "tool/stream_ops.h"

// Removes the nesting of block comments from one file, in place, in one
// forward pass: every byte goes through a fresh CommentNestingFilter, and each
// byte that comes back changed is written over at its own offset. Nothing else
// is written, so a file without nested comments is only read, and the file
// keeps its length.
//
// A path that will not open, or that names anything but a regular file, gets
// the open-failure line. When a read, a reposition, a write or the close
// fails, the file is left at once with the unfinished line; the replacements
// already written stay, each one complete. No byte is written after a failed
// reposition.
enum class FileResult { kDone, kNotOpened, kUnfinished };

FileResult ProcessFile(const char* path, Console& console,
                       const StreamOps& ops = RealStreamOps());

#endif  // UNNEST_TOOL_PROCESS_FILE_H_
