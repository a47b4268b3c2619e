#include "tool/file_text.h"

bool FileText::Rewind() {
  const std::uint64_t start = form_known ? TextStart(form) : 0;
  at_end = false;
  file_position = start;
  return ops.seek(file, start) == 0;
}

bool FileText::Next(std::size_t* size) {
  const std::size_t read = ops.read(buffer, kChunkSize, file);
  if (read < kChunkSize && ops.failed(file)) return false;
  // A short read without an error is the end of the file.
  at_end = read < kChunkSize;
  file_position += read;
  std::size_t skip = 0;
  if (!form_known) {
    form = FormOf(buffer, buffer + read);
    form_known = true;
    skip = static_cast<std::size_t>(TextStart(form));
  }
  if (form == SourceForm::kBytes) {
    *size = read;
    return true;
  }
  // Every chunk but the last holds whole units: reads start at even
  // offsets and are of an even size. A last odd byte is no unit.
  *size = (read - skip) / 2;
  NarrowUnits(form, buffer + skip, *size, buffer);
  return true;
}
