#include "tool/source_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#endif

#include "tests/support/stream_probe.h"
#include "tests/support/test_files.h"
#include "tool/console.h"
#include "tool/driver.h"

namespace {

namespace fs = std::filesystem;

TEST(SourceListTest, TakesCAndCxxSourceNamesInAnyCase) {
  for (const char* name :
       {"a.c", "a.h", "a.cc", "a.cpp", "a.cxx", "a.hh", "a.hpp", "a.hxx",
        "a.inl", "a.ipp", "a.tcc", "A.C", "X.CPP", "y.Hpp", "z.TcC", ".c",
        "x.y.c", u8"日本語.h"}) {
    EXPECT_TRUE(SourceList::IsSourceName(name)) << name;
  }
  for (const char* name :
       {"a", "c", "a.txt", "a.c.orig", "a.cs", "a.C~", "a.hpp.in", "a.s", "a.S",
        "Makefile", "a.ccc", "a_c", "a.inc", "a.m"}) {
    EXPECT_FALSE(SourceList::IsSourceName(name)) << name;
  }
}

const char kNest[] = "/* old:\nint f(void) { return 1; /* one */ }\n*/\n";
const char kMended[] = "/* old:\nint f(void) { return 1; /  one *  }\n*/\n";
// A banner inside a nest, on line 2: refused.
const char kRefused[] = "int load(void);\n/* old:\n//****\nf(); /* x */\n*/\n";
const char kClean[] = "int a; /* a */\n";

// A tree in a temporary folder, and the whole tool run on it with paths
// relative to the folder's parent, printed in UTF-8.
class FolderRunTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& below) const {
    return dir.PathOf("tree/" + below);
  }
  void File(const std::string& below, const std::string& bytes = kNest) {
    fs::create_directories(fs::u8path(Path(below)).parent_path());
    WriteFileBytes(Path(below), bytes);
  }
  // What the run prints, with the folder's path shown as "T".
  // With permissions_bind, the run is made where file permissions bind.
  std::string Run(const std::vector<std::string>& arguments,
                  const FolderOps& ops = RealFolderOps(),
                  const StreamOps& stream_ops = RealStreamOps(),
                  bool permissions_bind = false) {
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
      paths.push_back(argument.empty() ? dir.PathOf("tree") : Path(argument));
    }
    std::vector<const char*> pointers;
    for (const std::string& path : paths) pointers.push_back(path.c_str());
    CapturedOutput output, no_input;
    auto run = [&] {
      Console console(output.Stream(), ConsoleEncoding::kUtf8);
      return RunTool(static_cast<int>(pointers.size()), pointers.data(),
                     console, no_input.Stream(), stream_ops, ops);
    };
    EXPECT_EQ(permissions_bind ? WherePermissionsBind(run) : run(), 0);
    std::string printed = output.Bytes();
    const std::string root = dir.PathOf("tree");
    for (std::size_t at; (at = printed.find(root)) != std::string::npos;) {
      printed.replace(at, root.size(), "T");
    }
    return printed;
  }
  static std::string Printed(const std::string& lines, int count,
                             const std::string& summary = std::string()) {
    return u8"Ｃ言語コメントのゾペリム！\n" + std::to_string(count) +
           u8"個のファイルを処理します\n" + lines + summary +
           u8"終わったよ。なんか押して\t";
  }
  // A folder run's summary: the files rewritten, then the lines to check.
  // files: how many the lines to check name, one each unless told. Each file
  // rewritten here holds kNest, which mends one comment over lines 1 to 3.
  static std::string Summary(const std::vector<std::string>& rewritten,
                             const std::vector<std::string>& to_check = {},
                             std::size_t files = 0) {
    std::string summary =
        std::to_string(rewritten.size()) + u8"個のファイルを書き換えました。\n";
    for (const std::string& path : rewritten) {
      summary += "  " + path + u8" 1-3行目\n";
    }
    if (to_check.empty()) return summary;
    summary += std::to_string(files != 0 ? files : to_check.size()) +
               u8"個のファイルを確認してください。\n";
    for (const std::string& line : to_check) summary += line;
    return summary;
  }
  static std::string Index(int index, const std::string& path) {
    return std::to_string(index) + u8"個目ファイル " + path +
           u8" を処理してます。\n";
  }
  static std::string OpenFailed(const std::string& path) {
    return u8"ファイル " + path + u8" は開けませんでした。\n";
  }
  static std::string Unfinished(const std::string& path) {
    return u8"ファイル " + path + u8" は最後まで処理できませんでした。\n";
  }
  static std::string NeverCloses(const std::string& path, int line) {
    return u8"ファイル " + path + u8" は書き換えませんでした。" +
           std::to_string(line) + u8"行目からのコメントが閉じていません。\n";
  }
  // A path below the tree's folder as the platform shows it.
  static std::string Shown(std::string below) {
    for (char& c : below) {
      if (c == '/') c = kPathSeparator;
    }
    return "T/" + below;
  }

  TemporaryDirectory dir;
};

