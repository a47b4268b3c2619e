// The built tool stopped by a signal while it rewrites: every file is left
// exactly as it was or exactly rewritten, never in between; the process
// ends by the signal; no path after the interrupted one is touched. And the
// writes the system refuses (a file-size limit, a full file system): a
// line for each file, and the run goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/rounds.h"
#include "tests/support/test_files.h"
#include "tests/support/told.h"
#include "tests/support/utf16.h"
#include "tool/console.h"

namespace {

#if defined(__SANITIZE_THREAD__)
#define UNNEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define UNNEST_THREAD_SANITIZER 1
#endif
#endif

// glibc's own signals, 32 and 33 (its cancellation and set-ID signals),
// which its sigprocmask will not block. Under ThreadSanitizer they are
// left out: its runtime starts a thread of its own, which the tool cannot
// reach, and that thread takes them.
#ifdef UNNEST_THREAD_SANITIZER
const std::vector<int> kLibrarySignals = {};
#else
const std::vector<int> kLibrarySignals = {32, 33};
#endif

constexpr int kFiles = 4;
constexpr std::size_t kUnit = 512;
constexpr std::size_t kNests = 4096;  // 2 MiB a file, 8192 bytes to write

std::string Original(std::size_t nests = kNests) {
  std::string unit = "/* outer /* inner */ outer */\n";
  unit += std::string(kUnit - unit.size() - 1, 'x') + "\n";
  std::string text;
  for (std::size_t i = 0; i < nests; ++i) text += unit;
  return text;
}

std::string Rewritten(std::size_t nests = kNests) {
  std::string text = Original(nests);
  for (std::size_t base = 0; base < text.size(); base += kUnit) {
    text[base + 10] = ' ';  // the inner opener's '*'
    text[base + 19] = ' ';  // the inner closer's '/'
  }
  return text;
}

// Starts the built tool on paths, with standard input at its end and its
// output to out, or nowhere; prepare runs in the child first.
pid_t Start(const std::vector<std::string>& paths, const std::string& out = "",
            const std::function<void()>& prepare = nullptr) {
  pid_t pid = fork();
  if (pid == 0) {
    rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would leave a core
    // A fault signal that another program sends ends the tool by that
    // signal, also under the sanitizers, which would take it for a fault.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
      const char* before = getenv(name);
      std::string options = before != nullptr ? std::string(before) + ":" : "";
      options +=
          "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
          "handle_abort=0";
      setenv(name, options.c_str(), 1);
    }
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out.empty() ? null
                     : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
         1);
    if (prepare) prepare();
    std::vector<char*> argv = {const_cast<char*>(UNNEST_EXE)};
    for (const std::string& path : paths) {
      argv.push_back(const_cast<char*>(path.c_str()));
    }
    argv.push_back(nullptr);
    execv(UNNEST_EXE, argv.data());
    _exit(127);
  }
  return pid;
}

// Whether the byte at offset of the file at path is a space, or -1 when it
// cannot be read.
int IsSpaceAt(int fd, std::uint64_t offset) {
  char byte;
  if (pread(fd, &byte, 1, static_cast<off_t>(offset)) != 1) return -1;
  return byte == ' ';
}

