// rand_s, which the C runtime declares only on request: the system's
// RtlGenRandom through msvcrt.dll, so that the exe imports no other DLL.
#define _CRT_RAND_S
#include "tool/platform-win32.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "tool/platform.h"

namespace {

constexpr unsigned kShiftJisCodePage = 932;

// The text in a code page, as the system converts it.
std::string FromUtf16(unsigned code_page, const wchar_t* text,
                      std::size_t size) {
  if (size == 0) return std::string();
  int wide_size = static_cast<int>(size);
  int narrow_size = WideCharToMultiByte(code_page, 0, text, wide_size, nullptr,
                                        0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(narrow_size), '\0');
  WideCharToMultiByte(code_page, 0, text, wide_size, &out[0], narrow_size,
                      nullptr, nullptr);
  return out;
}

WriteGate write_gate;

// Runs on a thread of its own. Returning FALSE hands the event on to the
// system's default handler, which ends the process.
BOOL WINAPI OnConsoleControl(DWORD) {
  // No write begins from here on, and the one under way ends first; the
  // readers, which only read, are stopped after.
  write_gate.CloseAfterWrites();
  StopReadersBeforeExit();
  return FALSE;
}

HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

}  // namespace

std::string Utf16ToUtf8(const wchar_t* text) {
  return FromUtf16(CP_UTF8, text, std::wcslen(text));
}

std::wstring Utf8ToUtf16(const char* text, std::size_t size) {
  if (size == 0) return std::wstring();
  int narrow_size = static_cast<int>(size);
  int wide_size =
      MultiByteToWideChar(CP_UTF8, 0, text, narrow_size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, narrow_size, &out[0], wide_size);
  return out;
}

ConsoleEncoding EncodingForConsole(bool is_console, unsigned output_code_page) {
  if (!is_console || output_code_page == kShiftJisCodePage) {
    return ConsoleEncoding::kShiftJis;
  }
  return ConsoleEncoding::kUtf16Console;
}