#ifndef _WIN32

// Links are never entered or taken below a folder, so the walk stays in
// the tree and ends, loops included; the argument itself is followed.
TEST_F(FolderRunTest, PassesOverLinksBelowTheArgumentAndFollowsTheArgument) {
  File("src/a.c");
  File("src/sub/b.c");
  fs::create_symlink("a.c", fs::u8path(Path("src/link.c")));
  fs::create_symlink("sub", fs::u8path(Path("src/linkdir")));
  fs::create_symlink("..", fs::u8path(Path("src/sub/loop")));
  fs::create_symlink("../..", fs::u8path(Path("src/sub/root")));
  fs::create_directory_symlink("src", fs::u8path(Path("alias")));
  fs::create_symlink("src/a.c", fs::u8path(Path("alias.c")));
  fs::create_symlink("missing.c", fs::u8path(Path("src/dangling.c")));

  EXPECT_EQ(Run({"src"}),
            Printed(Index(1, "T/src/a.c") + Index(2, "T/src/sub/b.c"), 2,
                    Summary({"T/src/a.c", "T/src/sub/b.c"})));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kMended);
  EXPECT_EQ(ReadFileBytes(Path("src/sub/b.c")), kMended);

  File("src/a.c");
  File("src/sub/b.c");
  // The folder argument given as a link, with the separator at its end, and
  // a file argument given as a link: both are what the user named.
  EXPECT_EQ(Run({"alias/", "alias.c"}),
            Printed(Index(1, "T/alias/a.c") + Index(2, "T/alias/sub/b.c") +
                        Index(3, "T/alias.c"),
                    3, Summary({"T/alias/a.c", "T/alias/sub/b.c"})));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kMended);
  EXPECT_EQ(ReadFileBytes(Path("src/sub/b.c")), kMended);
  EXPECT_TRUE(fs::is_symlink(fs::u8path(Path("src/link.c"))));
}

// A pipe or a device named like a source is no regular file: never opened,
// so it cannot hold the run up either.
TEST_F(FolderRunTest, PassesOverEverythingButRegularFilesAndFolders) {
  File("src/a.c");
  ASSERT_EQ(mkfifo(Path("src/pipe.c").c_str(), 0600), 0);
  EXPECT_EQ(Run({"src"}),
            Printed(Index(1, "T/src/a.c"), 1, Summary({"T/src/a.c"})));
}

// A name holding a control character (a line end, a tab, an escape, 0x7F)
// is shown with each in caret notation, in its index line, in its lines of
// its own and in the summary, so that no name forges a line of the run:
// what the run prints has one line for each line it means.
TEST_F(FolderRunTest, ShowsControlCharactersInNamesSoNoNameForgesALine) {
  const struct {
    std::string name, shown;
  } names[] = {
      {"a\nb.c", "a^Jb.c"},
      {"tab\there.c", "tab^Ihere.c"},
      {"esc\x1b[2J.c", "esc^[[2J.c"},
      {"del\x7f.c", "del^?.c"},
      {"cr\r.c", "cr^M.c"},
      // A name that would forge the summary's count and a path under it.
      {u8"x.c\n9個のファイルを書き換えました。\n  y.c",
       u8"x.c^J9個のファイルを書き換えました。^J  y.c"},
  };
  std::vector<std::pair<std::string, std::string>> sorted;
  for (const auto& n : names) {
    File("src/mend/" + n.name);
    File("src/refuse/" + n.name, kRefused);
    sorted.push_back({n.name, n.shown});
  }
  std::sort(sorted.begin(), sorted.end());  // the walk's byte order
  std::string lines;
  std::vector<std::string> rewritten, to_check;
  int index = 0;
  for (const char* folder : {"mend/", "refuse/"}) {
    for (const auto& [name, shown] : sorted) {
      const std::string path = "T/src/" + std::string(folder) + shown;
      lines += Index(++index, path);
      if (folder[0] == 'm') {
        rewritten.push_back(path);
      } else {
        lines += NeverCloses(path, 2);
        to_check.push_back(NeverCloses(path, 2));
      }
    }
  }
  const std::string printed = Run({"src"});
  EXPECT_EQ(printed, Printed(lines, index, Summary(rewritten, to_check)));
  // Banner, count, an index line a file, a refusal and its repeat for half
  // of them, the summary's two counts and a path for the other half.
  const std::size_t files = 2 * std::size(names);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'),
            static_cast<std::ptrdiff_t>(2 + files + files + 2 + files / 2));
  for (const auto& n : names) {
    EXPECT_EQ(ReadFileBytes(Path("src/mend/" + n.name)), kMended);
    EXPECT_EQ(ReadFileBytes(Path("src/refuse/" + n.name)), kRefused);
  }
}

