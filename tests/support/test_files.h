#ifndef UNNEST_TESTS_SUPPORT_TEST_FILES_H_
#define UNNEST_TESTS_SUPPORT_TEST_FILES_H_

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  // The path of name inside the directory, as the tool takes paths.
  std::string PathOf(const std::string& name) const;

 private:
  std::filesystem::path root;
};

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

// Marks a file read-only (on POSIX mode 0444) or writable again.
void MakeReadOnly(const std::string& path);
void MakeWritable(const std::string& path);
// Whether a read-only file at path is kept from writers where
// WherePermissionsBind runs. Wine run by root writes it all the same, as
// root does; the Windows exe's test checks read-only files as another user.
bool ReadOnlyBinds(const std::string& path);

// Runs body where file permissions bind: as root on POSIX, in a child
// process that gave up root's right to pass over them. Streams opened
// before stay usable; what body prints must be flushed before it returns.
// Returns what body returns (0 to 254), or -1.
int WherePermissionsBind(const std::function<int()>& body);

// A stream that collects what a Console prints, to compare as bytes.
class CapturedOutput {
 public:
  CapturedOutput();
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  std::FILE* Stream() { return stream; }
  std::string Bytes();

 private:
  std::string path;
  std::FILE* stream;
};

#endif  // UNNEST_TESTS_SUPPORT_TEST_FILES_H_
