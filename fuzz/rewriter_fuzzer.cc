// Rewrites a temporary file holding the input while one chosen stream call
// fails, then checks the file against the byte-at-a-time result: every
// replacement before the failure is there, none after it, no other byte
// changed, nothing written to a file the check refuses, and the unfinished
// line printed exactly when a call failed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filter/comment_nesting_filter.h"
#include "reading/rewrite_check.h"
#include "tests/support/rewrite_check_model.h"
#include "tool/console.h"
#include "tool/process_file.h"

namespace {

enum Fault { kNone, kRead, kSeek, kWrite, kClose, kFaultCount };

Fault fault = kNone;
int fault_index = 0;
int calls = 0;

std::size_t Read(char* buffer, std::size_t size, std::FILE* file) {
  if (fault == kRead && calls++ == fault_index) return 0;
  return RealStreamOps().read(buffer, size, file);
}
bool Failed(std::FILE* file) {
  return (fault == kRead && calls > fault_index) ||
         RealStreamOps().failed(file);
}
int Seek(std::FILE* file, std::uint64_t offset) {
  if (fault == kSeek && calls++ == fault_index) return -1;
  return RealStreamOps().seek(file, offset);
}
int WriteAt(std::FILE* file, std::uint64_t offset, unsigned char byte) {
  if (fault == kWrite && calls++ == fault_index) return -1;
  return RealStreamOps().write_at(file, offset, byte);
}
int Close(std::FILE* file) {
  int result = RealStreamOps().close(file);
  return fault == kClose ? EOF : result;
}
const StreamOps kOps = {Read, Failed, Seek, WriteAt, Close};

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  fault = static_cast<Fault>(data[0] % kFaultCount);
  fault_index = data[1] % 8;
  calls = 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

  // Where the byte-at-a-time filter changes a byte, in order.
  CommentNestingFilter filter("/*", "*/");
  std::vector<std::size_t> changes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (filter.Translate(text[i]) != text[i]) changes.push_back(i);
  }
  // The input is smaller than one read, so the calls are: read 0, up to
  // the first change; with a change, seek 0 back to the start and read 1,
  // the check; then seek 1 back to the start and read 2, to count lines
  // for a refusal or to rewrite; when rewriting, a write for each change;
  // then the close.
  const bool any_change = !changes.empty();
  const bool refused = any_change && rewrite_check_model::Check(text).outcome !=
                                         CheckResult::kSafe;
  const std::size_t index = static_cast<std::size_t>(fault_index);
  std::size_t kept = refused ? 0 : changes.size();
  bool fails = fault == kClose;
  if ((fault == kRead && (index == 0 || (any_change && index <= 2))) ||
      (fault == kSeek && any_change && index <= 1)) {
    kept = 0, fails = true;
  }
  if (!refused && fault == kWrite && index < changes.size()) {
    kept = index, fails = true;
  }
  std::string expected = text;
  for (std::size_t i = 0; i < kept; ++i) expected[changes[i]] = ' ';

  char path[] = "/tmp/unnest-fuzz-XXXXXX";
  int fd = mkstemp(path);
  Check(fd >= 0);
  Check(write(fd, text.data(), text.size()) ==
        static_cast<ssize_t>(text.size()));
  close(fd);

  std::FILE* output = std::tmpfile();
  Console console(output, ConsoleEncoding::kShiftJis);
  FileResult result = ProcessFile(path, console, kOps);
  long printed = std::ftell(output);
  std::fclose(output);

  Check(ReadAll(path) == expected);
  Check((result == FileResult::kUnfinished) == fails);
  Check(fails || (result == FileResult::kRefused) == refused);
  Check(fails || refused ? printed > 0 : printed == 0);
  unlink(path);
  return 0;
}
