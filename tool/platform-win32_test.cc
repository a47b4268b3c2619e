#include "tool/platform-win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_files.h"
#include "tool/folder.h"
#include "tool/messages.h"
#include "tool/process_file.h"
#include "tool/stream_ops.h"

namespace {

TEST(PlatformWin32Test, ChoosesUtf16OnlyForAConsoleNotShowingShiftJis) {
  struct {
    bool is_console;
    unsigned code_page;
    ConsoleEncoding expected;
  } cases[] = {
      {true, 932, ConsoleEncoding::kShiftJis},
      {true, 65001, ConsoleEncoding::kUtf16Console},
      {true, 437, ConsoleEncoding::kUtf16Console},
      {false, 437, ConsoleEncoding::kShiftJis},  // redirected: bytes as ever
      {false, 65001, ConsoleEncoding::kShiftJis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code_page);
    EXPECT_EQ(EncodingForConsole(c.is_console, c.code_page), c.expected);
  }
}

// What the console is given is the same text as the Shift_JIS bytes.
TEST(PlatformWin32Test, Utf16TextsMatchTheShiftJisOnes) {
  for (Message message :
       {Message::kBanner, Message::kFileIndex, Message::kUnfinished,
        Message::kPrompt, Message::kRewrittenCount, Message::kCheckCount}) {
    const MessageText& text = TextOf(message);
    const char* sjis = text.shift_jis;
    int sjis_size = static_cast<int>(std::strlen(sjis));
    std::wstring from_sjis(static_cast<std::size_t>(sjis_size), L'\0');
    from_sjis.resize(static_cast<std::size_t>(MultiByteToWideChar(
        932, MB_ERR_INVALID_CHARS, sjis, sjis_size, &from_sjis[0], sjis_size)));
    EXPECT_EQ(Utf8ToUtf16(text.utf8, std::strlen(text.utf8)), from_sjis);
  }
}

// Names outside code page 932 open through the UTF-16 API.
TEST(PlatformWin32Test, OpensNamesOutsideTheAnsiCodePage) {
  TemporaryDirectory dir;
  for (const char* name : {u8"日本語.c", u8"한국어.c", u8"😀.c"}) {
    SCOPED_TRACE(name);
    std::string path = dir.PathOf(name);
    WriteFileBytes(path, "x");
    std::FILE* file = OpenRegularFileForUpdate(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), 'x');
    std::fclose(file);
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(path.data(), path.size()).c_str()), path);
  }
}

std::wstring CurrentDirectory() {
  std::wstring dir(GetCurrentDirectoryW(0, nullptr), L'\0');
  dir.resize(GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), &dir[0]));
  return dir;
}

// Paths in every form a user's drag or command line gives, as they are
// opened.
TEST(PlatformWin32Test, OpensEveryPathInItsExtendedLengthForm) {
  const std::wstring here = CurrentDirectory();
  ASSERT_GE(here.size(), 3u);
  const std::wstring drive = here.substr(0, 2);  // "C:"
  const std::wstring long_name(300, L'a'), longer_name(32000, L'b');
  struct {
    const char* name;
    std::wstring path, expected;
  } cases[] = {
      {"relative", L"x.c", L"\\\\?\\" + here + L"\\x.c"},
      {"drive absolute", L"C:\\src\\x.c", L"\\\\?\\C:\\src\\x.c"},
      {"drive relative", drive + L"x.c", L"\\\\?\\" + here + L"\\x.c"},
      {"unc", L"\\\\server\\share\\x.c", L"\\\\?\\UNC\\server\\share\\x.c"},
      {"already extended", L"\\\\?\\C:\\a\\..\\x.c. ",
       L"\\\\?\\C:\\a\\..\\x.c. "},
      {"device path", L"\\\\.\\COM1", L""},
      {"device name", L"NUL", L""},
      {"device name with extension", L"C:\\src\\nul.c", L""},
      {"forward slashes", L"C:/src/x.c", L"\\\\?\\C:\\src\\x.c"},
      {"dot dot", L"C:\\src\\..\\x.c", L"\\\\?\\C:\\x.c"},
      {"trailing dots and spaces", L"C:\\src\\x.c. .", L"\\\\?\\C:\\src\\x.c"},
      {"300 characters", L"C:\\" + long_name, L"\\\\?\\C:\\" + long_name},
      {"32000 characters", L"C:\\" + longer_name, L"\\\\?\\C:\\" + longer_name},
      {"empty", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ExtendedLengthPath(c.path) == c.expected)
        << Utf16ToUtf8(ExtendedLengthPath(c.path).c_str());
  }
}

