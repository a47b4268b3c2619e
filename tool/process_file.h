#ifndef UNNEST_TOOL_PROCESS_FILE_H_
#define UNNEST_TOOL_PROCESS_FILE_H_

#include "tool/console.h"
#include "tool/stream_ops.h"

// Removes the nesting of block comments from one file, in place: every byte
// goes through a fresh CommentNestingFilter, and each byte that comes back
// changed is written over at its own offset. Nothing else is written, so a
// file without nested comments is only read, once, and the file keeps its
// length.
//
// Before the first byte is written, the whole rewritten text is checked
// (RewriteCheck): when a C compiler would read a changed comment otherwise,
// or the comment never closes, nothing is written and the refusal line
// names the line where it starts.
//
// A path that will not open, or that names anything but a regular file, gets
// the open-failure line. When a read, a reposition, a write or the close
// fails, the file is left at once with the unfinished line; the replacements
// already written stay, each one complete. No byte is written after a failed
// reposition, and none before the check has passed.
enum class FileResult { kDone, kNotOpened, kUnfinished, kRefused };

FileResult ProcessFile(const char* path, Console& console,
                       const StreamOps& ops = RealStreamOps());

#endif  // UNNEST_TOOL_PROCESS_FILE_H_