// Waits until the tool has written the first replacement of the file but
// not its last, that is, until it is inside that file's rewrite. False if
// the tool ended first.
bool WaitUntilInsideWrite(pid_t pid, const std::string& path, SourceForm form,
                          std::size_t nests = kNests) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const std::uint64_t first = FileOffsetOf(form, 10);
  const std::uint64_t last = FileOffsetOf(form, (nests - 1) * kUnit + 19);
  bool inside = false;
  while (!inside) {
    // A short wait between looks, so that a slow build of the tool (under
    // the sanitizers) is not starved by this loop.
    const timespec pause = {0, 20'000};
    nanosleep(&pause, nullptr);
    inside = IsSpaceAt(fd, first) == 1 && IsSpaceAt(fd, last) == 0;
    siginfo_t ended = {};
    if (!inside &&
        waitid(P_PID, static_cast<id_t>(pid), &ended,
               WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid != 0) {
      break;  // the tool is gone; reaped by the caller
    }
  }
  close(fd);
  return inside;
}

// Waits a random moment of up to most_ns nanoseconds.
void PauseAtRandom(std::mt19937& random, long most_ns) {
  const timespec pause = {
      0, std::uniform_int_distribution<long>(0, most_ns)(random)};
  nanosleep(&pause, nullptr);
}

// Sends signal to the tool and waits for it to end: by that signal, or
// with status 0 where it was done before the signal came. True when the
// signal ended it.
bool EndedBy(pid_t pid, int signal) {
  kill(pid, signal);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "the tool could not be waited for";
    return false;
  }
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), signal);
    return true;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return false;
}

// What the files at paths hold after a run: each exactly rewritten or
// exactly as it was, the rewritten ones first, in the order processed.
struct Outcome {
  int rewritten = 0;
  int half_written = 0;
};
Outcome CheckWholeInOrder(const std::vector<std::string>& paths,
                          const std::string& original,
                          const std::string& rewritten) {
  Outcome outcome;
  bool untouched_seen = false;
  for (const std::string& path : paths) {
    const std::string after = ReadFileBytes(path);
    if (after == rewritten) {
      ++outcome.rewritten;
      EXPECT_FALSE(untouched_seen)
          << path << " was rewritten after a later path was left";
    } else if (after == original) {
      untouched_seen = true;
    } else {
      ADD_FAILURE() << path << " is half rewritten";
      ++outcome.half_written;
    }
  }
  return outcome;
}

// Every signal that ends a process by default and can be held: the
// interrupts of a terminal and of a closed window, the rest that any
// program may send or that a limit may raise, those of a fault, sent by
// another program, and glibc's own. (SIGXFSZ the tool ignores.)
TEST(InterruptTest, SignalsLeaveEveryFileWhole) {
  std::vector<int> kSignals = {SIGINT,  SIGTERM,  SIGHUP,  SIGQUIT, SIGUSR1,
                               SIGUSR2, SIGALRM,  SIGPIPE, SIGXCPU, SIGVTALRM,
                               SIGPROF, SIGRTMIN, SIGSEGV, SIGBUS,  SIGFPE,
                               SIGILL,  SIGTRAP,  SIGSYS,  SIGABRT};
  kSignals.insert(kSignals.end(), kLibrarySignals.begin(),
                  kLibrarySignals.end());
  const int kSignalCount = static_cast<int>(kSignals.size());
  // Under the sanitizers, still each signal in each form, in a write and
  // at random.
  const int kRounds = Rounds(200, 2 * kSignalCount * 3);
  std::mt19937 random(20261222);
  TemporaryDirectory dir;
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) {
    paths.push_back(dir.PathOf("f" + std::to_string(i) + ".c"));
  }

  int inside_writes = 0, ended_by_signal = 0, half_written = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // In every third pair of rounds the files are UTF-16, in either order.
    const SourceForm form = kEveryForm[(round / 2) % 3];
    const std::string original = InForm(Original(), form);
    const std::string rewritten = InForm(Rewritten(), form);
    for (const std::string& path : paths) WriteFileBytes(path, original);
    // Each signal twice in a row: once inside a write, once at random.
    const int signal = kSignals[(round / 2) % kSignalCount];
    pid_t pid = Start(paths);
    ASSERT_GT(pid, 0);
    // Every other round the signal comes inside a chosen file's rewrite,
    // the others at a random moment of the run.
    if (round % 2 == 0) {
      if (WaitUntilInsideWrite(pid, paths[(round / 2) % kFiles], form)) {
        ++inside_writes;
      }
    } else {
      PauseAtRandom(random, 60'000'000);
    }
    if (EndedBy(pid, signal)) ++ended_by_signal;

    half_written += CheckWholeInOrder(paths, original, rewritten).half_written;
  }
  std::printf(
      "%d rounds: %d signals sent inside a rewrite, %d runs ended "
      "by the signal, %d files half rewritten\n",
      kRounds, inside_writes, ended_by_signal, half_written);
  // The interrupts did land inside writes.
  EXPECT_GT(inside_writes, kRounds / 4);
  EXPECT_GT(ended_by_signal, kRounds / 2);
}

