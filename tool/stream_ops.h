#ifndef UNNEST_TOOL_STREAM_OPS_H_
#define UNNEST_TOOL_STREAM_OPS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tool/platform.h"

// The stream calls the rewriter makes, gathered so that tests can count them
// or make one fail. The real set wraps the C library's buffered streams.
struct StreamOps {
  // Reads up to size bytes; returns how many. Fewer means end of file or an
  // error, which failed() then tells.
  std::size_t (*read)(char* buffer, std::size_t size, std::FILE* file);
  bool (*failed)(std::FILE* file);
  // Moves to an absolute byte offset; 0 on success.
  int (*seek)(std::FILE* file, std::uint64_t offset);
  // Writes replacement at an absolute byte offset where the file still
  // holds expected there, leaving the reading position to the next seek; 0
  // once written, else nothing is written (ReplaceByteAt).
  int (*replace_at)(std::FILE* file, std::uint64_t offset,
                    unsigned char expected, unsigned char replacement);
  // Returns 0 on success, EOF when the last buffered bytes could not be
  // written or the close failed.
  int (*close)(std::FILE* file);
  // Has the system write the file's data to the device; 0 once done
  // (SyncFile).
  int (*sync)(std::FILE* file) = SyncFile;
  // While the file is written: whether another program's open for writing
  // is held off and told (HoldOffOtherWriters), and whether one has come
  // since (OtherWriterWaits).
  bool (*hold_off_writers)(std::FILE* file) = HoldOffOtherWriters;
  bool (*writer_waits)(std::FILE* file) = OtherWriterWaits;
};

const StreamOps& RealStreamOps();

#endif  // UNNEST_TOOL_STREAM_OPS_H_
