// How ProcessFile opens a file: for reading alone to decide, for update only
// to write, and what it does where another program changes the file between
// the two opens or during the writes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/stream_probe.h"
#include "tests/support/test_files.h"
#include "tests/support/told.h"
#include "tests/support/utf16.h"
#include "tool/file_text.h"
#include "tool/platform.h"
#include "tool/process_file.h"

namespace {

namespace fs = std::filesystem;

const std::string kNest = "/* a /* b */ c */\n";
const std::string kMended = "/* a /  b *  c */\n";
// The filter would change it, but it reads clean: never to be written.
const std::string kBanner = "//****\n/* x */ int a;\n";
// A banner inside a nest: its comment never closes, with the nesting;
// refused, from line 1.
const std::string kRefused = "/* old:\n//****\nf(); /* x */\n*/\n";

// Overwrites the file as another program would, in place: the same file,
// with a modification time of its own.
void RewriteInPlace(const std::string& path, const std::string& bytes) {
  const auto before = fs::last_write_time(fs::u8path(path));
  {
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::in);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (fs::file_size(fs::u8path(path)) > bytes.size()) {
    fs::resize_file(fs::u8path(path), bytes.size());
  }
  fs::last_write_time(fs::u8path(path), before + std::chrono::hours(1));
}

class ProcessFileOpenTest : public ::testing::Test {
 protected:
  void SetUp() override { probe = Probe(); }

  TemporaryDirectory dir;
  std::string path = dir.PathOf("file.c");
};

// Between the decision and the open for update, another program replaces
// the file or changes it: what is written is decided again on what the
// stream opened for update reads, whatever the first reading decided.
TEST_F(ProcessFileOpenTest, DecidesAgainWhereTheFileChangedBeforeTheWrite) {
  const std::string other = dir.PathOf("other.c");
  struct {
    const char* name;
    std::string first, then;
    bool in_place;
    FileResult result;
    std::string after;
  } cases[] = {
      {"replaced by a file that reads clean", kNest, kBanner, false,
       FileResult::kDone, kBanner},
      {"replaced by a file to refuse", kNest, kRefused, false,
       FileResult::kRefused, kRefused},
      {"replaced by a nest elsewhere", kNest, "int x;\n" + kNest, false,
       FileResult::kRewritten, "int x;\n" + kMended},
      {"rewritten in place, same size, read clean", kNest,
       kBanner.substr(0, kNest.size() - 1) + "\n", true, FileResult::kDone,
       kBanner.substr(0, kNest.size() - 1) + "\n"},
      {"rewritten in place, longer, to refuse", kNest, kRefused + "\n\n", true,
       FileResult::kRefused, kRefused + "\n\n"},
      {"rewritten in place, shorter", kNest + kNest, kNest, true,
       FileResult::kRewritten, kMended},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, c.first);
    probe = Probe();
    probe.after_close = [&](int close) {
      if (close != 0) return;  // only the stream it was first read by
      if (c.in_place) {
        RewriteInPlace(path, c.then);
      } else {
        WriteFileBytes(other, c.then);
        fs::rename(fs::u8path(other), fs::u8path(path));
      }
    };
    CapturedOutput output;
    Console console(output.Stream(), ConsoleEncoding::kShiftJis);
    EXPECT_EQ(ProcessFile(path.c_str(), console, kProbeOps), c.result);
    EXPECT_EQ(ReadFileBytes(path), c.after);
    EXPECT_EQ(output.Bytes(), c.result != FileResult::kRefused
                                  ? std::string()
                                  : Told([&](Console& told) {
                                      told.CommentNeverCloses(path.c_str(), 1);
                                    }));
  }
}