// Lists as the platform does; then, once a folder of the given name is
// listed, runs what the test put in place: between the listing and the
// opens, as another program might.
std::string change_after_listing_of;
std::function<void()> change_after_listing;
bool ListThenChange(const std::string& folder,
                    std::vector<FolderEntry>* entries) {
  const bool listed = RealFolderOps().list(folder, entries);
  const std::string& name = change_after_listing_of;
  if (folder.size() >= name.size() &&
      folder.compare(folder.size() - name.size(), name.size(), name) == 0) {
    change_after_listing();
  }
  return listed;
}

// A link put in the place of a listed file, or of a listed folder, after
// the listing is not followed: that file gets the open-failure line, and
// the file the link reaches, outside the tree, stays as it was. A file
// replaced by another after the listing is not the one listed either.
// Links the user named are followed (PassesOverLinksBelowTheArgument...).
TEST_F(FolderRunTest, OpensNoLinkPutInAListedFilesPlaceAfterTheListing) {
  const std::string outside = Path("outside/a.c");
  const struct {
    const char* name;
    const char* listed;       // the path the run shows, below T/src
    const char* last_folder;  // the change comes once it is listed
    std::function<void()> change;
  } cases[] = {
      {"a link in a file's place", "a.c", "src",
       [&] {
         fs::remove(fs::u8path(Path("src/a.c")));
         fs::create_symlink(fs::u8path(outside), fs::u8path(Path("src/a.c")));
       }},
      {"a link in a folder's place", "sub/a.c", "sub",
       [&] {
         fs::remove_all(fs::u8path(Path("src/sub")));
         fs::create_directory_symlink(fs::u8path(Path("outside")),
                                      fs::u8path(Path("src/sub")));
       }},
      {"another file moved into its place", "a.c", "src",
       [&] {
         File("other.c");
         fs::rename(fs::u8path(Path("other.c")), fs::u8path(Path("src/a.c")));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fs::u8path(dir.PathOf("tree")));
    File("outside/a.c");
    File(std::string("src/") + c.listed);
    File("src/z.c");
    change_after_listing_of = c.last_folder;
    change_after_listing = c.change;
    const FolderOps changing = {RealFolderOps().is_folder, ListThenChange};
    const std::string listed = Shown(std::string("src/") + c.listed);
    const std::string z = Shown("src/z.c");
    EXPECT_EQ(Run({"src"}, changing),
              Printed(Index(1, listed) + OpenFailed(listed) + Index(2, z), 2,
                      Summary({z}, {OpenFailed(listed)})));
    EXPECT_EQ(ReadFileBytes(outside), kNest);
    EXPECT_EQ(ReadFileBytes(Path("src/z.c")), kMended);
  }
  change_after_listing = nullptr;
}

#endif  // _WIN32

#ifndef _WIN32
std::ptrdiff_t OpenDescriptors() {
  const fs::directory_iterator open("/dev/fd");
  return std::distance(fs::begin(open), fs::end(open));
}
#endif

// Stream calls that run out of memory at a chosen read or replacement, as
// the checks' or the writes' allocations may.
int throw_at_read = -1, throw_at_replace = -1;
std::size_t ThrowingRead(char* buffer, std::size_t size, std::FILE* file) {
  if (throw_at_read-- == 0) throw std::bad_alloc();
  return RealStreamOps().read(buffer, size, file);
}
int ThrowingReplaceAt(std::FILE* file, std::uint64_t offset,
                      unsigned char expected, unsigned char replacement) {
  if (throw_at_replace-- == 0) throw std::bad_alloc();
  return RealStreamOps().replace_at(file, offset, expected, replacement);
}

// Memory that a file cannot have, while it is decided or written, gets
// that file the unfinished line; the replacements written before stay,
// each complete, and the run goes on with the next file. The file's stream
// is closed, and no interrupt stays held.
TEST_F(FolderRunTest, AFileThatCannotHaveItsMemoryIsUnfinishedAndTheRunGoesOn) {
  const StreamOps throwing = {ThrowingRead, RealStreamOps().failed,
                              RealStreamOps().seek, ThrowingReplaceAt,
                              RealStreamOps().close};
  const std::string two_nests = std::string(kNest) + kNest;
  std::string first_mended = two_nests;
  first_mended.replace(0, sizeof kMended - 1, kMended);
  const struct {
    const char* name;
    int read, replace;
    std::string b_after;
  } cases[] = {
      // a.c takes three reads: to find its change, for its check and for
      // its writes; b.c's second is its check's.
      {"while b.c is decided", 4, -1, two_nests},
      {"while b.c is written", -1, 4, first_mended},  // a.c has two
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File("src/a.c");
    File("src/b.c", two_nests);
    File("src/c.c");
    throw_at_read = c.read;
    throw_at_replace = c.replace;
    const std::string a = Shown("src/a.c"), b = Shown("src/b.c"),
                      cc = Shown("src/c.c");
#ifndef _WIN32
    const std::ptrdiff_t open_before = OpenDescriptors();
#endif
    EXPECT_EQ(Run({"src"}, RealFolderOps(), throwing),
              Printed(Index(1, a) + Index(2, b) + Unfinished(b) + Index(3, cc),
                      3, Summary({a, cc}, {Unfinished(b)})));
#ifndef _WIN32
    EXPECT_EQ(OpenDescriptors(), open_before);
    sigset_t blocked;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &blocked), 0);
    EXPECT_FALSE(sigismember(&blocked, SIGTERM));
#endif
    EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kMended);
    EXPECT_EQ(ReadFileBytes(Path("src/b.c")), c.b_after);
    EXPECT_EQ(ReadFileBytes(Path("src/c.c")), kMended);
  }
  throw_at_read = throw_at_replace = -1;
}

