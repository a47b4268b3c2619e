#ifndef UNNEST_TOOL_PLATFORM_H_
#define UNNEST_TOOL_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

// What differs between POSIX and Windows, behind one interface. Paths are
// byte strings: on POSIX the argument's own bytes, on Windows UTF-8 taken
// from the UTF-16 command line.

// What tells whether two opens of a path reached the same file, unchanged
// between them: the file itself (device and inode; on Windows the volume's
// serial number and the file index) and its size and last modification.
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::uint64_t modified = 0;

  bool operator==(const FileStamp& other) const {
    return volume == other.volume && index == other.index &&
           size == other.size && modified == other.modified;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// Open path as a binary stream, with no translation of line ends or
// end-of-file bytes, and fill in stamp (unless null) as the file stands at
// the open. Both return null when the path cannot be opened so, or when it
// names anything but a regular file (a directory, a pipe, a device); such
// paths are neither read nor written.
// Without follow_links, a path whose last part is a symbolic link (on
// Windows a reparse point that stands for another name, ListingTakes) does
// not open. On Linux a file of a file system whose files are made as they
// are read (/proc, /sys and the like) does not open either: a write there
// sets something else than bytes.
// - For reading alone; on Windows sharing reading, writing and deleting, so
//   that reading keeps no other program from the file.
std::FILE* OpenRegularFileForReading(const char* path,
                                     FileStamp* stamp = nullptr,
                                     bool follow_links = true);
// - For reading and writing; on Windows sharing reading alone, so that no
//   other program writes the file while this stream is open.
std::FILE* OpenRegularFileForUpdate(const char* path,
                                    FileStamp* stamp = nullptr,
                                    bool follow_links = true);

// Repositions a stream to an absolute 64-bit offset; 0 on success.
int SeekToOffset(std::FILE* file, std::uint64_t offset);

// Replaces the byte at an absolute offset, straight in the file, past the
// stream's buffer: reads it there and writes replacement over it only if it
// is still expected. 0 once written; -1 when a call failed, when the byte
// is another, and at or past the file's end, where nothing is written. The
// stream must be unbuffered, and repositioned before it reads again.
int ReplaceByteAt(std::FILE* file, std::uint64_t offset, unsigned char expected,
                  unsigned char replacement);

// Has the system write the file's data to the device (fdatasync; on
// Windows FlushFileBuffers); 0 once done, -1 where the device or the file
// system reports a failure (EIO, ENOSPC where blocks are given out late).
int SyncFile(std::FILE* file);

// Whether path still names the file the stream has open (device and inode;
// on Windows the volume serial number and the file index), of the same
// size: false where another program renamed a file over it or removed it.
bool StillNamedBy(std::FILE* file, const char* path);

// While a file opened for update is written: where the system can tell
// this process that another program opens the file to write it (Linux: a
// lease, held by the file's owner on a local file system), asks it to, and
// returns true; that program's open then waits until the stream is closed.
// False where it cannot, and then nothing is held; on Windows, where the
// stream that writes shares reading alone, no other program opens the file
// to write meanwhile anyway. The caller holds interrupts.
bool HoldOffOtherWriters(std::FILE* file);
// Whether, since HoldOffOtherWriters returned true, another program has
// asked to open the file for writing, or to truncate it.
bool OtherWriterWaits(std::FILE* file);

// Fills size bytes with bytes the system draws at random (getrandom or
// /dev/urandom; on Windows RtlGenRandom, through the C runtime's rand_s);
// false where it cannot.
bool DrawRandomBytes(void* bytes, std::size_t size);

// The size a file may not reach by this process's writes: a byte at this
// offset or past it cannot be written. POSIX: RLIMIT_FSIZE; Windows has no
// such limit. UINT64_MAX where there is none.
std::uint64_t FileSizeLimit();

// Interrupts wait for a file being written. Once the first byte of a file
// is written, that file's rewrite runs to its end before an interrupt takes
// effect; then the interrupt acts with its usual meaning, and the process
// ends as it would have. At any other moment interrupts act at once.
// - POSIX: every signal but SIGKILL and SIGSTOP (SIGINT, SIGTERM, SIGHUP,
//   SIGQUIT, SIGUSR1, SIGPIPE ..., and SIGSEGV, SIGBUS, SIGABRT and the
//   others of a fault, where another program sends them) is blocked from
//   HoldInterrupts() to ReleaseInterrupts(), and one that came meanwhile is
//   delivered then; a real fault the system delivers at once all the same.
//   On Linux these include the C library's own (32 and 33 in glibc), which
//   its calls will not block: they are blocked by the system call itself.
//   SIGXFSZ is ignored from InstallInterruptHandling() on, so that a write
//   past the file-size limit fails instead of ending the process. Threads
//   of the tool's own block every signal for good, so that a signal for the
//   process always finds this one; none starts during a hold.
// - Windows: a console control handler (Ctrl-C, Ctrl-Break, closing the
//   window, logoff, shutdown) waits for ReleaseInterrupts(), then lets the
//   system's default handling end the process; no hold begins after that.
// Holds do not nest.
void InstallInterruptHandling();
void HoldInterrupts();
void ReleaseInterrupts();

// How console texts reach standard output.
enum class ConsoleEncoding {
  kShiftJis,      // bytes as they stand; a redirected stdout always gets these
  kUtf8,          // a terminal whose locale is UTF-8
  kUtf16Console,  // a Windows console whose code page is not 932
};

// Decides from what the stream is connected to and the user's settings.
ConsoleEncoding ChooseConsoleEncoding(std::FILE* out);

// Writes size bytes of a path inside a Shift_JIS message: on POSIX the
// bytes, on Windows converted to code page 932 as the system converts them.
void WritePathAsShiftJis(std::FILE* out, const char* path, std::size_t size);

// Writes UTF-8 text to a Windows console as UTF-16, each "\n" as "\r\n".
// Elsewhere it writes the bytes unchanged.
void WriteUtf16Console(std::FILE* out, const char* utf8, std::size_t size);

#endif  // UNNEST_TOOL_PLATFORM_H_
