// The built tool where the system gives less than a file needs: an address
// space too small for the run, and a /proc setting that holds a nest. The
// tool never aborts and never writes a setting; what it could not do, it
// says, file by file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tests/support/told.h"
#include "tool/console.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tool on paths in a child, standard input at its end and
// its output to out; prepare runs in the child first. The wait status.
int RunBuiltTool(const std::vector<std::string>& paths, const std::string& out,
                 const std::function<void()>& prepare) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    if (prepare) prepare();
    std::vector<char*> argv = {const_cast<char*>(UNNEST_EXE)};
    for (const std::string& path : paths) {
      argv.push_back(const_cast<char*>(path.c_str()));
    }
    argv.push_back(nullptr);
    execv(UNNEST_EXE, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

const char kNest[] = "/* a /* b */ c */\n";
const char kMended[] = "/* a /  b *  c */\n";

// Under address-space limits from too little to load the tool up to
// enough for the whole tree, the tool never aborts: it ends with status 0
// and its prompt, the banner first. Each file with a nest is either
// rewritten and named among the files rewritten, or left exactly as it was
// with a line that names it or its folder.
TEST(SystemLimitsTest, AnAddressSpaceTooSmallNeverAbortsTheRun) {
#ifdef UNNEST_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
#endif
  TemporaryDirectory dir;
  const std::string tree = dir.PathOf("tree"), out = dir.PathOf("out");
  std::vector<std::string> nests;
  // 20,000 files: the list alone takes a few MiB.
  for (int folder = 0; folder < 80; ++folder) {
    const std::string sub = tree + "/d" + std::to_string(100 + folder);
    fs::create_directories(sub);
    for (int file = 0; file < 250; ++file) {
      const std::string path = sub + "/f" + std::to_string(1000 + file) + ".c";
      const bool nest = file % 50 == 0;
      WriteFileBytes(path, nest ? kNest : "int a;\n");
      if (nest) nests.push_back(path);
    }
  }
  const std::string banner = Told([](Console& told) { told.Banner(); });
  const std::string prompt = Told([](Console& told) { told.Prompt(); });
  // Fine steps where the tool only just loads, where the list and the
  // readers compete for what is left; coarser ones above.
  std::vector<rlim_t> limits;
  for (rlim_t kib = 6 << 10; kib < 12 << 10; kib += 256) limits.push_back(kib);
  for (rlim_t kib = 12 << 10; kib <= 28 << 10; kib += 1024) {
    limits.push_back(kib);
  }
  int ran = 0;
  for (const rlim_t kib : limits) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    for (const std::string& path : nests) WriteFileBytes(path, kNest);
    const int status = RunBuiltTool({tree}, out, [kib] {
      const rlimit limit = {kib << 10, kib << 10};
      setrlimit(RLIMIT_AS, &limit);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    const std::string printed = ReadFileBytes(out);
    if (printed.empty()) continue;  // the system could not even load it
    ++ran;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(printed.compare(0, banner.size(), banner), 0);
    ASSERT_GE(printed.size(), prompt.size());
    EXPECT_EQ(printed.substr(printed.size() - prompt.size()), prompt);
    for (const std::string& path : nests) {
      const std::string now = ReadFileBytes(path);
      const std::string folder = fs::path(path).parent_path().string();
      const std::string rewritten_line = Told([&](Console& c) {
        c.RewrittenPath(path.c_str(), LineSpans{{1, 1}});
      });
      if (now == kMended) {
        EXPECT_NE(printed.find(rewritten_line), std::string::npos) << path;
        continue;
      }
      EXPECT_EQ(now, kNest) << path;
      const bool told =
          printed.find(Told([&](Console& c) { c.Unfinished(path.c_str()); })) !=
              std::string::npos ||
          printed.find(Told([&](Console& c) { c.OpenFailed(path.c_str()); })) !=
              std::string::npos ||
          printed.find(Told([&](Console& c) {
            c.OpenFailed(folder.c_str());
          })) != std::string::npos ||
          printed.find(Told([&](Console& c) { c.OpenFailed(tree.c_str()); })) !=
              std::string::npos;
      EXPECT_TRUE(told) << path << " left without a line";
    }
  }
  EXPECT_GT(ran, 20);
}

// A deep plain nest past a "//****" banner, whose every inner comment the
// check reads as the code it once was: the readings that wait, one per
// level, must not grow with the depth. Under a 64 MiB address space it is
// mended as a nest built here level by level says.
TEST(SystemLimitsTest, MendsADeepNestPastABannerInLittleAddressSpace) {
#ifdef UNNEST_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
#endif
  TemporaryDirectory dir;
  const std::string path = dir.PathOf("deep.c"), out = dir.PathOf("out");
  for (const std::size_t depth : {std::size_t{70000}, std::size_t{3000000}}) {
    SCOPED_TRACE(std::to_string(depth) + " deep");
    std::string nest = "//****\n", mended = nest;
    for (std::size_t level = 0; level < depth; ++level) {
      nest += "/* a ";
      mended += level == 0 ? "/* a " : "/  a ";
    }
    nest += 'x';
    mended += 'x';
    for (std::size_t level = 0; level < depth; ++level) {
      nest += " */";
      mended += level + 1 == depth ? " */" : " * ";
    }
    nest += '\n';
    mended += '\n';
    WriteFileBytes(path, nest);
    const int status = RunBuiltTool({path}, out, [] {
      const rlimit limit = {rlim_t{64} << 20, rlim_t{64} << 20};
      setrlimit(RLIMIT_AS, &limit);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string printed = ReadFileBytes(out);
    const std::string prompt = Told([](Console& told) { told.Prompt(); });
    ASSERT_GE(printed.size(), prompt.size());
    EXPECT_EQ(printed.substr(printed.size() - prompt.size()), prompt);
    EXPECT_TRUE(ReadFileBytes(path) == mended);
  }
}

#ifdef __linux__
// /proc/sys/kernel/hostname, in a UTS namespace of its own, holding a
// nest: a regular file of size 0 that a write would cut. Named on the
// command line, it gets the open-failure line and keeps its value.
TEST(SystemLimitsTest, LeavesAProcSettingHoldingANestAsItWas) {
  TemporaryDirectory dir;
  const std::string out = dir.PathOf("out"), after = dir.PathOf("after");
  const char kSetting[] = "/proc/sys/kernel/hostname";
  const std::string value = "/*a/*b*/c*/";
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWUTS) != 0 &&
        unshare(CLONE_NEWUSER | CLONE_NEWUTS) != 0) {
      _exit(77);
    }
    if (sethostname(value.data(), value.size()) != 0) _exit(77);
    const int writable = open(kSetting, O_WRONLY);
    if (writable < 0) _exit(77);  // nothing the tool could write either
    close(writable);
    const int status = RunBuiltTool({kSetting}, out, nullptr);
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    WriteFileBytes(after, name);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "no UTS namespace with a writable hostname here";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(after), value);
  EXPECT_EQ(ReadFileBytes(out), Told([&](Console& told) {
              told.Banner();
              told.FileCount(1);
              told.FileIndex(1, kSetting);
              told.OpenFailed(kSetting);
              told.Prompt();
            }));
}
#endif  // __linux__

}  // namespace