std::wstring ExtendedLengthPath(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
  if (path.empty() || path.compare(0, 4, L"\\\\.\\") == 0) return L"";
  // The full path as Win32 resolves it: the current directory, the drive's
  // own directory for "C:x.c", '/' as '\\', ".." and trailing dots and
  // spaces. The size it asks for includes the terminator.
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return L"";
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return L"";
  full.resize(length);
  // Device names (NUL, CON, COM1, "nul.c" ...) resolve into the device
  // namespace.
  if (full.compare(0, 4, L"\\\\.\\") == 0) return L"";
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

namespace {

// Whether the handle, opened as the reparse point itself where the path
// names one, reaches what a folder listing takes (ListingTakes): no
// reparse point that stands for another name.
bool TakenAsListed(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag,
                                    sizeof tag)) {
    return false;
  }
  EntryKind kind;
  return ListingTakes(tag.FileAttributes &
                          ~(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                      tag.ReparseTag, &kind) &&
         kind == EntryKind::kFile;
}

bool IsReparsePoint(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag,
                                      sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a,
              const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

std::FILE* OpenRegularFile(const char* path, DWORD access, DWORD sharing,
                           int crt_flags, const char* mode, FileStamp* stamp,
                           bool follow_links) {
  const std::wstring wide_path =
      ExtendedLengthPath(Utf8ToUtf16(path, std::strlen(path)));
  if (wide_path.empty()) return nullptr;
  auto open = [&](DWORD flags) {
    return CreateFileW(wide_path.c_str(), access, sharing, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | flags,
                       nullptr);
  };
  HANDLE handle = open(follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      (!follow_links && !TakenAsListed(handle))) {
    CloseHandle(handle);
    return nullptr;
  }
  // Any other reparse point (a cloud placeholder, a deduplicated file) is
  // read as the file it looks like: opened again as such, and only where
  // that open reaches the same file.
  if (!follow_links && IsReparsePoint(handle)) {
    CloseHandle(handle);
    handle = open(0);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION reached;
    if (!GetFileInformationByHandle(handle, &reached) ||
        !SameFile(reached, information) ||
        (reached.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      CloseHandle(handle);
      return nullptr;
    }
    information = reached;
  }
  if (stamp != nullptr) {
    auto joined = [](DWORD high, DWORD low) {
      return (std::uint64_t{high} << 32) | low;
    };
    stamp->volume = information.dwVolumeSerialNumber;
    stamp->index =
        joined(information.nFileIndexHigh, information.nFileIndexLow);
    stamp->size = joined(information.nFileSizeHigh, information.nFileSizeLow);
    stamp->modified = joined(information.ftLastWriteTime.dwHighDateTime,
                             information.ftLastWriteTime.dwLowDateTime);
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                           crt_flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  if (file == nullptr) _close(fd);
  return file;
}

}  // namespace

std::FILE* OpenRegularFileForReading(const char* path, FileStamp* stamp,
                                     bool follow_links) {
  return OpenRegularFile(path, GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         _O_RDONLY, "rb", stamp, follow_links);
}

std::FILE* OpenRegularFileForUpdate(const char* path, FileStamp* stamp,
                                    bool follow_links) {
  return OpenRegularFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                         _O_RDWR, "r+b", stamp, follow_links);
}

int SyncFile(std::FILE* file) {
  return FlushFileBuffers(HandleOf(file)) ? 0 : -1;
}

bool StillNamedBy(std::FILE* file, const char* path) {
  const std::wstring wide_path =
      ExtendedLengthPath(Utf8ToUtf16(path, std::strlen(path)));
  if (wide_path.empty()) return false;
  // Its attributes alone, which no sharing mode keeps from any open.
  HANDLE named =
      CreateFileW(wide_path.c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION open, at_path;
  const bool same = GetFileInformationByHandle(HandleOf(file), &open) &&
                    GetFileInformationByHandle(named, &at_path) &&
                    open.dwVolumeSerialNumber == at_path.dwVolumeSerialNumber &&
                    open.nFileIndexHigh == at_path.nFileIndexHigh &&
                    open.nFileIndexLow == at_path.nFileIndexLow &&
                    open.nFileSizeHigh == at_path.nFileSizeHigh &&
                    open.nFileSizeLow == at_path.nFileSizeLow;
  CloseHandle(named);
  return same;
}

// The stream that writes shares reading alone: no other program opens the
// file to write it meanwhile.
bool HoldOffOtherWriters(std::FILE*) { return false; }
bool OtherWriterWaits(std::FILE*) { return false; }

bool DrawRandomBytes(void* bytes, std::size_t size) {
  auto* out = static_cast<unsigned char*>(bytes);
  for (std::size_t at = 0; at < size; at += sizeof(unsigned)) {
    unsigned drawn = 0;
    if (rand_s(&drawn) != 0) return false;
    const std::size_t take =
        size - at < sizeof drawn ? size - at : sizeof drawn;
    std::memcpy(out + at, &drawn, take);
  }
  return true;
}

// Windows sets no limit on the size of a file a process writes.
std::uint64_t FileSizeLimit() { return UINT64_MAX; }

void InstallInterruptHandling() {
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void HoldInterrupts() { write_gate.BeginWrite(); }

void ReleaseInterrupts() { write_gate.EndWrite(); }

int SeekToOffset(std::FILE* file, std::uint64_t offset) {
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
}

int ReplaceByteAt(std::FILE* file, std::uint64_t offset, unsigned char expected,
                  unsigned char replacement) {
  const HANDLE handle = HandleOf(file);
  // On a handle opened for synchronous use each call reads or writes at the
  // given offset and completes before it returns.
  auto at = [offset] {
    OVERLAPPED position = {};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
  };
  OVERLAPPED read_at = at();
  unsigned char there = 0;
  DWORD done = 0;
  // Nothing read: the file ends before the offset, and a write there would
  // make it longer.
  if (!ReadFile(handle, &there, 1, &done, &read_at) || done != 1 ||
      there != expected) {
    return -1;
  }
  OVERLAPPED write_at = at();
  return WriteFile(handle, &replacement, 1, &done, &write_at) && done == 1 ? 0
                                                                           : -1;
}

ConsoleEncoding ChooseConsoleEncoding(std::FILE* out) {
  HANDLE handle = HandleOf(out);
  DWORD mode;
  bool is_console = GetFileType(handle) == FILE_TYPE_CHAR &&
                    GetConsoleMode(handle, &mode) != 0;
  return EncodingForConsole(is_console, GetConsoleOutputCP());
}

void WritePathAsShiftJis(std::FILE* out, const char* path, std::size_t size) {
  std::wstring wide = Utf8ToUtf16(path, size);
  std::string bytes = FromUtf16(kShiftJisCodePage, wide.data(), wide.size());
  std::fwrite(bytes.data(), 1, bytes.size(), out);
}

void WriteUtf16Console(std::FILE* out, const char* utf8, std::size_t size) {
  std::wstring wide;
  for (wchar_t c : Utf8ToUtf16(utf8, size)) {
    if (c == L'\n') wide += L'\r';  // the console itself translates nothing
    wide += c;
  }
  std::fflush(out);
  DWORD written;
  WriteConsoleW(HandleOf(out), wide.data(), static_cast<DWORD>(wide.size()),
                &written, nullptr);
}