// Lists as the platform does, but for one folder, whose listing's memory,
// or that of the list of a folder argument's sources, runs out.
std::string out_of_memory_at;
bool ListOutOfMemory(const std::string& folder,
                     std::vector<FolderEntry>* entries) {
  const bool listed = RealFolderOps().list(folder, entries);
  const std::string& name = out_of_memory_at;
  if (folder.size() >= name.size() &&
      folder.compare(folder.size() - name.size(), name.size(), name) == 0) {
    throw std::bad_alloc();
  }
  return listed;
}
bool IsFolderOutOfMemory(const char*, std::string*) { throw std::bad_alloc(); }

// A folder argument whose list of sources cannot have its memory stands
// for itself with the open-failure line, and the other arguments go on;
// where not even the list of arguments can, each argument is named with
// that line, and nothing is opened.
TEST_F(FolderRunTest, AListThatCannotHaveItsMemoryGivesTheOpenFailureLine) {
  File("src/a.c");
  File("src/sub/b.c");
  File("other/c.c");
  out_of_memory_at = "sub";
  const FolderOps failing = {RealFolderOps().is_folder, ListOutOfMemory};
  const std::string c = Shown("other/c.c");
  EXPECT_EQ(Run({"src", "other"}, failing),
            Printed(Index(1, "T/src") + OpenFailed("T/src") + Index(2, c), 2,
                    Summary({c}, {OpenFailed("T/src")})));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kNest);
  EXPECT_EQ(ReadFileBytes(Path("other/c.c")), kMended);

  const FolderOps none = {IsFolderOutOfMemory, RealFolderOps().list};
  EXPECT_EQ(Run({"src", "src/a.c"}, none),
            Printed(Index(1, "T/src") + OpenFailed("T/src") +
                        Index(2, "T/src/a.c") + OpenFailed("T/src/a.c"),
                    2));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kNest);
}

