/*
 * Tells whether an argument is a folder and what a folder holds, using POSIX calls gathered in a
 * FolderOps table. Links are treated in two ways: stat follows one named as the argument, while
 * KindOf judges an entry by itself, so List leaves symbolic links out.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "tool/folder.h"

namespace {

bool IsFolder(const char* argument, std::string* listed_as) {
  struct stat status;
  if (stat(argument, &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  *listed_as = argument;
  return true;
}

// The entry's own type, never a link's target's.
bool KindOf(DIR* folder, const dirent* entry, EntryKind* kind) {
  unsigned char type = entry->d_type;
  // Some file systems do not fill in d_type; only then does an entry cost a further call.
  if (type == DT_UNKNOWN) {
    struct stat status;
    if (fstatat(dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) !=
        0) {
      return false;
    }
    if (S_ISREG(status.st_mode)) type = DT_REG;
    if (S_ISDIR(status.st_mode)) type = DT_DIR;
  }
  if (type == DT_REG) *kind = EntryKind::kFile;
  if (type == DT_DIR) *kind = EntryKind::kFolder;
  return type == DT_REG || type == DT_DIR;
}

bool List(const std::string& path, std::vector<FolderEntry>* entries) {
  entries->clear();
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return false;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call because fstatat in KindOf may have set it.
    errno = 0;
    const dirent* entry = readdir(folder);
    if (entry == nullptr) break;
    EntryKind kind = EntryKind::kFile;
    if (entry->d_name[0] == '.' || !KindOf(folder, entry, &kind)) continue;
    entries->push_back({entry->d_name, kind});
  }
  // Read before closedir, which may change errno itself.
  const bool listed = errno == 0;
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

}  // namespace

const FolderOps& RealFolderOps() {
  static const FolderOps ops = {IsFolder, List};
  return ops;
}

const char kPathSeparator = '/';

bool EndsInPathSeparator(const std::string& path) {
  return !path.empty() && path.back() == '/';
}
