#include "tool/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/support/test_files.h"
#include "tests/support/utf16.h"
#include "tool/driver.h"
#include "tool/platform.h"
#include "tool/read_ahead_platform.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// What the readers did, through ops that stand for the platform's.
struct Record {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> opened;
  std::vector<std::string> looked_up;
  std::vector<std::thread::id> looked_up_on;  // by each look-up
  std::map<std::intptr_t, std::vector<std::uint64_t>> offsets;  // by file
  std::set<const char*> buffers;
  std::set<std::thread::id> readers;  // that opened or looked up a path
  bool look_ups_wait = false;         // as if each went to the disk
  int names_cold_from = 1 << 30;      // and those of "pN" from this N on
  std::size_t closed = 0;
  int reading = 0;  // reads in progress
  int reads = 0;
  int reads_after_finish = 0;
  bool finishing = false;
  std::uint64_t file_size = 0;
  std::intptr_t cold_from = 0;  // files from this number on are not cached
  milliseconds read_time{0};

  // Wait until at least count paths were opened, or closed; false after a
  // while.
  bool WaitForOpens(std::size_t count) {
    std::unique_lock<std::mutex> held(mutex);
    return changed.wait_for(held, std::chrono::seconds(20),
                            [&] { return opened.size() >= count; });
  }
  // Waits until the path was opened and every file opened was closed.
  bool WaitUntilDoneWith(const std::string& path) {
    std::unique_lock<std::mutex> held(mutex);
    return changed.wait_for(held, std::chrono::seconds(20), [&] {
      return closed == opened.size() &&
             std::find(opened.begin(), opened.end(), path) != opened.end();
    });
  }
  bool WaitForCloses(std::size_t count) {
    std::unique_lock<std::mutex> held(mutex);
    return changed.wait_for(held, std::chrono::seconds(20),
                            [&] { return closed >= count; });
  }
  std::multiset<std::string> Opened() {
    std::lock_guard<std::mutex> held(mutex);
    return {opened.begin(), opened.end()};
  }
};
Record* record = nullptr;

bool RecordLookUp(const char* path) {
  // A look-up that waits takes a disk's time, so that more readers have a
  // part in the listing.
  const bool waits =
      record->look_ups_wait || std::atoi(path + 1) >= record->names_cold_from;
  if (waits) std::this_thread::sleep_for(milliseconds(2));
  std::lock_guard<std::mutex> held(record->mutex);
  record->looked_up.push_back(path);
  record->looked_up_on.push_back(std::this_thread::get_id());
  record->readers.insert(std::this_thread::get_id());
  record->changed.notify_all();
  return waits;
}

// Each path "pN" opens as a file of record->file_size bytes, its handle N.
bool RecordOpen(const char* path, AheadFile* file) {
  std::lock_guard<std::mutex> held(record->mutex);
  record->opened.push_back(path);
  record->readers.insert(std::this_thread::get_id());
  record->changed.notify_all();
  file->handle = std::atoi(path + 1);
  file->size = record->file_size;
  return record->file_size > 0;
}
bool RecordInCache(const AheadFile& file, char*) {
  return file.handle < record->cold_from;
}
std::size_t RecordRead(const AheadFile& file, std::uint64_t offset,
                       char* buffer, std::size_t size) {
  {
    std::lock_guard<std::mutex> held(record->mutex);
    ++record->reading;
    ++record->reads;
    if (record->finishing) ++record->reads_after_finish;
    record->offsets[file.handle].push_back(offset);
    record->buffers.insert(buffer);
  }
  std::this_thread::sleep_for(record->read_time);
  std::lock_guard<std::mutex> held(record->mutex);
  --record->reading;
  if (offset >= file.size) return 0;
  return file.size - offset < size ? file.size - offset : size;
}
void RecordClose(const AheadFile&) {
  std::lock_guard<std::mutex> held(record->mutex);
  ++record->closed;
  record->changed.notify_all();
}

bool NoFolder(const char*, std::string*) { return false; }
bool NoListing(const std::string&, std::vector<FolderEntry>*) { return false; }
const FolderOps kNoFolders = {NoFolder, NoListing};