// Lists as the platform does, except that the folders named fail.
std::vector<std::string> failing_folders;
bool ListFailing(const std::string& folder, std::vector<FolderEntry>* entries) {
  for (const std::string& name : failing_folders) {
    if (folder.size() >= name.size() &&
        folder.compare(folder.size() - name.size(), name.size(), name) == 0) {
      entries->clear();
      return false;
    }
  }
  return RealFolderOps().list(folder, entries);
}

// A folder that cannot be listed stands for itself where its files would
// have stood, with the open-failure line; the run goes on.
TEST_F(FolderRunTest, AFolderThatCannotBeListedStandsForItself) {
  const char s = kPathSeparator;
  File("src/a.c");
  File("src/sub/b.c");
  File("src/sub/deeper/c.c");
  File("src/z.c");
  File("other/d.c");
  const FolderOps failing = {RealFolderOps().is_folder, ListFailing};
  const std::string sub = std::string("T/src") + s + "sub";
  const std::string a = std::string("T/src") + s + "a.c";
  const std::string z = std::string("T/src") + s + "z.c";
  failing_folders = {std::string("sub")};
  EXPECT_EQ(Run({"src"}, failing),
            Printed(Index(1, a) + Index(2, sub) + OpenFailed(sub) + Index(3, z),
                    3, Summary({a, z}, {OpenFailed(sub)})));
  EXPECT_EQ(ReadFileBytes(Path("src/sub/b.c")), kNest);
  EXPECT_EQ(ReadFileBytes(Path("src/z.c")), kMended);

  failing_folders = {std::string("src")};
  const std::string d = std::string("T/other") + s + "d.c";
  EXPECT_EQ(Run({"src", "other"}, failing),
            Printed(Index(1, "T/src") + OpenFailed("T/src") + Index(2, d), 2,
                    Summary({d}, {OpenFailed("T/src")})));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kMended);  // from the first run
  EXPECT_EQ(ReadFileBytes(Path("other/d.c")), kMended);
  failing_folders.clear();
}

// Deep trees: listed without calls as deep as the tree, opened whatever the
// length of their paths.
TEST_F(FolderRunTest, WalksATreeDeeperThanAThousandCharacters) {
  std::string below = "src";
  for (int level = 0; level < 100; ++level)
    below += "/level" + std::to_string(level % 10) + "xxx";
  File(below + "/deep.c");
  File("src/top.c");
  ASSERT_GT(Path(below).size(), 1000u);
  std::string deep = "T/" + below + "/deep.c";
  if (kPathSeparator != '/') {
    for (std::size_t i = 2; i < deep.size(); ++i) {
      if (deep[i] == '/') deep[i] = kPathSeparator;
    }
  }
  const std::string top = std::string("T/src") + kPathSeparator + "top.c";
  EXPECT_EQ(Run({"src"}),
            Printed(Index(1, deep) + Index(2, top), 2, Summary({deep, top})));
  EXPECT_EQ(ReadFileBytes(Path(below + "/deep.c")), kMended);
}

// A run with a folder among its arguments ends with what it did: the files
// it rewrote, then every line that named a file needing a look, again. A
// file reached twice counts each time it is written.
TEST_F(FolderRunTest, EndsWithTheFilesRewrittenAndTheLinesToCheck) {
  File("src/a.c");
  File("src/c.c", kClean);
  File("src/lib/b.h", kRefused);
  const std::string a = Shown("src/a.c"), b = Shown("src/lib/b.h");
  const std::string missing = "T/missing.c";
  EXPECT_EQ(
      Run({"src", "missing.c"}),
      Printed(Index(1, a) + Index(2, Shown("src/c.c")) + Index(3, b) +
                  NeverCloses(b, 2) + Index(4, missing) + OpenFailed(missing),
              4, Summary({a}, {NeverCloses(b, 2), OpenFailed(missing)})));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kMended);
  EXPECT_EQ(ReadFileBytes(Path("src/lib/b.h")), kRefused);

  // Nothing to mend: the count 0 and nothing more.
  EXPECT_EQ(
      Run({"src/c.c", "src"}),
      Printed(Index(1, "T/src/c.c") + Index(2, a) + Index(3, Shown("src/c.c")) +
                  Index(4, b) + NeverCloses(b, 2),
              4, Summary({}, {NeverCloses(b, 2)})));
  File("src/lib/b.h", kClean);
  EXPECT_EQ(Run({"src"}),
            Printed(Index(1, a) + Index(2, Shown("src/c.c")) + Index(3, b), 3,
                    Summary({})));

  // The folder and one of its files: the file is written once, and listed
  // under the path it was written through.
  File("src/a.c");
  File("src/c.c");
  EXPECT_EQ(Run({"src/c.c", "src"}),
            Printed(Index(1, "T/src/c.c") + Index(2, a) +
                        Index(3, Shown("src/c.c")) + Index(4, b),
                    4, Summary({"T/src/c.c", a})));
}

