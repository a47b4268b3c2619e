#ifndef UNNEST_TOOL_DRIVER_H_
#define UNNEST_TOOL_DRIVER_H_

#include <cstdio>

#include "tool/console.h"
#include "tool/stream_ops.h"

// The whole run: banner, the number of paths, then each path in order with
// its index line and its rewrite, then the prompt, which is flushed out
// before one character is read from in. Every argument is a path, also one
// that begins with '-' or '/'. Returns the exit status, always 0.
int RunTool(int path_count, const char* const* paths, Console& console,
            std::FILE* in, const StreamOps& ops = RealStreamOps());

#endif  // UNNEST_TOOL_DRIVER_H_