class ReadAheadTest : public ::testing::Test {
 protected:
  ReadAheadTest() {
    record = &recorded;
    for (int i = 0; i < 10; ++i) names.push_back("p" + std::to_string(i));
    for (const std::string& name : names) arguments.push_back(name.c_str());
  }
  ~ReadAheadTest() override { record = nullptr; }

  ReadAheadOps Ops(int readers, std::size_t files_ahead) const {
    return {readers,    files_ahead,   1000,       64,         RecordLookUp,
            RecordOpen, RecordInCache, RecordRead, RecordClose};
  }
  std::multiset<std::string> Paths(std::initializer_list<int> indexes) {
    std::multiset<std::string> paths;
    for (int i : indexes) paths.insert(names[static_cast<std::size_t>(i)]);
    return paths;
  }

  Record recorded;
  std::vector<std::string> names;
  std::vector<const char*> arguments;
};

// The readers take each path once, only after the one being processed and
// no further than files_ahead past it.
TEST_F(ReadAheadTest, ReadsOnlyTheFilesAheadOfTheOneProcessed) {
  const SourceList sources(static_cast<int>(arguments.size()), arguments.data(),
                           kNoFolders);
  const ReadAheadOps ops = Ops(2, 3);
  ReadAhead ahead(sources, ops);
  ahead.Reached(0);
  ASSERT_TRUE(recorded.WaitForOpens(3));
  std::this_thread::sleep_for(milliseconds(50));  // room for a wrong one
  EXPECT_EQ(recorded.Opened(), Paths({1, 2, 3}));

  ahead.Reached(5);  // past 4, which is no longer ahead
  ASSERT_TRUE(recorded.WaitForOpens(6));
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(recorded.Opened(), Paths({1, 2, 3, 6, 7, 8}));

  ahead.Reached(9);  // the last: nothing is ahead
  ahead.Finish();
  EXPECT_EQ(recorded.Opened(), Paths({1, 2, 3, 6, 7, 8}));
}

// While the list is made, the names after the first are looked up, each
// once, by readers at once (each look-up waits, as on a cold disk), and
// nothing is opened.
TEST_F(ReadAheadTest, LooksUpTheArgumentsWhileTheListIsMade) {
  recorded.look_ups_wait = true;
  {
    ReadAhead look_up(static_cast<int>(arguments.size()), arguments.data(),
                      Ops(3, 2));
    std::unique_lock<std::mutex> held(recorded.mutex);
    ASSERT_TRUE(recorded.changed.wait_for(held, std::chrono::seconds(20), [&] {
      return recorded.looked_up.size() >= 9;
    }));
  }
  std::multiset<std::string> looked_up(recorded.looked_up.begin(),
                                       recorded.looked_up.end());
  EXPECT_EQ(looked_up, Paths({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(recorded.opened.empty());
}

// Names "p0" to "p<count - 1>".
std::vector<std::string> ManyNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("p" + std::to_string(i));
  return names;
}

// Neighbouring names are looked up together: each reader takes a run of
// kLookUpRun of them, in order, so that readers at once are a run apart;
// every name after the first is looked up once, and none past the last.
TEST_F(ReadAheadTest, LooksUpRunsOfNeighbouringNamesOnEachReader) {
  constexpr std::size_t kRun = ReadAhead::kLookUpRun;
  const int count = static_cast<int>(2 * kRun + 11);
  names = ManyNames(count);
  arguments.clear();
  for (const std::string& name : names) arguments.push_back(name.c_str());
  recorded.look_ups_wait = true;
  {
    ReadAhead look_up(count, arguments.data(), Ops(4, 2));
    std::unique_lock<std::mutex> held(recorded.mutex);
    ASSERT_TRUE(recorded.changed.wait_for(held, std::chrono::seconds(20), [&] {
      return recorded.looked_up.size() >= static_cast<std::size_t>(count - 1);
    }));
  }
  // Each reader's look-ups, cut where a name does not follow the one before
  // or a run begins.
  std::map<std::thread::id, std::vector<int>> by_reader;
  for (std::size_t i = 0; i < recorded.looked_up.size(); ++i) {
    by_reader[recorded.looked_up_on[i]].push_back(
        std::atoi(recorded.looked_up[i].c_str() + 1));
  }
  std::vector<std::pair<int, int>> runs;  // first, last
  for (const auto& reader : by_reader) {
    for (int i : reader.second) {
      const bool begins = (static_cast<std::size_t>(i) - 1) % kRun == 0;
      if (!runs.empty() && !begins && runs.back().second == i - 1) {
        runs.back().second = i;
      } else {
        runs.push_back({i, i});
      }
    }
  }
  std::sort(runs.begin(), runs.end());
  const int run = static_cast<int>(kRun);
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{
                      {1, run}, {run + 1, 2 * run}, {2 * run + 1, count - 1}}));
  EXPECT_GE(recorded.readers.size(), 2u);
  EXPECT_TRUE(recorded.opened.empty());
}