// A signal while a large tree is listed, or soon after: nothing is written
// before the list is whole, and every file is left as it was or rewritten,
// the rewritten ones first in the order of the walk.
TEST(InterruptTest, SignalsDuringTheListingOfATreeLeaveEveryFileWhole) {
  const std::string original = "/* a /* b */ */\n";
  const std::string rewritten = "/* a /  b *  */\n";
  TemporaryDirectory dir;
  std::vector<std::string> walk_order;  // names zero-padded: byte order
  for (int folder = 0; folder < 50; ++folder) {
    char name[32];
    std::snprintf(name, sizeof name, "tree/d%03d", folder);
    std::filesystem::create_directories(dir.PathOf(name));
    for (int file = 0; file < 60; ++file) {
      char path[48];
      std::snprintf(path, sizeof path, "%s/f%03d.c", name, file);
      walk_order.push_back(dir.PathOf(path));
    }
  }
  std::mt19937 random(20261223);
  int untouched_runs = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    for (const std::string& path : walk_order) WriteFileBytes(path, original);
    pid_t pid = Start({dir.PathOf("tree")});
    ASSERT_GT(pid, 0);
    PauseAtRandom(random, 10'000'000);
    const bool ended = EndedBy(pid, SIGINT);
    const Outcome outcome = CheckWholeInOrder(walk_order, original, rewritten);
    if (outcome.rewritten == 0 && ended) ++untouched_runs;
  }
  std::printf("20 rounds: %d ended by the signal with every file as it was\n",
              untouched_runs);
  EXPECT_GT(untouched_runs, 0);  // some signals did land before any write
}

// The same over a large tree given as one folder, while the readers read
// the files ahead of the one being written: a signal still waits for that
// file's last byte, and no file after it is written.
TEST(InterruptTest, SignalsInALargeTreeWithReadersAtWorkLeaveEveryFileWhole) {
  // glibc's own too: it unblocks 32 in every thread it starts.
  std::vector<int> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  kSignals.insert(kSignals.end(), kLibrarySignals.begin(),
                  kLibrarySignals.end());
  const std::size_t kTreeNests = 64;  // 32 KiB a file, 128 bytes to write
  const std::string original = Original(kTreeNests);
  const std::string rewritten = Rewritten(kTreeNests);
  TemporaryDirectory dir;
  std::vector<std::string> walk_order;  // names zero-padded: byte order
  for (int folder = 0; folder < 20; ++folder) {
    char name[32];
    std::snprintf(name, sizeof name, "tree/d%02d", folder);
    std::filesystem::create_directories(dir.PathOf(name));
    for (int file = 0; file < 30; ++file) {
      char path[48];
      std::snprintf(path, sizeof path, "%s/f%02d.c", name, file);
      walk_order.push_back(dir.PathOf(path));
    }
  }
  std::mt19937 random(20261224);
  const int kRounds = 40;
  int inside_writes = 0, ended_by_signal = 0, half_written = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    for (const std::string& path : walk_order) WriteFileBytes(path, original);
    const int signal = kSignals[round % kSignals.size()];
    pid_t pid = Start({dir.PathOf("tree")});
    ASSERT_GT(pid, 0);
    if (round % 2 == 0) {
      const std::size_t chosen =
          (static_cast<std::size_t>(round) * 37 + 5) % walk_order.size();
      if (WaitUntilInsideWrite(pid, walk_order[chosen], SourceForm::kBytes,
                               kTreeNests)) {
        ++inside_writes;
      }
    } else {
      PauseAtRandom(random, 100'000'000);
    }
    if (EndedBy(pid, signal)) ++ended_by_signal;
    half_written +=
        CheckWholeInOrder(walk_order, original, rewritten).half_written;
  }
  std::printf(
      "%d rounds over %zu files: %d signals sent inside a rewrite, %d runs "
      "ended by the signal, %d files half rewritten\n",
      kRounds, walk_order.size(), inside_writes, ended_by_signal, half_written);
  EXPECT_GT(inside_writes, kRounds / 4);
  EXPECT_GT(ended_by_signal, kRounds / 2);
}