// A replacement is written only over the byte it replaces, inside the file.
TEST_F(ProcessFileOpenTest, ReplacesAByteOnlyWhereItIsStillThere) {
  WriteFileBytes(path, "a/b*");
  std::FILE* file = OpenRegularFileForUpdate(path.c_str());
  ASSERT_NE(file, nullptr);
  std::setvbuf(file, nullptr, _IONBF, 0);
  struct {
    std::uint64_t offset;
    char expected;
    int result;
  } cases[] = {
      {1, '*', -1},  // another byte there
      {4, '*', -1},  // at the end: the file would grow
      {4096, '/', -1}, {3, '*', 0},
      {1, '/', 0},     {1, '/', -1},  // already replaced
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(ReplaceByteAt(file, c.offset,
                            static_cast<unsigned char>(c.expected), ' '),
              c.result);
  }
  std::fclose(file);
  EXPECT_EQ(ReadFileBytes(path), "a b ");
}

#ifndef _WIN32
// During the writes another program changes the file: a replacement is
// written only where the byte it replaces is still there, never at or past
// the file's end, and the file is then left with the unfinished line. (On
// Windows no other program can: the stream that writes shares reading
// alone.)
TEST_F(ProcessFileOpenTest, ReplacesOnlyBytesStillThere) {
  const std::string tail(300000, 'x');  // the last nest in a later chunk
  const std::string before = "/* /* */ */" + tail + "/* /* */ */";
  const std::string cut = "int main(void) { return; }";  // 26 bytes
  std::string first_changed = before;
  first_changed[4] = ' ';
  std::string second_taken = first_changed;
  second_taken[7] = 'Z';
  struct {
    const char* name;
    int at_write;  // before which replacement, counted from 0
    std::function<void()> change;
    std::string after;
  } cases[] = {
      // Truncated and written anew by another program: nothing may grow it
      // with zero bytes up to the offsets of the old text.
      {"cut short before a later chunk's replacement", 2,
       [&] { RewriteInPlace(path, cut); }, cut},
      {"the byte to replace changed", 1,
       [&] {
         std::fstream file(fs::u8path(path),
                           std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(7);
         file.put('Z');
       },
       second_taken},
      {"cut at the byte to replace", 1,
       [&] { fs::resize_file(fs::u8path(path), 7); },
       first_changed.substr(0, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, before);
    probe = Probe();
    probe.before_replace = [&](int write) {
      if (write == c.at_write) c.change();
    };
    CapturedOutput output;
    Console console(output.Stream(), ConsoleEncoding::kShiftJis);
    EXPECT_EQ(ProcessFile(path.c_str(), console, kProbeOps),
              FileResult::kUnfinished);
    EXPECT_TRUE(ReadFileBytes(path) == c.after);
    EXPECT_EQ(fs::file_size(fs::u8path(path)), c.after.size());
    EXPECT_EQ(probe.writes, c.at_write + 1);  // none after the first refused
    EXPECT_EQ(output.Bytes(),
              Told([&](Console& told) { told.Unfinished(path.c_str()); }));
  }
}

// A file of two chunks and a half, a nest in each KiB, as it is and
// mended; and the offsets the mend replaces, in order.
struct NestInEveryKib {
  static constexpr std::size_t kUnit = 1024;
  std::string before, after;
  std::vector<std::size_t> replaced;

  NestInEveryKib() {
    std::string unit = "/* outer /* inner */ outer */\n";
    unit += std::string(kUnit - unit.size() - 1, 'x') + "\n";
    while (before.size() < 5 * FileText::kChunkSize / 2) before += unit;
    after = before;
    for (std::size_t base = 0; base < before.size(); base += kUnit) {
      for (std::size_t at : {base + 10, base + 19}) {
        after[at] = ' ';
        replaced.push_back(at);
      }
    }
  }
  // The text with the replacements from the index-th on.
  std::string MendedFrom(std::size_t index) const {
    std::string text = before;
    for (std::size_t i = index; i < replaced.size(); ++i) {
      text[replaced[i]] = ' ';
    }
    return text;
  }
};

// During the writes another program changes the file where no check made
// before a write can see it: it renames its own copy over the path, saves
// the file in place (cut to nothing and written back whole, so that every
// byte still to replace is there again), or edits a chunk already written
// or the one being written after that chunk's hash was checked. After the
// last write the tool reads back what it wrote and looks at the path: the
// file gets the unfinished line and is not counted as rewritten.
TEST_F(ProcessFileOpenTest, ProvesAfterTheWritesThatTheFileIsAsDecided) {
  const NestInEveryKib file;
  constexpr std::size_t kUnit = NestInEveryKib::kUnit;
  // A replacement in the second chunk: unit 300's first.
  const int kAtWrite = 600;
  ASSERT_EQ(file.replaced[kAtWrite] / FileText::kChunkSize, 1u);
  const std::string copy = dir.PathOf("copy.c");
  auto put = [&](std::size_t at, char byte) {
    std::fstream out(fs::u8path(path),
                     std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    out.put(byte);
  };
  auto with = [](std::string text, std::size_t at, char byte) {
    text[at] = byte;
    return text;
  };
  const std::string saved_copy = "int saved; /* a /* b */ c */\n";
  struct {
    const char* name;
    std::function<void()> change;
    std::string after;
  } cases[] = {
      {"its own copy renamed over the path",
       [&] {
         WriteFileBytes(copy, saved_copy);
         fs::rename(fs::u8path(copy), fs::u8path(path));
       },
       saved_copy},
      {"saved in place, cut and written back whole",
       [&] {
         fs::resize_file(fs::u8path(path), 0);
         RewriteInPlace(path, file.before);
       },
       file.MendedFrom(kAtWrite)},
      {"a byte of text in a chunk already written",
       [&] { put(5 * kUnit + 500, 'y'); },
       with(file.after, 5 * kUnit + 500, 'y')},
      {"an outer opener turned into /+ in the chunk being written",
       [&] { put(310 * kUnit + 1, '+'); },
       with(file.after, 310 * kUnit + 1, '+')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, file.before);
    probe = Probe();
    probe.before_replace = [&](int write) {
      if (write == kAtWrite) c.change();
    };
    CapturedOutput output;
    Console console(output.Stream(), ConsoleEncoding::kShiftJis);
    EXPECT_EQ(ProcessFile(path.c_str(), console, kProbeOps),
              FileResult::kUnfinished);
    EXPECT_TRUE(ReadFileBytes(path) == c.after);
    EXPECT_EQ(output.Bytes(),
              Told([&](Console& told) { told.Unfinished(path.c_str()); }));
  }
}

#endif  // _WIN32

#ifdef __linux__
// Files of /proc and /sys are made as they are read, and a write sets
// something else than bytes: named on the command line, each gets the
// open-failure line and is left alone, whatever it reports as its size
// (0 for /proc, a page for /sys).
TEST_F(ProcessFileOpenTest, LeavesProcAndSysFilesAlone) {
  for (const char* pseudo :
       {"/proc/self/status", "/proc/self/cmdline", "/proc/sys/kernel/hostname",
        "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    SCOPED_TRACE(pseudo);
    if (!fs::exists(pseudo)) continue;
    probe = Probe();
    CapturedOutput output;
    Console console(output.Stream(), ConsoleEncoding::kShiftJis);
    EXPECT_EQ(ProcessFile(pseudo, console, kProbeOps), FileResult::kNotOpened);
    EXPECT_EQ(probe.reads, 0);
    EXPECT_EQ(probe.writes, 0);
    EXPECT_EQ(output.Bytes(),
              Told([&](Console& told) { told.OpenFailed(pseudo); }));
  }
}
#endif  // __linux__

#ifdef __linux__
// Whether the system gives leases in dir at all.
bool GivesLeases(const TemporaryDirectory& dir) {
  const std::string scratch = dir.PathOf("scratch");
  WriteFileBytes(scratch, "x");
  const int fd = open(scratch.c_str(), O_RDWR);
  const bool leases = fd >= 0 && fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
  if (fd >= 0) close(fd);
  return leases;
}

// On Linux the tool holds a lease while it writes a file: another
// program's open to write it, or to cut it, waits (here, opened without
// waiting, it is refused) and stops the writes at the end of the chunk in
// which it came, with the unfinished line; a reader waits, and the writes
// go on to the end.
TEST_F(ProcessFileOpenTest, StopsTheWritesWhereAnotherProgramOpensToWrite) {
  const NestInEveryKib file;
  const int kAtWrite = 600;  // in the second chunk
  std::size_t through_second_chunk = 0;
  while (file.replaced[through_second_chunk] < 2 * FileText::kChunkSize) {
    ++through_second_chunk;
  }
  std::string stopped = file.before;
  for (std::size_t i = 0; i < through_second_chunk; ++i) {
    stopped[file.replaced[i]] = ' ';
  }
  struct {
    const char* name;
    int flags;
    bool stops;
  } cases[] = {
      {"opened to write", O_WRONLY, true},
      {"opened to cut", O_WRONLY | O_TRUNC, true},
      {"opened to read", O_RDONLY, false},
  };
  if (!GivesLeases(dir)) GTEST_SKIP() << "the system gives no lease here";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, file.before);
    probe = Probe();
    probe.hold_off_writers = true;
    bool refused = false;
    probe.before_replace = [&](int write) {
      if (write != kAtWrite) return;
      const int fd = open(path.c_str(), c.flags | O_NONBLOCK);
      refused = fd < 0 && errno == EWOULDBLOCK;
      if (fd >= 0) close(fd);
    };
    CapturedOutput output;
    Console console(output.Stream(), ConsoleEncoding::kShiftJis);
    const FileResult result = ProcessFile(path.c_str(), console, kProbeOps);
    EXPECT_TRUE(refused) << "no lease held during the writes";
    EXPECT_EQ(result,
              c.stops ? FileResult::kUnfinished : FileResult::kRewritten);
    EXPECT_TRUE(ReadFileBytes(path) == (c.stops ? stopped : file.after));
    EXPECT_EQ(probe.writes, static_cast<int>(c.stops ? through_second_chunk
                                                     : file.replaced.size()));
    EXPECT_EQ(output.Bytes(), Told([&](Console& told) {
                if (c.stops) told.Unfinished(path.c_str());
              }));
  }
}

// Another process saves the file in place during the writes, as an editor
// does: its open to cut the file waits while the tool, told by the lease,
// stops at the end of the chunk in hand and closes the file; then it
// writes its own text. The file is that text, with the unfinished line.
TEST_F(ProcessFileOpenTest, LetsAnEditorsSaveInPlaceWaitAndStops) {
  if (!GivesLeases(dir)) GTEST_SKIP() << "the system gives no lease here";
  const NestInEveryKib file;
  const std::string saved = "int saved; /* a /* b */ c */\n";
  WriteFileBytes(path, file.before);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  const std::string inode = ":" + std::to_string(status.st_ino) + " ";
  // A lease being broken for this file, as /proc/locks lists it.
  auto breaking = [&] {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
      if (line.find("LEASE") != std::string::npos &&
          line.find("BREAKING") != std::string::npos &&
          line.find(inode) != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  probe = Probe();
  probe.hold_off_writers = true;
  pid_t editor = -1;
  bool waited = false;
  probe.before_replace = [&](int replacement) {
    if (replacement != 600) return;
    editor = fork();
    if (editor == 0) {
      // None of the tool's: the lease goes with the last of them.
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
      const bool wrote = fd >= 0 && write(fd, saved.data(), saved.size()) ==
                                        static_cast<ssize_t>(saved.size());
      _exit(wrote ? 0 : 1);
    }
    // Until the editor's open waits on the lease (at most 5 s).
    for (int look = 0; look < 5000 && !waited; ++look) {
      waited = breaking();
      if (!waited) usleep(1000);
    }
  };
  CapturedOutput output;
  Console console(output.Stream(), ConsoleEncoding::kShiftJis);
  const FileResult result = ProcessFile(path.c_str(), console, kProbeOps);
  ASSERT_GT(editor, 0);
  int editor_status = 0;
  ASSERT_EQ(waitpid(editor, &editor_status, 0), editor);
  EXPECT_TRUE(waited) << "the editor's open did not wait on a lease";
  EXPECT_TRUE(WIFEXITED(editor_status) && WEXITSTATUS(editor_status) == 0);
  EXPECT_EQ(result, FileResult::kUnfinished);
  EXPECT_EQ(ReadFileBytes(path), saved);
  EXPECT_LT(probe.writes, static_cast<int>(file.replaced.size()));
  EXPECT_EQ(output.Bytes(),
            Told([&](Console& told) { told.Unfinished(path.c_str()); }));
}
#endif  // __linux__

// A sync that fails after the last write (a device that fails at
// writeback, a full thin volume): every replacement is written, and the
// file gets the unfinished line.
TEST_F(ProcessFileOpenTest, GivesTheUnfinishedLineWhereTheSyncFails) {
  WriteFileBytes(path, kNest + kNest);
  probe = Probe();
  probe.fail_sync_at = 0;
  CapturedOutput output;
  Console console(output.Stream(), ConsoleEncoding::kShiftJis);
  EXPECT_EQ(ProcessFile(path.c_str(), console, kProbeOps),
            FileResult::kUnfinished);
  EXPECT_EQ(probe.syncs, 1);
  EXPECT_EQ(ReadFileBytes(path), kMended + kMended);
  EXPECT_EQ(output.Bytes(),
            Told([&](Console& told) { told.Unfinished(path.c_str()); }));
}

// An edit made between the check and the write pass, keeping the file's
// size and time, that the unkeyed hash this tool once kept took for no
// change: an outer "*/" turned into "*+", and 8 bytes of a // line 32
// bytes on that made up for it. It wrote the decided replacements into a
// text no decision had read; now the chunk's keyed hash differs, and
// nothing is written.
TEST_F(ProcessFileOpenTest, WritesNothingIntoAnEditCraftedToKeepAHash) {
  const std::string before = "/* outer /* inner */ outer */int a;\n// " +
                             std::string(60, '.') +
                             "\n/* x /* y */ z */\nint b;\n";
  std::string crafted = before;
  crafted[28] = '+';
  crafted.replace(56, 8, "\x04\x26\x83\x20....");
  WriteFileBytes(path, before);
  // A time the file keeps as it is set: on Windows (Wine) one in units of
  // 100 ns.
  fs::last_write_time(fs::u8path(path), fs::last_write_time(fs::u8path(path)));
  probe = Probe();
  probe.after_close = [&](int close) {
    if (close != 0) return;
    const auto time = fs::last_write_time(fs::u8path(path));
    RewriteInPlace(path, crafted);
    fs::last_write_time(fs::u8path(path), time);
  };
  CapturedOutput output;
  Console console(output.Stream(), ConsoleEncoding::kShiftJis);
  EXPECT_EQ(ProcessFile(path.c_str(), console, kProbeOps),
            FileResult::kUnfinished);
  EXPECT_EQ(probe.writes, 0);
  EXPECT_EQ(ReadFileBytes(path), crafted);
  EXPECT_EQ(output.Bytes(),
            Told([&](Console& told) { told.Unfinished(path.c_str()); }));
}

// Another program changes a file the tool has decided to rewrite: between
// the two opens, before the write pass reads anything, or between two of
// its chunks. The write pass writes only in chunks that read as the ones
// checked, up to the first that does not: the file then holds the other
// program's bytes and the replacements of the chunks before, and gets the
// unfinished line. Where the change shows in the file's size or
// modification time before the second open, the file is decided again on
// what it holds then, as a run on that text would.
TEST_F(ProcessFileOpenTest, WritesOnlyTheTextItChecked) {
  constexpr std::size_t kChunk = FileText::kChunkSize;
  constexpr std::size_t kUnit = 1024;
  std::string unit = "/* outer /* inner */ outer */\n";
  unit += std::string(kUnit - unit.size() - 1, 'x') + "\n";
  std::string whole_text, whole_mended;
  for (std::size_t i = 0; i < 3 * kChunk / kUnit; ++i) whole_text += unit;
  whole_mended = whole_text;
  for (std::size_t base = 0; base < whole_text.size(); base += kUnit) {
    whole_mended[base + 10] = ' ';
    whole_mended[base + 19] = ' ';
  }
  enum Moment { kBetweenOpens, kBeforeWrites, kBetweenChunks };
  const char* const kMomentNames[] = {"between the opens",
                                      "before the write pass",
                                      "between two chunks of the write pass"};
  struct Change {
    const char* name;
    // The file's new bytes, from what it holds and the text offset of a
    // unit that lies in its second chunk; in the file's form.
    std::function<std::string(std::string, std::size_t, SourceForm)> make;
    bool keeps_time;
  };
  auto units = [](const std::string& ascii, SourceForm form) {
    return InForm(ascii, form).substr(TextStart(form));
  };
  auto at = [](std::size_t text_offset, SourceForm form) {
    return form == SourceForm::kBytes ? text_offset : 2 + 2 * text_offset;
  };
  // Another program's text over the file's, at an offset in the unit.
  auto over = [&](std::size_t in_unit, const std::string& piece) {
    return [=](std::string file, std::size_t unit_at, SourceForm form) {
      const std::string bytes = units(piece, form);
      return file.replace(at(unit_at + in_unit, form), bytes.size(), bytes);
    };
  };
  const Change changes[] = {
      // What the tool once wrote over as a nest of its own.
      {"a string holding a nest, of the same length, over text",
       over(100, "s = \"/* a /* b */ c */\";"), false},
      {"an opener turned into /+", over(10, "+"), false},
      {"cut short",
       [&](std::string file, std::size_t unit_at, SourceForm form) {
         return file.substr(0, at(unit_at + 500, form));
       },
       false},
      {"grown by a nest",
       [&](std::string file, std::size_t, SourceForm form) {
         return file + units("/* a /* b */ c */\n", form);
       },
       false},
      {"a byte of text, keeping the size and the time", over(200, "y"), true},
  };
  std::vector<Moment> moments = {kBetweenOpens};
#ifndef _WIN32
  // On Windows no other program can write while the tool's stream for
  // writing is open: it shares reading alone.
  moments.insert(moments.end(), {kBeforeWrites, kBetweenChunks});
#endif
  // Files of two chunks and a half, and of three whole chunks, where the
  // read that finds the end finds no byte.
  for (auto [form, whole] : {std::pair(SourceForm::kBytes, false),
                             std::pair(SourceForm::kBytes, true),
                             std::pair(SourceForm::kUtf16LittleEndian, false),
                             std::pair(SourceForm::kUtf16LittleEndian, true),
                             std::pair(SourceForm::kUtf16BigEndian, true)}) {
    const std::size_t size =
        !whole ? 5 * kChunk / 2
               : (3 * kChunk - TextStart(form)) / (at(1, form) - at(0, form));
    const std::string before = InForm(whole_text.substr(0, size), form);
    const std::string after = InForm(whole_mended.substr(0, size), form);
    ASSERT_EQ(before.size() % kChunk == 0, whole);
    // The first unit whose bytes all lie in the file's second chunk.
    const std::size_t second_chunk_unit =
        ((kChunk - TextStart(form)) / (at(1, form) - at(0, form)) / kUnit + 1) *
        kUnit;
    for (Moment moment : moments) {
      for (const Change& change : changes) {
        SCOPED_TRACE(std::string(change.name) + ", " + kMomentNames[moment] +
                     ", " + NameOf(form) + (whole ? ", whole chunks" : ""));
        const std::string changed =
            change.make(before, second_chunk_unit, form);
        ASSERT_GE(at(second_chunk_unit, form), kChunk);
        FileResult result;
        std::string expected, told;
        if (moment == kBetweenOpens && !change.keeps_time) {
          // Decided again: as a run on the changed file.
          WriteFileBytes(path, changed);
          CapturedOutput output;
          Console console(output.Stream(), ConsoleEncoding::kShiftJis);
          result = ProcessFile(path.c_str(), console);
          expected = ReadFileBytes(path);
          told = output.Bytes();
        } else {
          // The replacements of the chunks before the first that differs.
          std::size_t differs = 0;
          while (differs < before.size() && differs < changed.size() &&
                 before[differs] == changed[differs]) {
            ++differs;
          }
          const std::size_t written = differs / kChunk * kChunk;
          ASSERT_GE(written, kChunk);
          result = FileResult::kUnfinished;
          expected = after.substr(0, written) + changed.substr(written);
          told =
              Told([&](Console& console) { console.Unfinished(path.c_str()); });
        }

        WriteFileBytes(path, before);
        // A time the file keeps as it is set: on Windows (Wine) one in
        // units of 100 ns.
        fs::last_write_time(fs::u8path(path),
                            fs::last_write_time(fs::u8path(path)));
        probe = Probe();
        auto apply = [&] {
          const auto time = fs::last_write_time(fs::u8path(path));
          // What it holds now, with the replacements made so far.
          const std::string now = ReadFileBytes(path);
          const std::string bytes = change.make(now, second_chunk_unit, form);
          {
            std::ofstream out(fs::u8path(path),
                              std::ios::binary | std::ios::in);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
          }
          if (bytes.size() < now.size()) {
            fs::resize_file(fs::u8path(path), bytes.size());
          }
          fs::last_write_time(
              fs::u8path(path),
              change.keeps_time ? time : time + std::chrono::hours(1));
        };
        probe.after_close = [&](int close) {
          if (close == 0 && moment == kBetweenOpens) apply();
        };
        int update_reads = 0;
        probe.before_read = [&](int) {
          if (probe.closes != 1) return;  // not the stream opened for update
          if (update_reads++ == (moment == kBeforeWrites ? 0 : 1) &&
              moment != kBetweenOpens) {
            apply();
          }
        };
        CapturedOutput output;
        Console console(output.Stream(), ConsoleEncoding::kShiftJis);
        EXPECT_EQ(ProcessFile(path.c_str(), console, kProbeOps), result);
        EXPECT_TRUE(ReadFileBytes(path) == expected);
        EXPECT_EQ(output.Bytes(), told);
      }
    }
  }
}

// A read-only file is read: one that needs nothing goes through without a
// word, a refusal is told as ever, and only one with a change to write gets
// the open-failure line, and stays as it was.
TEST_F(ProcessFileOpenTest, ReadsReadOnlyFilesAndOpensForUpdateOnlyToWrite) {
  struct {
    const char* name;
    std::string text;
    FileResult result;
  } cases[] = {
      {"nothing to change", "int a; /* x */\n", FileResult::kDone},
      {"reads clean", kBanner, FileResult::kDone},
      {"refused", kRefused, FileResult::kRefused},
      {"a nest", kNest, FileResult::kNotOpened},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, c.text);
    MakeReadOnly(path);
    if (!ReadOnlyBinds(path)) {
      MakeWritable(path);
      GTEST_SKIP() << "a read-only file is written here all the same";
    }
    CapturedOutput output;
    const int result = WherePermissionsBind([&] {
      Console console(output.Stream(), ConsoleEncoding::kShiftJis);
      const FileResult processed = ProcessFile(path.c_str(), console);
      console.Flush();
      return static_cast<int>(processed);
    });
    MakeWritable(path);
    EXPECT_EQ(result, static_cast<int>(c.result));
    EXPECT_EQ(ReadFileBytes(path), c.text);
    EXPECT_EQ(output.Bytes(), Told([&](Console& told) {
                if (c.result == FileResult::kRefused) {
                  told.CommentNeverCloses(path.c_str(), 1);
                } else if (c.result == FileResult::kNotOpened) {
                  told.OpenFailed(path.c_str());
                }
              }));
  }
}

}  // namespace