// Where the names are in the cache, the readers look at one in a stride
// only; from the first that is not, at every one again.
TEST_F(ReadAheadTest, LooksUpFewNamesWhereTheyAreInTheCache) {
  constexpr int kCount = 2000;
  names = ManyNames(kCount);
  arguments.clear();
  for (const std::string& name : names) arguments.push_back(name.c_str());
  for (int cold_from : {kCount, kCount / 2}) {
    SCOPED_TRACE(cold_from);
    recorded.looked_up.clear();
    recorded.looked_up_on.clear();
    recorded.names_cold_from = cold_from;
    std::multiset<int> looked_up;
    {
      ReadAhead look_up(kCount, arguments.data(), Ops(4, 2));
      std::unique_lock<std::mutex> held(recorded.mutex);
      // The last name the stride meets, or every cold one.
      ASSERT_TRUE(
          recorded.changed.wait_for(held, std::chrono::seconds(20), [&] {
            looked_up.clear();
            for (const std::string& name : recorded.looked_up) {
              looked_up.insert(std::atoi(name.c_str() + 1));
            }
            if (cold_from == kCount) return looked_up.count(1984) > 0;
            for (int i = cold_from + static_cast<int>(ReadAhead::kWarmStride);
                 i < kCount; ++i) {
              if (looked_up.count(i) == 0) return false;
            }
            return true;
          }));
    }
    const int warm = static_cast<int>(
        std::distance(looked_up.begin(), looked_up.lower_bound(cold_from)));
    // The first run, then one in a stride, and one more a reader that had
    // taken one.
    EXPECT_LE(warm, static_cast<int>(ReadAhead::kLookUpRun +
                                     cold_from / ReadAhead::kWarmStride + 2));
    EXPECT_GE(warm, ReadAhead::kWarmFiles);
    for (int i = cold_from + static_cast<int>(ReadAhead::kWarmStride);
         i < kCount; ++i) {
      EXPECT_EQ(looked_up.count(i), 1u) << i;
    }
  }
}

// Each file is read from its start, a buffer at a time, to its end or to
// bytes_per_file; each reader keeps to one buffer.
TEST_F(ReadAheadTest, ReadsEachFileToItsEndOrItsLimitInOneBufferAReader) {
  const SourceList sources(static_cast<int>(arguments.size()), arguments.data(),
                           kNoFolders);
  for (std::uint64_t size :
       {std::uint64_t{1}, std::uint64_t{200}, std::uint64_t{1 << 20}}) {
    SCOPED_TRACE(size);
    recorded.offsets.clear();
    recorded.buffers.clear();
    recorded.opened.clear();
    recorded.closed = 0;
    recorded.file_size = size;
    const ReadAheadOps ops = Ops(3, 100);  // 1000 bytes a file, 64 a read
    {
      ReadAhead ahead(sources, ops);
      ASSERT_TRUE(recorded.WaitForCloses(9));
    }
    ASSERT_EQ(recorded.offsets.size(), 9u);
    const std::uint64_t end = size < 1000 ? size : 1000;
    std::vector<std::uint64_t> expected;
    for (std::uint64_t at = 0; at < end; at += 64) expected.push_back(at);
    if (size < 1000) expected.push_back(end);  // that read finds the end
    for (const auto& file : recorded.offsets) {
      EXPECT_EQ(file.second, expected) << "file " << file.first;
    }
    EXPECT_LE(recorded.buffers.size(), 3u);
  }
}

