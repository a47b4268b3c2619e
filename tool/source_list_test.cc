#include "tool/source_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
  std::string Run(const std::vector<std::string>& arguments,
                  const FolderOps& ops = RealFolderOps()) {
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
      paths.push_back(argument.empty() ? dir.PathOf("tree") : Path(argument));
    }
    std::vector<const char*> pointers;
    for (const std::string& path : paths) pointers.push_back(path.c_str());
    CapturedOutput output, no_input;
    Console console(output.Stream(), ConsoleEncoding::kUtf8);
    RunTool(static_cast<int>(pointers.size()), pointers.data(), console,
            no_input.Stream(), RealStreamOps(), ops);
    std::string printed = output.Bytes();
    const std::string root = dir.PathOf("tree");
    for (std::size_t at; (at = printed.find(root)) != std::string::npos;) {
      printed.replace(at, root.size(), "T");
    }
    return printed;
  }
  static std::string Printed(const std::string& lines, int count) {
    return u8"Ｃ言語コメントのゾペリム！\n" + std::to_string(count) +
           u8"個のファイルを処理します\n" + lines +
           u8"終わったよ。なんか押して\t";
  }
  static std::string Index(int index, const std::string& path) {
    return std::to_string(index) + u8"個目ファイル " + path +
           u8" を処理してます。\n";
  }
  static std::string OpenFailed(const std::string& path) {
    return u8"ファイル " + path + u8" は開けませんでした。\n";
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
            Printed(Index(1, "T/src/a.c") + Index(2, "T/src/sub/b.c"), 2));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kMended);
  EXPECT_EQ(ReadFileBytes(Path("src/sub/b.c")), kMended);

  File("src/a.c");
  File("src/sub/b.c");
  // The folder argument given as a link, with the separator at its end, and
  // a file argument given as a link: both are what the user named.
  EXPECT_EQ(Run({"alias/", "alias.c"}),
            Printed(Index(1, "T/alias/a.c") + Index(2, "T/alias/sub/b.c") +
                        Index(3, "T/alias.c"),
                    3));
  EXPECT_EQ(ReadFileBytes(Path("src/a.c")), kMended);
  EXPECT_EQ(ReadFileBytes(Path("src/sub/b.c")), kMended);
  EXPECT_TRUE(fs::is_symlink(fs::u8path(Path("src/link.c"))));
}

// A pipe or a device named like a source is no regular file: never opened,
// so it cannot hold the run up either.
TEST_F(FolderRunTest, PassesOverEverythingButRegularFilesAndFolders) {
  File("src/a.c");
  ASSERT_EQ(mkfifo(Path("src/pipe.c").c_str(), 0600), 0);
  EXPECT_EQ(Run({"src"}), Printed(Index(1, "T/src/a.c"), 1));
}

#endif  // _WIN32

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
  failing_folders = {std::string("sub")};
  EXPECT_EQ(
      Run({"src"}, failing),
      Printed(Index(1, std::string("T/src") + s + "a.c") + Index(2, sub) +
                  OpenFailed(sub) + Index(3, std::string("T/src") + s + "z.c"),
              3));
  EXPECT_EQ(ReadFileBytes(Path("src/sub/b.c")), kNest);
  EXPECT_EQ(ReadFileBytes(Path("src/z.c")), kMended);

  failing_folders = {std::string("src")};
  EXPECT_EQ(Run({"src", "other"}, failing),
            Printed(Index(1, "T/src") + OpenFailed("T/src") +
                        Index(2, std::string("T/other") + s + "d.c"),
                    2));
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
  EXPECT_EQ(Run({"src"}),
            Printed(Index(1, deep) + Index(2, std::string("T/src") +
                                                  kPathSeparator + "top.c"),
                    2));
  EXPECT_EQ(ReadFileBytes(Path(below + "/deep.c")), kMended);
}

}  // namespace
