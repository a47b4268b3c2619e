#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "tool/folder.h"

namespace {

bool IsFolder(const char* argument, std::string* listed_as) {
  struct stat status;
  if (stat(argument, &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  *listed_as = argument;
  return true;
}

// The entry's own type, never a link's target's. *inode is the entry's
// own where it had to be looked up, else 0.
bool KindOf(DIR* folder, const dirent* entry, EntryKind* kind, ino_t* inode) {
  unsigned char type = entry->d_type;
  *inode = 0;
  if (type == DT_UNKNOWN) {
    struct stat status;
    if (fstatat(dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) !=
        0) {
      return false;
    }
    if (S_ISREG(status.st_mode)) type = DT_REG;
    if (S_ISDIR(status.st_mode)) type = DT_DIR;
    *inode = status.st_ino;
  }
  if (type == DT_REG) *kind = EntryKind::kFile;
  if (type == DT_DIR) *kind = EntryKind::kFolder;
  return type == DT_REG || type == DT_DIR;
}

// Whether the inodes a folder's listing gives are those its files report
// themselves: on some file systems (FUSE ones without their own inode
// numbers, among others) they are not, and the listing then tells no file.
// One look-up a folder, at its first file.
bool ListingTellsInodes(DIR* folder, const dirent* file) {
  struct stat status;
  return fstatat(dirfd(folder), file->d_name, &status, AT_SYMLINK_NOFOLLOW) ==
             0 &&
         status.st_ino == file->d_ino;
}

bool ListOrThrow(const std::string& path, std::vector<FolderEntry>* entries) {
  entries->clear();
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return false;
  int tells_inodes = -1;  // not known until the first file
  bool listed = false;
  try {
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(folder);
      if (entry == nullptr) break;
      EntryKind kind = EntryKind::kFile;
      ino_t inode = 0;
      if (entry->d_name[0] == '.' || !KindOf(folder, entry, &kind, &inode)) {
        continue;
      }
      if (kind == EntryKind::kFile && inode == 0) {
        if (tells_inodes < 0) tells_inodes = ListingTellsInodes(folder, entry);
        if (tells_inodes != 0) inode = entry->d_ino;
      }
      entries->push_back(
          {entry->d_name, kind, static_cast<std::uint64_t>(inode)});
    }
    listed = errno == 0;
  } catch (...) {
    closedir(folder);
    throw;
  }
  closedir(folder);
  if (!listed) {
    entries->clear();
    return false;
  }
  // std::string compares as unsigned bytes.
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) {
              return a.name < b.name;
            });
  return true;
}

// A folder whose listing cannot have its memory is one that cannot be
// listed: it gets the open-failure line, and the run goes on.
bool List(const std::string& path, std::vector<FolderEntry>* entries) {
  try {
    return ListOrThrow(path, entries);
  } catch (const std::bad_alloc&) {
    std::vector<FolderEntry>().swap(*entries);
    return false;
  }
}

}  // namespace

const FolderOps& RealFolderOps() {
  static const FolderOps ops = {IsFolder, List};
  return ops;
}

const char kPathSeparator = '/';

bool EndsInPathSeparator(const std::string& path) {
  return !path.empty() && path.back() == '/';
}