// Finish() stops the readers within one read each; none reads on after it.
TEST_F(ReadAheadTest, StopsWithinOneReadAndLeavesNoReaderRunning) {
  const SourceList sources(static_cast<int>(arguments.size()), arguments.data(),
                           kNoFolders);
  recorded.file_size = 1 << 20;
  recorded.read_time = milliseconds(2);
  ReadAheadOps ops = Ops(4, 100);
  ops.bytes_per_file = recorded.file_size;  // 16,384 reads of 64 bytes
  ReadAhead ahead(sources, ops);
  ASSERT_TRUE(recorded.WaitForOpens(4));
  {
    std::lock_guard<std::mutex> held(recorded.mutex);
    recorded.finishing = true;
  }
  ahead.Finish();
  std::unique_lock<std::mutex> held(recorded.mutex);
  EXPECT_EQ(recorded.reading, 0);
  // Far fewer reads than the files hold: the readers did not read on to
  // their ends. (How many fall between the flag above and the stop depends
  // on the scheduler, so no closer bound is asked.)
  EXPECT_LT(recorded.reads_after_finish, 1000);
  const int reads = recorded.reads;
  held.unlock();
  std::this_thread::sleep_for(milliseconds(20));
  held.lock();
  EXPECT_EQ(recorded.reads, reads);
}

// Where file after file is in the cache, the readers look at one file in a
// stride only; from the first that is not, at every file again.
TEST_F(ReadAheadTest, LooksAtFewFilesWhereTheTreeIsInTheCache) {
  names = ManyNames(400);
  arguments.clear();
  for (const std::string& name : names) arguments.push_back(name.c_str());
  const SourceList sources(static_cast<int>(arguments.size()), arguments.data(),
                           kNoFolders);
  recorded.file_size = 100;
  recorded.cold_from = 200;
  {
    ReadAhead ahead(sources, Ops(2, 1000));
    ASSERT_TRUE(recorded.WaitUntilDoneWith("p399"));
  }
  std::set<int> opened;
  for (const std::string& path : recorded.Opened()) {
    opened.insert(std::atoi(path.c_str() + 1));
  }
  int below = 0;
  for (int i : opened) {
    if (i < 200) ++below;
  }
  // 16 in a row, one more a reader that had taken one, then 32, 64, ...
  EXPECT_LE(below, ReadAhead::kWarmFiles + 2 + 6);
  EXPECT_GE(below, ReadAhead::kWarmFiles);
  // 224 is the first looked at past 200: it is not cached. The other
  // reader may pass over one stride more before it learns so.
  EXPECT_EQ(opened.count(224), 1u);
  for (int i = 288; i < 400; ++i) EXPECT_EQ(opened.count(i), 1u) << i;
}

