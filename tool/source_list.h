#ifndef UNNEST_TOOL_SOURCE_LIST_H_
#define UNNEST_TOOL_SOURCE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/folder.h"

// The paths a run processes, made from its arguments before any file is
// opened. An argument that names a folder stands, in its place, for the C
// and C++ sources below it at every depth, depth first, each folder's
// entries in the platform's order of names; every other argument stands for
// itself, whatever its name. A folder that cannot be listed stands for
// itself too, marked so, where its files would have stood; so does a
// folder whose listing, or the list of a folder argument's sources, cannot
// have its memory.
//
// A source is a regular file whose name ends, in any case, in .c, .h, .cc,
// .cpp, .cxx, .hh, .hpp, .hxx, .inl, .ipp or .tcc. What FolderOps never
// lists (names beginning with '.', links, hidden or system entries) is
// neither entered nor taken.
//
// Each path is kept as its argument and the part below it, so that the list
// costs little more than the names it holds.
class SourceList {
 public:
  // The arguments are kept, not copied: they must outlive the list.
  SourceList(int argument_count, const char* const* arguments,
             const FolderOps& ops = RealFolderOps());

  std::size_t Size() const { return paths.size(); }
  // The path as the console shows it: the argument as given, then, below a
  // folder, a separator unless the argument ends in one, and the path below
  // it with the platform's separator.
  std::string ShownPath(std::size_t index) const;
  // The path to open: the same below the folder's listed form.
  std::string OpenPath(std::size_t index) const;
  // A folder that could not be listed.
  bool Unlisted(std::size_t index) const { return paths[index].unlisted; }
  // A file found below a folder, not named by an argument.
  bool Walked(std::size_t index) const { return paths[index].below_size != 0; }
  // Which file the listing saw there (FolderEntry::index); 0 if untold.
  std::uint64_t ListedIndex(std::size_t index) const {
    return paths[index].listed_index;
  }
  // Whether any argument named a folder, listed or not.
  bool HasFolder() const { return !folders.empty(); }

  // Whether a file of this name is taken from a folder.
  static bool IsSourceName(const std::string& name);

 private:
  // 24 bytes a path on a 64-bit build, 20 on a 32-bit one.
  struct Path {
    std::size_t below_begin;  // in below_names
    std::uint32_t argument;
    std::uint32_t below_size : 31;  // 0 for the argument itself
    std::uint32_t unlisted : 1;
    std::uint64_t listed_index;
  };
  struct Folder {
    std::uint32_t argument;
    std::string listed_as;
  };

  void AddFolder(std::uint32_t argument, const std::string& listed_as,
                 const FolderOps& ops);
  void AddPath(std::uint32_t argument, const std::string& below, bool unlisted,
               std::uint64_t listed_index = 0);
  // The listed form of a folder argument; null for any other argument.
  const std::string* ListedAs(std::uint32_t argument) const;
  std::string Join(const std::string& base, const Path& path) const;

  const char* const* given;
  std::vector<Path> paths;
  std::vector<Folder> folders;  // in the order of their arguments
  std::string below_names;      // every path below an argument, end to end
};

#endif  // UNNEST_TOOL_SOURCE_LIST_H_
