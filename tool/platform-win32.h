#ifndef UNNEST_TOOL_PLATFORM_WIN32_H_
#define UNNEST_TOOL_PLATFORM_WIN32_H_

#include <windows.h>

#include <cstddef>
#include <string>

#include "tool/folder.h"
#include "tool/platform.h"

// Conversions between the UTF-16 of the Windows API and the UTF-8 paths the
// rest of the tool carries.
std::string Utf16ToUtf8(const wchar_t* text);
std::wstring Utf8ToUtf16(const char* text, std::size_t size);

// The form every path is opened in, so that no MAX_PATH limit applies:
// \\?\ and the full path, or \\?\UNC\server\share\... for a
// \\server\share\... path; a path already in \\?\ form is used as it is.
// Empty for a device (a \\.\ path, or a name such as NUL) and for a path
// that does not resolve.
std::wstring ExtendedLengthPath(const std::wstring& path);

// The order folder entries are walked in: ordinal order of the UTF-16 names
// ignoring case, as CompareStringOrdinal gives it.
bool NameSortsBefore(const std::wstring& a, const std::wstring& b);

// What a folder listing makes of an entry, from its attributes and, for a
// reparse point, its tag (WIN32_FIND_DATAW::dwReserved0): false where it is
// passed over, else true with its kind. Passed over: hidden and system
// entries, and the reparse points that stand for another name (a tag with
// the name-surrogate bit: symbolic links, junctions, mount points, WSL
// links) or whose tag is 0 (as Wine reports a link to a folder). Every other
// reparse point (cloud placeholders, deduplicated files) is the file or the
// folder it looks like. Names are not looked at here.
bool ListingTakes(DWORD attributes, DWORD reparse_tag, EntryKind* kind);

// The console decision itself, apart from the handle it is made on.
ConsoleEncoding EncodingForConsole(bool is_console, unsigned output_code_page);

// What the console control handler waits on: a write holds the gate for the
// length of one file's rewrite; CloseAfterWrites() returns once no write
// holds it and keeps it shut, so that no later write begins.
class WriteGate {
 public:
  void BeginWrite() { AcquireSRWLockExclusive(&lock); }
  void EndWrite() { ReleaseSRWLockExclusive(&lock); }
  void CloseAfterWrites() { AcquireSRWLockExclusive(&lock); }

 private:
  SRWLOCK lock = SRWLOCK_INIT;
};

// Asks every reader that reads ahead to stop, and waits a little for each,
// so that none is cut off by the end of the process; from then on no reader
// starts. Called by the console control handler.
void StopReadersBeforeExit();

#endif  // UNNEST_TOOL_PLATFORM_WIN32_H_