// The order a folder's entries are walked in. Wine lists a folder in this
// order already, so the comparison itself is what is tested here.
TEST(PlatformWin32Test, SortsNamesOrdinallyIgnoringCase) {
  struct {
    const wchar_t* before;
    const wchar_t* after;
  } cases[] = {
      {L"a.c", L"B.c"},
      {L"A.c", L"b.c"},
      {L"a", L"a.c"},
      {L"10.c", L"9.c"},
      {L"a-b.c", L"a.c"},
      {L"ab.c", L"a_b.c"},  // upper case: 'B' (0x42) before '_' (0x5F)
      {L"z.c", L"\u00e9.c"},
      {L"\u00e9.c", L"\uac00.c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.before) + " " + Utf16ToUtf8(c.after));
    EXPECT_TRUE(NameSortsBefore(c.before, c.after));
    EXPECT_FALSE(NameSortsBefore(c.after, c.before));
  }
  EXPECT_FALSE(NameSortsBefore(L"X.CPP", L"x.cpp"));
  EXPECT_FALSE(NameSortsBefore(L"x.cpp", L"X.CPP"));
}

// What a folder listing passes over: hidden and system entries, and names
// beginning with '.' (the suite's prefix sets ShowDotFiles, so that Wine
// does not mark those hidden itself). Names outside code page 932 come
// through whole.
TEST(PlatformWin32Test, ListsNeitherHiddenNorSystemNorDotEntries) {
  TemporaryDirectory dir;
  // Joined as UTF-8 here: PathOf would take a name in the ANSI code page.
  const std::string base = dir.PathOf("");
  for (const char* name :
       {"b.c", "hidden.c", "system.c", ".dot.c", u8"한국어.c", "A.c"}) {
    WriteFileBytes(base + name, "x");
  }
  for (const char* name : {"sub", ".git", "hidden"}) {
    std::filesystem::create_directory(std::filesystem::u8path(base + name));
  }
  auto mark = [&](const char* name, DWORD attribute) {
    const std::string path = base + name;
    return SetFileAttributesW(Utf8ToUtf16(path.data(), path.size()).c_str(),
                              attribute) != 0;
  };
  ASSERT_TRUE(mark("hidden.c", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(mark("hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
  ASSERT_TRUE(mark("system.c", FILE_ATTRIBUTE_SYSTEM));

  std::string listed_as;
  ASSERT_TRUE(RealFolderOps().is_folder(base.c_str(), &listed_as));
  EXPECT_EQ(listed_as.compare(0, 4, "\\\\?\\"), 0) << listed_as;
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(RealFolderOps().list(listed_as, &entries));
  std::string names;
  for (const FolderEntry& entry : entries) {
    names += entry.name + (entry.kind == EntryKind::kFolder ? "/ " : " ");
  }
  EXPECT_EQ(names, u8"A.c b.c sub/ 한국어.c ");
  EXPECT_FALSE(RealFolderOps().list(listed_as + "\\missing", &entries));
  EXPECT_TRUE(entries.empty());
}

// What the listing makes of an entry from its attributes and reparse tag.
// Wine cannot make most of these, so the decision itself is what is tested.
TEST(PlatformWin32Test, ListingPassesOverReparsePointsThatNameAnotherFile) {
  constexpr DWORD kFile = FILE_ATTRIBUTE_ARCHIVE;
  constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
  constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
  // A placeholder's attributes as OneDrive sets them, online only.
  constexpr DWORD kOnlineOnly = 0x00400000 | FILE_ATTRIBUTE_OFFLINE;
  enum Taken { kPassedOver, kAsFile, kAsFolder };
  struct {
    const char* name;
    DWORD attributes, tag;
    Taken taken;
  } cases[] = {
      {"symbolic link to a file", kFile | kReparse, 0xA000000C, kPassedOver},
      {"symbolic link to a folder", kFolder | kReparse, 0xA000000C,
       kPassedOver},
      {"junction", kFolder | kReparse, 0xA0000003, kPassedOver},
      {"mount point", kFolder | kReparse, 0xA0000003, kPassedOver},
      {"wsl link", kFile | kReparse, 0xA000001D, kPassedOver},
      {"tag 0, as Wine reports a link to a folder", kFolder | kReparse, 0,
       kPassedOver},
      {"tag 0 on a file", kFile | kReparse, 0, kPassedOver},
      {"cloud file", kFile | kReparse, 0x9000001A, kAsFile},
      {"cloud file, online only", kFile | kReparse | kOnlineOnly, 0x9000601A,
       kAsFile},
      {"cloud folder", kFolder | kReparse, 0x9000701A, kAsFolder},
      {"deduplicated file", kFile | kReparse, 0x80000013, kAsFile},
      {"hidden cloud file", kFile | kReparse | FILE_ATTRIBUTE_HIDDEN,
       0x9000001A, kPassedOver},
      {"system cloud folder", kFolder | kReparse | FILE_ATTRIBUTE_SYSTEM,
       0x9000001A, kPassedOver},
      // Without the attribute the field is no tag and means nothing.
      {"plain file", kFile, 0xA000000C, kAsFile},
      {"plain folder", kFolder, 0, kAsFolder},
      {"read-only file", FILE_ATTRIBUTE_READONLY, 0, kAsFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntryKind kind = EntryKind::kFile;
    const bool taken = ListingTakes(c.attributes, c.tag, &kind);
    EXPECT_EQ(taken, c.taken != kPassedOver);
    if (taken) {
      EXPECT_EQ(kind,
                c.taken == kAsFolder ? EntryKind::kFolder : EntryKind::kFile);
    }
  }
}

// Another program holds the file open sharing reading alone, as an editor
// or a build tool may: the file is still read, and only one with a change
// to write says it could not be opened, and stays as it was.
TEST(PlatformWin32Test, ReadsAFileAnotherProgramKeepsFromWriters) {
  TemporaryDirectory dir;
  const std::string path = dir.PathOf("held.c");
  const std::wstring wide = Utf8ToUtf16(path.data(), path.size());
  struct {
    const char* text;
    FileResult result;
  } cases[] = {
      {"int a; /* x */\r\n", FileResult::kDone},
      {"//****\r\n/* x */\r\n", FileResult::kDone},  // reads clean
      {"/* a /* b */ */\r\n", FileResult::kNotOpened},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFileBytes(path, c.text);
    HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CapturedOutput output;
    Console console(output.Stream(), ConsoleEncoding::kShiftJis);
    EXPECT_EQ(ProcessFile(path.c_str(), console), c.result);
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path), c.text);
    EXPECT_EQ(output.Bytes().empty(), c.result == FileResult::kDone);
  }
}

// What another program can open while the file is being written.
std::wstring written_path;
bool others_could_write = true, others_could_read = false;
int ReplaceAndTryOpens(std::FILE* file, std::uint64_t offset,
                       unsigned char expected, unsigned char replacement) {
  auto opens = [](DWORD access) {
    HANDLE other =
        CreateFileW(written_path.c_str(), access,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (other == INVALID_HANDLE_VALUE) return false;
    CloseHandle(other);
    return true;
  };
  others_could_write = opens(GENERIC_WRITE);
  others_could_read = opens(GENERIC_READ);
  return RealStreamOps().replace_at(file, offset, expected, replacement);
}

// The stream that writes shares reading alone: while a file is written no
// other program opens it for writing, and reading it still works.
TEST(PlatformWin32Test, WritesAFileSharingReadingAlone) {
  TemporaryDirectory dir;
  const std::string path = dir.PathOf("written.c");
  written_path = Utf8ToUtf16(path.data(), path.size());
  WriteFileBytes(path, "/* a /* b */ */");
  StreamOps trying = RealStreamOps();
  trying.replace_at = ReplaceAndTryOpens;
  CapturedOutput output;
  Console console(output.Stream(), ConsoleEncoding::kShiftJis);
  EXPECT_EQ(ProcessFile(path.c_str(), console, trying), FileResult::kRewritten);
  EXPECT_FALSE(others_could_write);
  EXPECT_TRUE(others_could_read);
  EXPECT_EQ(ReadFileBytes(path), "/* a /  b *  */");
}

// The exe as Wine sees it: the build tree is on drive Z:.
std::wstring ExePath() {
  std::string path = std::string("Z:") + UNNEST_EXE;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return Utf8ToUtf16(path.data(), path.size());
}

std::wstring VersionString(const std::vector<char>& info,
                           const wchar_t* language, const wchar_t* name) {
  std::wstring query =
      std::wstring(L"\\StringFileInfo\\") + language + L"\\" + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), query.c_str(), &value, &length)) return L"";
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

// What Explorer's Properties and the loader read from the exe.
TEST(PlatformWin32Test, ExeCarriesItsManifestAndVersion) {
  const std::wstring exe_path = ExePath();
  HMODULE exe =
      LoadLibraryExW(exe_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest";
  const std::string manifest(
      static_cast<const char*>(LockResource(LoadResource(exe, found))),
      SizeofResource(exe, found));
  FreeLibrary(exe);
  for (const char* part :
       {"<requestedExecutionLevel level=\"asInvoker\"",
        "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
        ">true</longPathAware>"}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);

  DWORD size = GetFileVersionInfoSizeW(exe_path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe_path.c_str(), 0, size, info.data()));
  const std::string version = UNNEST_VERSION;
  const std::wstring wide_version = Utf8ToUtf16(version.data(), version.size());
  for (const wchar_t* language : {L"041104B0", L"040904B0"}) {
    EXPECT_TRUE(VersionString(info, language, L"OriginalFilename") ==
                L"unnest.exe");
    EXPECT_TRUE(VersionString(info, language, L"FileVersion") == wide_version);
    EXPECT_TRUE(VersionString(info, language, L"ProductVersion") ==
                wide_version);
  }
  const std::string japanese = u8"C言語のコメントの入れ子をほどくツール";
  EXPECT_TRUE(VersionString(info, L"041104B0", L"FileDescription") ==
              Utf8ToUtf16(japanese.data(), japanese.size()));
  EXPECT_TRUE(VersionString(info, L"040904B0", L"FileDescription") ==
              L"Removes the nesting of C block comments");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\",
                             reinterpret_cast<void**>(&fixed), &fixed_size));
  EXPECT_EQ(fixed->dwFileVersionMS >> 16, UNNEST_VERSION_MAJOR);
  EXPECT_EQ(fixed->dwFileVersionMS & 0xFFFF, UNNEST_VERSION_MINOR);
}

// Writes slowly, and opens the way for the handler's thread at the first.
std::atomic<int> writes{0};
int SlowReplaceAt(std::FILE* file, std::uint64_t offset, unsigned char expected,
                  unsigned char replacement) {
  ++writes;
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return RealStreamOps().replace_at(file, offset, expected, replacement);
}

// The console control handler's wait: raised on another thread while a
// rewrite runs, it returns only once the file is complete.
TEST(PlatformWin32Test, ControlHandlerWaitsForTheFileBeingWritten) {
  TemporaryDirectory dir;
  std::string path = dir.PathOf("file.c");
  std::string before, after;
  for (int i = 0; i < 40; ++i) {
    before += "/* a /* b */ */\n";
    after += "/* a /  b *  */\n";
  }
  WriteFileBytes(path, before);
  StreamOps slow = RealStreamOps();
  slow.replace_at = SlowReplaceAt;

  WriteGate gate;
  std::string seen_by_handler;
  std::thread handler([&] {
    while (writes == 0) std::this_thread::yield();
    gate.CloseAfterWrites();  // what the handler does before it returns
    seen_by_handler = ReadFileBytes(path);
  });
  gate.BeginWrite();
  CapturedOutput output;
  Console console(output.Stream(), ConsoleEncoding::kShiftJis);
  EXPECT_EQ(ProcessFile(path.c_str(), console, slow), FileResult::kRewritten);
  gate.EndWrite();
  handler.join();
  EXPECT_EQ(writes, 80);
  EXPECT_EQ(seen_by_handler, after);
}

}  // namespace
