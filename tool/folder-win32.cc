/*
 * Answers on Windows whether an argument names a folder, and lists one folder through the Win32
 * find calls, both reached through the FolderOps table. The path that IsFolder hands back is the
 * one to list, since listing adds no long-path prefix of its own. Names stay UTF-16 until they are
 * filtered and sorted, and only then become UTF-8. List turns a failed allocation into an ordinary
 * failure with no entries.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "tool/folder.h"
#include "tool/platform-win32.h"

namespace {

bool IsFolder(const char* argument, std::string* listed_as) {
  const std::wstring path =
      ExtendedLengthPath(Utf8ToUtf16(argument, std::strlen(argument)));
  if (path.empty()) return false;
  // A link to a folder carries the folder attribute itself, and listing
  // through it follows it.
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  *listed_as = Utf16ToUtf8(path.c_str());
  return true;
}

struct WideEntry {
  std::wstring name;
  EntryKind kind;
};

bool ListOrThrow(const std::string& folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  std::wstring pattern = Utf8ToUtf16(folder.data(), folder.size());
  if (!EndsInPathSeparator(folder)) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    // A drive's root holds no "." or "..": empty, it matches nothing.
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  std::vector<WideEntry> wide;
  try {
    do {
      EntryKind kind = EntryKind::kFile;
      if (found.cFileName[0] == L'.' ||
          !ListingTakes(found.dwFileAttributes, found.dwReserved0, &kind)) {
        // In a do loop this still runs the condition, so a skipped entry moves the search on.
        continue;
      }
      wide.push_back({found.cFileName, kind});
    } while (FindNextFileW(search, &found));
  } catch (...) {
    FindClose(search);
    throw;
  }
  // Read before FindClose, which may replace the error. Any other code means the listing broke
  // off, and a partial list is not handed on.
  const bool listed = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  if (!listed) return false;
  std::sort(wide.begin(), wide.end(),
            [](const WideEntry& a, const WideEntry& b) {
              return NameSortsBefore(a.name, b.name);
            });
  entries->reserve(wide.size());
  for (const WideEntry& entry : wide) {
    // The index keeps its default of 0, so this listing never tells which file it saw.
    entries->push_back({Utf16ToUtf8(entry.name.c_str()), entry.kind});
  }
  return true;
}

// A folder whose listing cannot have its memory is one that cannot be
// listed: it gets the open-failure line, and the run goes on.
bool List(const std::string& folder, std::vector<FolderEntry>* entries) {
  try {
    return ListOrThrow(folder, entries);
  } catch (const std::bad_alloc&) {
    // Entries may be partly filled here; the swap also gives their memory back, which clear()
    // would not.
    std::vector<FolderEntry>().swap(*entries);
    return false;
  }
}

}  // namespace

bool ListingTakes(DWORD attributes, DWORD reparse_tag, EntryKind* kind) {
  if ((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
    return false;
  }
  // The tag means something only on a reparse point.
  constexpr DWORD kNameSurrogate = 0x20000000;  // IsReparseTagNameSurrogate
  // A junction's tag, 0xA0000003, has the surrogate bit and is refused; a tag without it, such as
  // 0x80000013 for deduplicated data, passes as a file.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (reparse_tag == 0 || (reparse_tag & kNameSurrogate) != 0)) {
    return false;
  }
  *kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kFolder
                                                       : EntryKind::kFile;
  return true;
}

// Equal names give false, as std::sort requires. Case is ignored, so a.c comes before B.c.
bool NameSortsBefore(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()),
                              TRUE) == CSTR_LESS_THAN;
}

const FolderOps& RealFolderOps() {
  static const FolderOps ops = {IsFolder, List};
  return ops;
}

const char kPathSeparator = '\\';

bool EndsInPathSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}
