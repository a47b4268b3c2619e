// Processes a temporary file holding the input while one chosen stream call
// fails, then checks the file against the plain form of the tool's
// decision: every replacement before the failure is there, none after it,
// no other byte changed, nothing written to a file that is left alone or
// refused, and the unfinished line printed exactly when a call failed. A
// text that is valid UTF-8 is processed again as UTF-16 in either order,
// with the same fault: the file must come out as the UTF-16 form of what
// the text gave, with the same console bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/decision_model.h"
#include "tests/support/utf16.h"
#include "tool/console.h"
#include "tool/file_text.h"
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
int ReplaceAt(std::FILE* file, std::uint64_t offset, unsigned char expected,
              unsigned char replacement) {
  if (fault == kWrite && calls++ == fault_index) return -1;
  return RealStreamOps().replace_at(file, offset, expected, replacement);
}
int Close(std::FILE* file) {
  int result = RealStreamOps().close(file);
  return fault == kClose ? EOF : result;
}
const StreamOps kOps = {Read, Failed, Seek, ReplaceAt, Close};

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

struct Run {
  FileResult result;
  std::string after;    // the file
  std::string printed;  // the console bytes
};

// Processes a file at path holding bytes, with the fault armed afresh.
Run Process(const char* path, const std::string& bytes) {
  calls = 0;
  std::FILE* file = std::fopen(path, "wb");
  Check(file != nullptr);
  Check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  Check(std::fclose(file) == 0);
  std::FILE* output = std::tmpfile();
  Console console(output, ConsoleEncoding::kShiftJis);
  Run run;
  run.result = ProcessFile(path, console, kOps);
  std::fflush(output);
  std::rewind(output);
  int c;
  while ((c = std::fgetc(output)) != EOF) run.printed += static_cast<char>(c);
  std::fclose(output);
  run.after = ReadAll(path);
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  fault = static_cast<Fault>(data[0] % kFaultCount);
  fault_index = data[1] % 8;
  calls = 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

  // The input is smaller than one read, so the stream calls follow from
  // the step that decides: read 0 finds the filter's first change, and the
  // reading for marks goes on from that chunk. Each later pass seeks back
  // to the start and reads once: the filter's check, the nesting
  // reading's check, the innermost opener of a comment that never closes,
  // the line count of a refusal; a file the filter does not change, read
  // once, is refused on the chunk read 0 left, with the line count alone;
  // where the nesting reading finds nothing to mend, the file is read once
  // more for its marks, and refused with the line count.
  // Then the close; a file with a change to
  // write is opened again for update, and the rewrite reads it from its
  // start with a write for each replaced byte, reads it once more to prove
  // it, then closes it. Every close
  // fails under kClose, the first one before anything is written.
  const decision_model::Decision decision = decision_model::DecideFile(text);
  using Decision = decision_model::Decision;
  int passes = 0;  // after read 0
  switch (decision.step) {
    case Decision::kNoChange:
    case Decision::kClean:
      break;
    case Decision::kFilter:  // the check, the rewrite
      passes = 2;
      break;
    case Decision::kNoNest:  // the filter's check, the nesting reading's,
      passes = 3;            // the reading for marks
      break;
    case Decision::kRefusedNothingToMend:  // and the line count
      passes = 4;
      break;
    case Decision::kNesting:  // both checks, the rewrite
      passes = 3;
      break;
    case Decision::kRefused:
      passes =
          decision.refusal.outcome == CheckResult::kCommentNeverCloses ? 4 : 3;
      break;
    case Decision::kRefusedWithoutNest:
      passes = 1;
      break;
  }
  std::vector<std::size_t> changes;  // the bytes written, in order
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (decision.after[i] != text[i]) changes.push_back(i);
  }
  const bool refused = decision.action == Decision::kRefuse;
  const std::size_t index = static_cast<std::size_t>(fault_index);
  std::size_t kept = changes.size();
  bool fails = fault == kClose;
  if (fault == kClose) kept = 0;
  if ((fault == kRead && index <= static_cast<std::size_t>(passes)) ||
      (fault == kSeek && index < static_cast<std::size_t>(passes))) {
    kept = 0, fails = true;
  }
  if (fault == kWrite && index < changes.size()) kept = index, fails = true;
  // A file written to its last change is then proven: one more seek and
  // read from its start (the text is one chunk), which, failing, leave
  // every replacement made and the file unfinished.
  if (!refused && !changes.empty() && !fails &&
      ((fault == kSeek && index == static_cast<std::size_t>(passes)) ||
       (fault == kRead && index == static_cast<std::size_t>(passes) + 1))) {
    fails = true;
  }
  std::string expected = text;
  for (std::size_t i = 0; i < kept; ++i) expected[changes[i]] = ' ';

  char path[] = "/tmp/unnest-fuzz-XXXXXX";
  int fd = mkstemp(path);
  Check(fd >= 0);
  close(fd);

  const Run run = Process(path, text);
  Check(run.after == expected);
  Check((run.result == FileResult::kUnfinished) == fails);
  Check(fails || (run.result == FileResult::kRefused) == refused);
  Check(fails || refused ? !run.printed.empty() : run.printed.empty());

  // Within one read as UTF-16 too, so that the stream calls stay the same.
  if (IsValidUtf8(text) && 2 * text.size() + 2 < FileText::kChunkSize) {
    for (SourceForm form :
         {SourceForm::kUtf16LittleEndian, SourceForm::kUtf16BigEndian}) {
      const Run as_utf16 = Process(path, InForm(text, form));
      Check(as_utf16.after == InForm(run.after, form));
      Check(as_utf16.result == run.result);
      Check(as_utf16.printed == run.printed);
    }
  }
  unlink(path);
  return 0;
}