// One reader starts. Only files and names that are not in the cache (a
// look-up that takes long) start more, up to ops.readers: a warm tree runs
// on one thread. A run of names for each reader, and one more.
TEST_F(ReadAheadTest, StartsMoreReadersOnlyForFilesNotInTheCache) {
  const int count = static_cast<int>(4 * ReadAhead::kLookUpRun + 1);
  names = ManyNames(count);
  arguments.clear();
  for (const std::string& name : names) arguments.push_back(name.c_str());
  const SourceList sources(static_cast<int>(arguments.size()), arguments.data(),
                           kNoFolders);
  recorded.file_size = 100;
  struct Case {
    bool listing;
    bool cold;
    std::size_t readers;
  };
  for (const Case& c : {Case{false, false, 1}, Case{false, true, 4},
                        Case{true, false, 1}, Case{true, true, 4}}) {
    SCOPED_TRACE(std::string(c.listing ? "listing" : "files") +
                 (c.cold ? ", cold" : ", warm"));
    recorded.readers.clear();
    recorded.opened.clear();
    recorded.looked_up.clear();
    recorded.closed = 0;
    recorded.cold_from = c.cold ? 0 : 1000;
    recorded.read_time = milliseconds(c.cold ? 2 : 0);
    recorded.look_ups_wait = c.cold;
    const ReadAheadOps ops = Ops(4, 1000);
    if (c.listing) {
      ReadAhead look_up(static_cast<int>(arguments.size()), arguments.data(),
                        ops);
      std::unique_lock<std::mutex> held(recorded.mutex);
      // Past the first run, a warm listing looks at one in a stride.
      ASSERT_TRUE(
          recorded.changed.wait_for(held, std::chrono::seconds(20), [&] {
            return recorded.looked_up.size() >=
                   (c.cold ? names.size() - 1 : ReadAhead::kLookUpRun);
          }));
    } else {
      ReadAhead ahead(sources, ops);
      if (c.cold) {
        ASSERT_TRUE(recorded.WaitUntilDoneWith(names.back()));
      } else {
        ASSERT_TRUE(recorded.WaitForCloses(ReadAhead::kWarmFiles));
      }
    }
    std::lock_guard<std::mutex> held(recorded.mutex);
    EXPECT_EQ(recorded.readers.size(), c.readers);
  }
}

// Linux's readers, but under ThreadSanitizer (read_ahead-linux.cc), each
// hold a table of descriptors of their own where the system can.
#if defined(UNNEST_LINUX_READ_AHEAD) && !defined(__SANITIZE_THREAD__)
// Whether a thread may take a table of descriptors of its own here.
bool ThreadsMayUnshareDescriptors() {
#ifdef CLOSE_RANGE_UNSHARE
  bool taken = false;
  std::thread([&taken] {
    taken = close_range(0, ~0u, CLOSE_RANGE_UNSHARE) == 0;
  }).join();
  return taken;
#else
  return false;
#endif
}

// A file the tool has open is not kept open by a reader.
TEST_F(ReadAheadTest, AReaderHoldsNoneOfTheToolsDescriptors) {
  if (!ThreadsMayUnshareDescriptors()) {
    GTEST_SKIP() << "the system gives threads no descriptors of their own";
  }
  static int tool_file = -1;
  static bool reader_sees_it = true;
  tool_file = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(tool_file, 0);
  ReadAheadOps ops = Ops(1, 1000);
  ops.look_up = [](const char* path) {
    if (std::string(path) == "p1") {
      reader_sees_it = fcntl(tool_file, F_GETFD) != -1;
    }
    return RecordLookUp(path);
  };
  {
    ReadAhead look_up(static_cast<int>(arguments.size()), arguments.data(),
                      ops);
    std::unique_lock<std::mutex> held(recorded.mutex);
    ASSERT_TRUE(recorded.changed.wait_for(held, std::chrono::seconds(20), [&] {
      return recorded.looked_up.size() >= 9;
    }));
  }
  EXPECT_FALSE(reader_sees_it);
  EXPECT_NE(fcntl(tool_file, F_GETFD), -1);
  close(tool_file);
}
#endif

TEST(ReadAheadPlatformTest, OpensRegularFilesAloneAndReadsThemToTheirEnd) {
  TemporaryDirectory dir;
  const std::string path = dir.PathOf("file.c");
  WriteFileBytes(path, std::string(300000, 'x'));
  AheadFile file;
  ASSERT_TRUE(OpenForReadAhead(path.c_str(), &file));
  EXPECT_EQ(file.size, 300000u);
  std::vector<char> buffer(131072);
  std::vector<std::size_t> covered;
  std::uint64_t offset = 0;
  for (std::size_t n;
       (n = ReadAheadAt(file, offset, buffer.data(), buffer.size())) != 0;) {
    covered.push_back(n);
    offset += n;
  }
  CloseAheadFile(file);
  EXPECT_EQ(covered, (std::vector<std::size_t>{131072, 131072, 37856}));

  std::vector<std::string> refused = {dir.PathOf("missing.c"), dir.PathOf("")};
#ifdef _WIN32
  refused.insert(refused.end(), {"NUL", "CON", "nul.c", "COM1"});
#else
  refused.insert(refused.end(), {"/dev/zero", "/dev/null", "/dev/tty"});
  const std::string fifo = dir.PathOf("fifo.c");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  refused.push_back(fifo);  // nothing writes to it: a blocking open hangs
#endif
  for (const std::string& other : refused) {
    EXPECT_FALSE(OpenForReadAhead(other.c_str(), &file)) << other;
  }
}

