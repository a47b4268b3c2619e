#ifndef UNNEST_TOOL_FILE_TEXT_H_
#define UNNEST_TOOL_FILE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "reading/utf16_units.h"
#include "tool/stream_ops.h"

// One open file as the text every pass reads, chunk by chunk, into one
// buffer: its bytes, or for a UTF-16 file (SourceForm) one byte a unit. The
// form is told by the first chunk read from the file's start. Offsets the
// passes report are in the text; FileOffsetOf() gives the byte to write.
class FileText {
 public:
  // Large enough that reads are few: against 128 KiB, a large file takes
  // some 3% less; 512 KiB took more again. Most source files fit in one.
  // The tool's buffer is kept off the stack (process_file.cc).
  static constexpr std::size_t kChunkSize = std::size_t{256} * 1024;

  // The file stands at its start; buffer holds kChunkSize bytes.
  FileText(std::FILE* file, const StreamOps& ops, char* buffer)
      : file(file), ops(ops), buffer(buffer) {}

  // Back to the text's start; false when the reposition failed.
  bool Rewind();
  // Reads the next chunk of text into Buffer(): *size bytes, 0 at the end.
  // False when the read failed.
  bool Next(std::size_t* size);
  // The last chunk read was the end of the file.
  bool AtEnd() const { return at_end; }
  char* Buffer() const { return buffer; }

  std::uint64_t FileOffsetOf(std::uint64_t text_offset) const {
    return ::FileOffsetOf(form, text_offset);
  }
  // Where in the file the next chunk begins.
  std::uint64_t FilePosition() const { return file_position; }

 private:
  std::FILE* file;
  const StreamOps& ops;
  char* buffer;
  SourceForm form = SourceForm::kBytes;
  bool form_known = false;
  bool at_end = false;
  std::uint64_t file_position = 0;
};

#endif  // UNNEST_TOOL_FILE_TEXT_H_