// Waits for the tool; its exit status, or -1 where a signal ended it.
int ExitStatus(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Under a file-size limit (ulimit -f), a file whose last change lies at or
// past it is not started: it gets the unfinished line and stays as it was,
// also where its first change lies below. A file larger than the limit
// whose changes all lie below it is rewritten. The run goes on to the
// summary and the prompt.
TEST(InterruptTest, AFileSizeLimitLeavesEachFileItWouldCutAsItWas) {
  constexpr std::size_t kLimit = 64 * 1024;
  const std::string nest = "/* a /* b */ c */\n";
  const std::string mended = "/* a /  b *  c */\n";
  const std::string text(100 * 1024, 'x');
  // Its inner opener just below the limit, its inner closer past it.
  const std::string straddling = text.substr(0, kLimit - 8);
  struct {
    const char* name;
    std::string before, after;
  } files[] = {
      {"a.c", nest + text, mended + text},
      {"b.c", text + nest, text + nest},
      {"c.c", nest, mended},
      {"d.c", straddling + nest, straddling + nest},
  };
  TemporaryDirectory dir;
  std::filesystem::create_directories(dir.PathOf("tree"));
  for (const auto& file : files) {
    WriteFileBytes(dir.PathOf(std::string("tree/") + file.name), file.before);
  }
  const std::string out = dir.PathOf("out");
  const pid_t pid = Start({dir.PathOf("tree")}, out, [] {
    const rlimit limit = {kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ExitStatus(pid), 0);
  for (const auto& file : files) {
    EXPECT_TRUE(ReadFileBytes(dir.PathOf(std::string("tree/") + file.name)) ==
                file.after)
        << file.name;
  }
  auto shown = [&](const char* name) {
    return dir.PathOf(std::string("tree/") + name);
  };
  EXPECT_EQ(ReadFileBytes(out), Told([&](Console& told) {
              told.Banner();
              told.FileCount(4);
              told.FileIndex(1, shown("a.c").c_str());
              told.FileIndex(2, shown("b.c").c_str());
              told.Unfinished(shown("b.c").c_str());
              told.FileIndex(3, shown("c.c").c_str());
              told.FileIndex(4, shown("d.c").c_str());
              told.Unfinished(shown("d.c").c_str());
              told.RewrittenCount(2);
              told.RewrittenPath(shown("a.c").c_str(), {{1, 1}});
              told.RewrittenPath(shown("c.c").c_str(), {{1, 1}});
              told.CheckCount(2);
              told.Unfinished(shown("b.c").c_str());
              told.Unfinished(shown("d.c").c_str());
              told.Prompt();
            }));
}

// The limit lowered while a file is written (as prlimit does): the write
// that would cross it fails, for the tool ignores SIGXFSZ, as it ignores
// one sent with kill. The file keeps the replacements below the limit and
// gets the unfinished line; the next path is processed, and the run ends
// as ever.
TEST(InterruptTest, ALimitLoweredDuringTheWritesGivesALineAndTheRunGoesOn) {
  constexpr std::size_t kBigNests = 32768;  // 16 MiB, 65,536 bytes to write
  constexpr std::size_t kLimit = 8 << 20;
  TemporaryDirectory dir;
  const std::string big = dir.PathOf("big.c"), next = dir.PathOf("next.c");
  const std::string out = dir.PathOf("out");
  const std::string original = Original(kBigNests);
  const std::string rewritten = Rewritten(kBigNests);
  bool landed = false;
  // The limit may come after the writes have passed it; then again.
  for (int attempt = 0; attempt < 5 && !landed; ++attempt) {
    WriteFileBytes(big, original);
    WriteFileBytes(next, Original(8));
    const pid_t pid = Start({big, next}, out);
    ASSERT_GT(pid, 0);
    // Inside the writes, and not yet past the first MiB.
    const bool inside =
        WaitUntilInsideWrite(pid, big, SourceForm::kBytes, 2048);
    kill(pid, SIGXFSZ);
    rlimit limit;
    ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, nullptr, &limit), 0);
    limit.rlim_cur = kLimit;
    ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &limit, nullptr), 0);
    EXPECT_EQ(ExitStatus(pid), 0);
    const std::string after = ReadFileBytes(big);
    if (!inside || after == rewritten) continue;
    landed = true;
    EXPECT_TRUE(after == rewritten.substr(0, kLimit) + original.substr(kLimit));
    EXPECT_EQ(ReadFileBytes(next), Rewritten(8));
    EXPECT_EQ(ReadFileBytes(out), Told([&](Console& told) {
                told.Banner();
                told.FileCount(2);
                told.FileIndex(1, big.c_str());
                told.Unfinished(big.c_str());
                told.FileIndex(2, next.c_str());
                told.Prompt();
              }));
  }
  EXPECT_TRUE(landed) << "the limit never came inside the writes";
}

