#ifndef UNNEST_TOOL_FOLDER_H_
#define UNNEST_TOOL_FOLDER_H_

#include <cstdint>
#include <string>
#include <vector>

// Listing folders, behind one interface for POSIX and Windows. Names and
// paths are byte strings as elsewhere: on Windows UTF-8 of the UTF-16 names.

// What an entry of a folder is to the walk over a tree.
enum class EntryKind {
  kFile,    // a regular file
  kFolder,  // a folder to enter
};

struct FolderEntry {
  std::string name;
  EntryKind kind;
  // Which file the listing saw, where it tells (on POSIX the inode, where
  // the folder's listing agrees with the files' own); 0 where it does not.
  std::uint64_t index = 0;
};

// The folder calls the walk makes, gathered so that tests can make one fail.
struct FolderOps {
  // Whether argument names a folder, following a link: it is what the user
  // named. If so, listed_as receives the path it is listed and its files
  // are opened through (on Windows its full \\?\ form).
  bool (*is_folder)(const char* argument, std::string* listed_as);
  // The files and folders in folder, sorted in the platform's order of
  // names: on POSIX byte order; on Windows ordinal order of the UTF-16 names
  // ignoring case. Never listed: a name beginning with '.', a symbolic link,
  // anything but a regular file or a folder, and on Windows an entry marked
  // hidden or system and a reparse point that stands for another name (a
  // junction, a mount point; ListingTakes). False, with entries left empty,
  // when the folder cannot be listed, also for want of memory.
  bool (*list)(const std::string& folder, std::vector<FolderEntry>* entries);
};

const FolderOps& RealFolderOps();

// The separator the platform prints and opens paths with ('/', or '\\' on
// Windows), and whether a path ends in one that the platform takes ('/', and
// on Windows also '\\').
extern const char kPathSeparator;
bool EndsInPathSeparator(const std::string& path);

#endif  // UNNEST_TOOL_FOLDER_H_
