#ifndef UNNEST_TOOL_DRIVER_H_
#define UNNEST_TOOL_DRIVER_H_

#include <cstdio>

#include "tool/console.h"
#include "tool/folder.h"
#include "tool/read_ahead.h"
#include "tool/stream_ops.h"

// The whole run: the banner; the list of paths, a folder standing for the
// sources below it (SourceList), made whole before anything is opened; the
// number of paths; each path in order with its index line and its rewrite;
// then the prompt, which is flushed out before one character is read from
// in. While each file is processed, the next ones are read ahead
// (ReadAhead); the readers are stopped before the prompt. Every argument is a
// path, also one that begins with '-' or '/'. Returns the exit status, always
// 0.
int RunTool(int argument_count, const char* const* arguments, Console& console,
            std::FILE* in, const StreamOps& ops = RealStreamOps(),
            const FolderOps& folder_ops = RealFolderOps(),
            const ReadAheadOps& read_ahead_ops = RealReadAheadOps());

#endif  // UNNEST_TOOL_DRIVER_H_