// On a full file system: the writes, in place, need no block of their own
// (on tmpfs they all land), and a file whose write fails gets its line.
// Either way the run ends with the summary and the prompt. The injected
// failure of a write in a folder run is FolderRunTest's.
TEST(InterruptTest, AFullFileSystemEndsWithTheSummaryAndThePrompt) {
  TemporaryDirectory dir;
  const std::string small = dir.PathOf("small");
  std::filesystem::create_directories(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=32k") != 0) {
    GTEST_SKIP() << "no file system may be mounted here";
  }
  struct Unmount {
    const std::string& path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  const std::string before = Original(8), after = Rewritten(8);
  const char* const names[] = {"a.c", "b.c", "c.c"};
  for (const char* name : names) WriteFileBytes(small + "/" + name, before);
  {
    // Fills the rest; its name is no source's.
    const int fill = open((small + "/fill").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fill, 0);
    const std::string block(4096, 'f');
    while (write(fill, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fill);
  }
  const std::string out = dir.PathOf("out");
  const pid_t pid = Start({small}, out);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ExitStatus(pid), 0);
  std::vector<std::string> rewritten, left;
  for (const char* name : names) {
    const std::string path = small + "/" + name;
    const std::string now = ReadFileBytes(path);
    if (now == after) {
      rewritten.push_back(path);
    } else {
      EXPECT_TRUE(now == before) << path;
      left.push_back(path);
    }
  }
  EXPECT_EQ(ReadFileBytes(out), Told([&](Console& told) {
              told.Banner();
              told.FileCount(3);
              for (std::size_t i = 0; i < 3; ++i) {
                const std::string path = small + "/" + names[i];
                told.FileIndex(i + 1, path.c_str());
                for (const std::string& failed : left) {
                  if (failed == path) told.Unfinished(path.c_str());
                }
              }
              told.RewrittenCount(rewritten.size());
              LineSpans nests;  // one on each odd line
              for (std::uint64_t line = 1; line < 16; line += 2) {
                nests.push_back({line, line});
              }
              for (const std::string& path : rewritten) {
                told.RewrittenPath(path.c_str(), nests);
              }
              if (!left.empty()) told.CheckCount(left.size());
              for (const std::string& path : left)
                told.Unfinished(path.c_str());
              told.Prompt();
            }));
}

}  // namespace