// A reader holding a file never makes the tool's open for update fail, nor
// the other way round (on Windows, where opens share or refuse).
TEST(ReadAheadPlatformTest, AReaderAndTheToolOpenTheSameFile) {
  TemporaryDirectory dir;
  const std::string path = dir.PathOf("file.c");
  WriteFileBytes(path, "/* /* */ */");
  AheadFile ahead;
  ASSERT_TRUE(OpenForReadAhead(path.c_str(), &ahead));
  std::FILE* update = OpenRegularFileForUpdate(path.c_str());
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(ReplaceByteAt(update, 4, '*', ' '), 0);
  AheadFile second;
  ASSERT_TRUE(OpenForReadAhead(path.c_str(), &second));
  char buffer[64];
  EXPECT_EQ(ReadAheadAt(second, 0, buffer, sizeof buffer), 11u);
  CloseAheadFile(second);
  EXPECT_EQ(std::fclose(update), 0);
  CloseAheadFile(ahead);
  EXPECT_EQ(ReadFileBytes(path), "/* /  */ */");
}

// Whole runs with readers of every kind and without: the same console
// bytes and the same files, also where paths change under the run.
class ReadAheadRunTest : public ::testing::Test {
 protected:
  // A tree of sources, then other paths: a file given twice, a missing
  // one, devices and a FIFO, then the files of many/ by name, twice: more
  // names than a run of look-ups. When the tree's first file is closed, a later
  // file is deleted, another replaced by a folder and, where permissions
  // hold (not for root), one made unreadable.
  void MakeTree() {
    fs::remove_all(fs::u8path(dir.PathOf("tree")));
    fs::create_directories(fs::u8path(dir.PathOf("tree/sub")));
    fs::create_directories(fs::u8path(dir.PathOf("tree/many")));
    WriteFileBytes(Tree("a-first.c"), "/* a /* b */ */\n");
    WriteFileBytes(Tree("b-clean.c"), "// /* banner\nint x; /**/\n");
    WriteFileBytes(Tree("c-vanishes.c"), "/* /* */ */\n");
    WriteFileBytes(Tree("d-becomes-folder.c"), "/* /* */ */\n");
    WriteFileBytes(Tree("e-unreadable.c"), "/* /* */ */\n");
    WriteFileBytes(Tree("sub/refused.c"), "/* a /* b */\nint y;\n");
    WriteFileBytes(Tree("sub/utf16.c"),
                   InForm("/* a /* b */ */\n", SourceForm::kUtf16LittleEndian));
    const std::string big = "/* /* */ */\n" + std::string(400000, 'x');
    for (int i = 0; i < 40; ++i) {
      WriteFileBytes(Tree("many/f" + std::to_string(100 + i) + ".c"),
                     i % 4 == 0 ? big : "/* " + std::to_string(i) + " */\n");
    }
  }
  std::string Tree(const std::string& below) const {
    return dir.PathOf("tree/" + below);
  }

  static void ChangePathsUnderTheRun() {
    const fs::path vanishes = fs::u8path(changing->Tree("c-vanishes.c"));
    fs::remove(vanishes);
    const fs::path becomes = fs::u8path(changing->Tree("d-becomes-folder.c"));
    fs::remove(becomes);
    // On Windows a name may stay until the last handle to it is closed (Wine
    // then even opens it again), and a reader may hold one for a moment.
    std::error_code taken;
    for (int tries = 0; fs::exists(vanishes, taken) && tries < 5000; ++tries) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    for (int tries = 0; !fs::create_directory(becomes, taken) && tries < 5000;
         ++tries) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    fs::permissions(fs::u8path(changing->Tree("e-unreadable.c")),
                    fs::perms::none);
  }
  static int CloseAndChange(std::FILE* file) {
    if (closes++ == 0) ChangePathsUnderTheRun();
    return RealStreamOps().close(file);
  }

