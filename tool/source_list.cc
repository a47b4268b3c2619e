/*
 * Turns command-line arguments into a flat list of paths, walking folder arguments for files whose
 * names look like C or C++ sources. The constructor fills the list, and the tail of every path
 * below an argument is packed into one shared string, below_names, with each entry keeping its
 * offset and length. Full paths are built only on request, either from the argument as given or
 * from the folder name that was actually listed.
 */
#include "tool/source_list.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only name is folded to lower case, so suffix must already be lower case.
bool EndsInIgnoringCase(const std::string& name, const char* suffix) {
  const std::size_t size = std::strlen(suffix);
  if (name.size() < size) return false;
  for (std::size_t i = 0; i < size; ++i) {
    if (LowerAscii(name[name.size() - size + i]) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

bool SourceList::IsSourceName(const std::string& name) {
  for (const char* extension : {".c", ".h", ".cc", ".cpp", ".cxx", ".hh",
                                ".hpp", ".hxx", ".inl", ".ipp", ".tcc"}) {
    if (EndsInIgnoringCase(name, extension)) return true;
  }
  return false;
}

SourceList::SourceList(int argument_count, const char* const* arguments,
                       const FolderOps& ops)
    : given(arguments) {
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(argument_count);
       ++i) {
    std::string listed_as;
    if (ops.is_folder(given[i], &listed_as)) {
      // Arguments are visited in rising order, which keeps folders sorted for the binary search in
      // ListedAs.
      folders.push_back({i, listed_as});
      // Where the list of the folder's sources cannot grow, the folder
      // stands for itself, unlisted, in the room its sources took.
      const std::size_t paths_before = paths.size();
      const std::size_t names_before = below_names.size();
      // Room for that path, before any of the folder's is made.
      if (paths.capacity() == paths.size()) paths.reserve(2 * paths.size() + 1);
      try {
        AddFolder(i, listed_as, ops);
      } catch (const std::bad_alloc&) {
        // Shrinking keeps the capacity, so AddPath then needs no allocation: paths has its
        // reserved room and the empty tail adds nothing to below_names.
        paths.resize(paths_before);
        below_names.resize(names_before);
        AddPath(i, std::string(), true);
      }
    } else {
      // An argument that is not a folder is taken whatever its extension; IsSourceName filters
      // only what is found inside folders.
      AddPath(i, std::string(), false);
    }
  }
}

void SourceList::AddPath(std::uint32_t argument, const std::string& below,
                         bool unlisted, std::uint64_t listed_index) {
  // The offset is read before the tail is appended: with 7 characters stored, "a/b.c" gets offset
  // 7 and size 5, and below_names grows to 12.
  paths.push_back({below_names.size(), argument,
                   static_cast<std::uint32_t>(below.size()), unlisted,
                   listed_index});
  below_names += below;
}

// Depth first, with a stack of its own: a tree may be deeper than the
// thread's stack would allow calls.
void SourceList::AddFolder(std::uint32_t argument, const std::string& root,
                           const FolderOps& ops) {
  struct Level {
    std::string below;  // the folder's path below the argument
    std::vector<FolderEntry> entries;
    std::size_t next;
  };
  std::vector<Level> levels;
  auto enter = [&](std::string below) {
    std::string folder = root;
    if (!below.empty()) {
      if (!EndsInPathSeparator(folder)) folder += kPathSeparator;
      folder += below;
    }
    std::vector<FolderEntry> entries;
    if (!ops.list(folder, &entries)) {
      AddPath(argument, below, true);
      return;
    }
    try {
      // below is copied, not moved, so the handler can still record this folder as unlisted.
      levels.push_back({below, std::move(entries), 0});
    } catch (const std::bad_alloc&) {
      AddPath(argument, below, true);
    }
  };
  enter(std::string());
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    const FolderEntry entry = std::move(level.entries[level.next++]);
    std::string below = level.below;
    if (!below.empty()) below += kPathSeparator;
    below += entry.name;
    // Entering a folder may move the levels: level is not used after it.
    if (entry.kind == EntryKind::kFolder) {
      enter(std::move(below));
    } else if (IsSourceName(entry.name)) {
      AddPath(argument, below, false, entry.index);
    }
  }
}

const std::string* SourceList::ListedAs(std::uint32_t argument) const {
  auto folder = std::lower_bound(
      folders.begin(), folders.end(), argument,
      [](const Folder& f, std::uint32_t a) { return f.argument < a; });
  // lower_bound may land on a later folder: with folders 1 and 4, asking for 3 finds 4, hence the
  // equality check.
  if (folder == folders.end() || folder->argument != argument) return nullptr;
  return &folder->listed_as;
}

std::string SourceList::Join(const std::string& base, const Path& path) const {
  std::string joined = base;
  if (path.below_size == 0) return joined;  // the folder itself
  if (!EndsInPathSeparator(joined)) joined += kPathSeparator;
  joined.append(below_names, path.below_begin, path.below_size);
  return joined;
}

std::string SourceList::ShownPath(std::size_t index) const {
  const Path& path = paths[index];
  return Join(given[path.argument], path);
}

std::string SourceList::OpenPath(std::size_t index) const {
  const Path& path = paths[index];
  const std::string* listed_as = ListedAs(path.argument);
  // A non-folder argument has no listed name, so it falls back to the given text and matches
  // ShownPath.
  return Join(listed_as != nullptr ? *listed_as : given[path.argument], path);
}
