#ifndef UNNEST_TOOL_PROCESS_FILE_H_
#define UNNEST_TOOL_PROCESS_FILE_H_

#include <cstdint>

#include "tool/console.h"
#include "tool/mended_lines.h"
#include "tool/stream_ops.h"

// Removes the nesting of block comments from one file, in place, where a C
// compiler finds it broken. Each replaced byte, the last of an inner
// delimiter, becomes a space, written over at its own offset; nothing else
// is written, and the file keeps its length. Every pass reads the file's
// text through FileText: a UTF-16 file with a byte-order mark is read as
// its units, and each replacement lands on the byte of its unit that holds
// the character.
//
// A file the filter would not change is only read, once. Of the others:
// - a file that reads clean (CleanReading) is left alone: it holds no nest
//   that breaks a build;
// - else the filter's rewrite is written, where a C compiler reads each
//   changed comment as meant, each ends where the file as it stands shows a
//   closer of nothing or a cut-off literal, and the result reads clean, with
//   no backslash that compilers read apart (FilterRewriteCheck);
// - else the nesting reading's rewrite, checked the same way
//   (NestingRewriteCheck); a file in which it changes nothing gets the line
//   of what breaks it, as one with nothing to rewrite does;
// - else nothing is written, and the refusal line names the line where the
//   check fails, or, for a comment that never closes, the line of its
//   innermost opener still open.
//
// The file is opened for reading alone and decided on what that stream
// reads; only a file with a change to write is then opened for update. A
// path that will not open so, or that names anything but a regular file,
// gets the open-failure line: a read-only file that needs nothing is only
// read, without a word. Where the second open reaches another file, or one
// whose size or modification time changed since the first, the file is
// decided again on what the second stream reads. The write pass reads the
// file again and writes in each chunk only where it hashes as the chunk the
// check read (FileText) and the file ends where that one did; each
// replacement only where the file still holds the character it replaces,
// never at or past the file's end. A file whose last replacement lies at or
// past the file-size limit (FileSizeLimit) is not started. Where the system
// allows, another program's open to write the file is held off during the
// writes, and stops them (HoldOffOtherWriters). After the last write the
// file is synced, its path must still name it, at its size, and every chunk
// written, and the last, must read back with the hash of its bytes as
// decided; else it is not kRewritten.
//
// When a read, a reposition, a write, the sync or a close fails, a chunk is
// not the one checked, a character to replace is no longer there, another
// writer came or the file is not as decided after the writes, the file is
// left at once with the unfinished line, and it is not kRewritten; the
// replacements already written stay, each one complete. No byte is written
// after a failed reposition, and none before the check has passed.
enum class FileResult {
  kDone,       // nothing to write, or nothing left to write
  kRewritten,  // written to its end
  kNotOpened,
  kUnfinished,
  kRefused,
};

// How the run found the file. A path the user named is opened as named,
// through links. A file the folder walk found is never opened through a
// link in its place (on Windows a reparse point that stands for another
// name), and, where the listing told which file it saw (listed_index:
// the inode; 0 where it told none), only as that file, so that a link put
// in its place or in a folder's after the listing reaches nothing: such a
// file gets the open-failure line.
struct Found {
  bool walked = false;
  std::uint64_t listed_index = 0;
};

// The file is opened as open_path and named on the console as path. Where
// mended is given, a file kRewritten leaves there the lines of each comment
// the rewrite changed, in order (MendedLines); it is only counted then. One
// call at a time: every call reads through the same chunk buffer.
//
// A file whose reading shows more bytes than its size at the open (a /proc
// or /sys file, which reports a size of 0) gets the open-failure line and
// is left alone, as is a file on such a file system (the platform's open).
// An allocation that fails while the file is decided or written gets the
// unfinished line, as a failed read does.
FileResult ProcessFile(const char* open_path, const char* path,
                       Console& console, const StreamOps& ops = RealStreamOps(),
                       const Found& found = Found(),
                       LineSpans* mended = nullptr);
inline FileResult ProcessFile(const char* path, Console& console,
                              const StreamOps& ops = RealStreamOps()) {
  return ProcessFile(path, path, console, ops);
}

#endif  // UNNEST_TOOL_PROCESS_FILE_H_