  struct Run {
    std::string console;
    std::map<std::string, std::string> files;  // "/" for a folder
  };
  Run RunWith(const ReadAheadOps& read_ahead) {
    MakeTree();
    changing = this;
    closes = 0;
    const StreamOps ops = [] {
      StreamOps changing_ops = RealStreamOps();
      changing_ops.close = CloseAndChange;
      return changing_ops;
    }();
    std::vector<std::string> paths = {dir.PathOf("tree"), Tree("b-clean.c"),
                                      Tree("a-first.c"),
                                      dir.PathOf("missing.c")};
#ifdef _WIN32
    paths.insert(paths.end(), {"NUL", "CON"});
#else
    paths.insert(paths.end(), {"/dev/zero", "/dev/null", dir.PathOf("fifo")});
#endif
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 40; ++i) {
        paths.push_back(Tree("many/f" + std::to_string(100 + i) + ".c"));
      }
    }
    std::vector<const char*> arguments;
    for (const std::string& path : paths) arguments.push_back(path.c_str());
    CapturedOutput output, no_input;
    Console console(output.Stream(), ConsoleEncoding::kShiftJis);
    RunTool(static_cast<int>(arguments.size()), arguments.data(), console,
            no_input.Stream(), ops, RealFolderOps(), read_ahead);
    Run run;
    run.console = output.Bytes();
    const fs::path root = fs::u8path(dir.PathOf("tree"));
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string name =
          fs::relative(entry.path(), root).generic_u8string();
      if (entry.is_directory()) {
        run.files[name] = "/";
        continue;
      }
      fs::permissions(entry.path(), fs::perms::owner_all);
      run.files[name] = ReadFileBytes(entry.path().u8string());
    }
    return run;
  }

  void SetUp() override {
#ifndef _WIN32
    ASSERT_EQ(mkfifo(dir.PathOf("fifo").c_str(), 0600), 0);
#endif
  }

  TemporaryDirectory dir;
  static ReadAheadRunTest* changing;
  static int closes;
};
ReadAheadRunTest* ReadAheadRunTest::changing = nullptr;
int ReadAheadRunTest::closes = 0;

// The files were written a moment ago: told otherwise, the readers read
// every one.
bool NotInCache(const AheadFile&, char*) { return false; }
std::size_t SlowRead(const AheadFile& file, std::uint64_t offset, char* buffer,
                     std::size_t size) {
  std::this_thread::sleep_for(milliseconds(3));
  return ReadAheadAt(file, offset, buffer, size);
}
std::size_t FailingRead(const AheadFile&, std::uint64_t, char*, std::size_t) {
  return 0;
}
std::size_t FailingAfterTheFirstRead(const AheadFile& file,
                                     std::uint64_t offset, char* buffer,
                                     std::size_t size) {
  return offset == 0 ? ReadAheadAt(file, offset, buffer, size) : 0;
}
bool FailingOpen(const char*, AheadFile*) { return false; }