// Without a folder among the arguments the run prints what it always did.
TEST_F(FolderRunTest, PrintsNoSummaryWithoutAFolder) {
  File("src/a.c");
  File("src/b.c", kRefused);
  EXPECT_EQ(Run({"src/a.c", "src/b.c", "missing.c"}),
            Printed(Index(1, "T/src/a.c") + Index(2, "T/src/b.c") +
                        NeverCloses("T/src/b.c", 2) + Index(3, "T/missing.c") +
                        OpenFailed("T/missing.c"),
                    3));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kMended);
}

// A file whose writes fail (a full disk, a failing one) is no file
// rewritten: it is listed once, with its unfinished line, among the lines
// to check, and the run goes on; a file with two lines of its own has both
// listed, and counts once.
TEST_F(FolderRunTest, ListsAFileNotProcessedToItsEndAmongTheLinesToCheck) {
  File("src/a.c");
  File("src/b.c");
  File("src/c.c", kRefused);
  probe = Probe();
  probe.fail_write_at = 2;  // b.c's first: a.c has two
  probe.fail_close_at = 4;  // c.c's: a.c and b.c each closed two streams
  const std::string a = Shown("src/a.c"), b = Shown("src/b.c"),
                    c = Shown("src/c.c");
  EXPECT_EQ(
      Run({"src"}, RealFolderOps(), kProbeOps),
      Printed(
          Index(1, a) + Index(2, b) + Unfinished(b) + Index(3, c) +
              NeverCloses(c, 2) + Unfinished(c),
          3,
          Summary({a}, {Unfinished(b), NeverCloses(c, 2), Unfinished(c)}, 2)));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kMended);
  EXPECT_EQ(ReadFileBytes(Path("src/b.c")), kNest);
}

// Read-only files in a folder are read: one that needs nothing is silent,
// one with a change to write says it could not be opened, and stays.
TEST_F(FolderRunTest, ReadsReadOnlyFilesAndSaysWhichCouldNotBeWritten) {
  File("src/a.c", kClean);
  File("src/b.c");
  File("src/c.c");
  // Writable by anyone, the run included where it gave up root's rights.
  fs::permissions(fs::u8path(Path("src/c.c")),
                  fs::perms::owner_read | fs::perms::owner_write |
                      fs::perms::group_read | fs::perms::group_write |
                      fs::perms::others_read | fs::perms::others_write);
  MakeReadOnly(Path("src/a.c"));
  MakeReadOnly(Path("src/b.c"));
  if (!ReadOnlyBinds(Path("src/b.c"))) {
    MakeWritable(Path("src/a.c"));
    MakeWritable(Path("src/b.c"));
    GTEST_SKIP() << "a read-only file is written here all the same";
  }
  const std::string a = Shown("src/a.c"), b = Shown("src/b.c"),
                    c = Shown("src/c.c");
  const std::string printed =
      Run({"src"}, RealFolderOps(), RealStreamOps(), true);
  MakeWritable(Path("src/a.c"));
  MakeWritable(Path("src/b.c"));
  EXPECT_EQ(printed,
            Printed(Index(1, a) + Index(2, b) + OpenFailed(b) + Index(3, c), 3,
                    Summary({c}, {OpenFailed(b)})));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kClean);
  EXPECT_EQ(ReadFileBytes(Path("src/b.c")), kNest);
  EXPECT_EQ(ReadFileBytes(Path("src/c.c")), kMended);
}

}  // namespace
