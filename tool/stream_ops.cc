/*
 * Fills one shared StreamOps table with the C library's and the platform's calls.
 */
#include "tool/stream_ops.h"

#include "tool/platform.h"

namespace {

std::size_t ReadBytes(char* buffer, std::size_t size, std::FILE* file) {
  // Items of one byte make the result a byte count.
  return std::fread(buffer, 1, size, file);
}

bool StreamFailed(std::FILE* file) { return std::ferror(file) != 0; }

}  // namespace

const StreamOps& RealStreamOps() {
  // Filled by position, so the order must follow StreamOps's members.
  static const StreamOps ops = {
      ReadBytes,   StreamFailed, SeekToOffset,        ReplaceByteAt,
      std::fclose, SyncFile,     HoldOffOtherWriters, OtherWriterWaits};
  return ops;
}