TEST_F(ReadAheadRunTest,
       GivesTheSameConsoleBytesAndFilesWithReadersAndWithout) {
  const Run without = RunWith(NoReadAhead());
  // What the run itself shows: the changed paths fail to open.
  EXPECT_NE(without.console.find("c-vanishes.c \x82\xcd\x8aJ"),
            std::string::npos);
  EXPECT_NE(without.console.find("d-becomes-folder.c \x82\xcd\x8aJ"),
            std::string::npos);
  EXPECT_EQ(without.files.at("a-first.c"), "/* a /  b *  */\n");
  EXPECT_EQ(without.files.at("d-becomes-folder.c"), "/");

  struct {
    const char* name;
    ReadAheadOps ops;
  } cases[] = {
      {"the real readers", RealReadAheadOps()},
      {"one reader a file ahead",
       {1, 1, 1 << 20, 4096, LookUpName, OpenForReadAhead, NotInCache,
        ReadAheadAt, CloseAheadFile}},
      {"many small reads",
       {8, 4, 1 << 20, 512, LookUpName, OpenForReadAhead, NotInCache,
        ReadAheadAt, CloseAheadFile}},
      {"slow reads",
       {4, 8, 1 << 20, 4096, LookUpName, OpenForReadAhead, NotInCache, SlowRead,
        CloseAheadFile}},
      {"failing reads",
       {4, 8, 1 << 20, 4096, LookUpName, OpenForReadAhead, NotInCache,
        FailingRead, CloseAheadFile}},
      {"reads failing after the first",
       {4, 8, 1 << 20, 4096, LookUpName, OpenForReadAhead, NotInCache,
        FailingAfterTheFirstRead, CloseAheadFile}},
      {"failing opens",
       {4, 8, 1 << 20, 4096, LookUpName, FailingOpen, NotInCache, ReadAheadAt,
        CloseAheadFile}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Run with = RunWith(c.ops);
    EXPECT_EQ(with.console, without.console);
    EXPECT_TRUE(with.files == without.files);
  }
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
// A run of the tool over a folder in a child process whose address space
// may grow by `room` bytes at most: how the child ended, what it printed
// and the files afterwards.
struct RunInRoom {
  int status = -1;
  std::string console;
  std::vector<std::string> files;
};

RunInRoom RunWithin(std::size_t room, const TemporaryDirectory& dir,
                    const ReadAheadOps& read_ahead) {
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) {
    paths.push_back(dir.PathOf("tree/f" + std::to_string(i) + ".c"));
    WriteFileBytes(paths.back(), i == 0 ? "/* a /* b */ c */\nint x;\n"
                                        : "int y" + std::to_string(i) + ";\n");
  }
  const std::string console_path = dir.PathOf("console");
  const std::string tree = dir.PathOf("tree");
  const pid_t pid = fork();
  if (pid == 0) {
    std::FILE* out = std::fopen(console_path.c_str(), "wb");
    std::FILE* in = std::fopen("/dev/null", "rb");
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (out == nullptr || in == nullptr || statm == nullptr ||
        std::fscanf(statm, "%ld", &pages) != 1) {
      _exit(2);
    }
    std::fclose(statm);
    rlimit limit;
    limit.rlim_cur = limit.rlim_max =
        static_cast<rlim_t>(pages) *
            static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
        room;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const char* arguments[] = {tree.c_str()};
    try {
      Console console(out, ConsoleEncoding::kShiftJis);
      RunTool(1, arguments, console, in, RealStreamOps(), RealFolderOps(),
              read_ahead);
    } catch (...) {
      _exit(3);  // never back into the test's own code
    }
    std::fclose(out);
    _exit(0);
  }
  RunInRoom run;
  if (pid < 0 || waitpid(pid, &run.status, 0) != pid) return run;
  run.console = ReadFileBytes(console_path);
  for (const std::string& path : paths)
    run.files.push_back(ReadFileBytes(path));
  return run;
}

// Where the tool without readers has the memory for a run, it has it with
// them too: a reader that cannot have its stack or its buffer is simply not
// there.
TEST(ReadAheadMemoryTest, RunsAsWithoutReadersWhereMemoryIsShort) {
  TemporaryDirectory dir;
  std::filesystem::create_directories(dir.PathOf("tree"));
  int rooms_that_run = 0;
  for (std::size_t room = 0; room <= (std::size_t{24} << 20);
       room += std::size_t{128} << 10) {
    const RunInRoom without = RunWithin(room, dir, NoReadAhead());
    if (!WIFEXITED(without.status) || WEXITSTATUS(without.status) != 0) {
      continue;
    }
    ++rooms_that_run;
    SCOPED_TRACE(room);
    const RunInRoom with = RunWithin(room, dir, RealReadAheadOps());
    EXPECT_TRUE(WIFEXITED(with.status) && WEXITSTATUS(with.status) == 0)
        << "status " << with.status;
    EXPECT_EQ(with.console, without.console);
    EXPECT_EQ(with.files, without.files);
  }
  // The smallest rooms are too small even without readers.
  EXPECT_GT(rooms_that_run, 0);
}
#endif

}  // namespace
