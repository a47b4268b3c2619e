#include "tests/support/test_files.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory() {
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    root = fs::temp_directory_path() / ("unnest-test-" + std::to_string(stamp) +
                                        "-" + std::to_string(counter++));
    if (fs::create_directory(root)) return;
  }
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

std::string TemporaryDirectory::PathOf(const std::string& name) const {
  return (root / name).u8string();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // In one read: byte by byte through an iterator, a build without
  // optimisation takes seconds for a few MiB.
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each in a file of its own name in one folder for the process: tmpfile()
// in Wine's C library names its files so that test processes running side
// by side can take the same one.
CapturedOutput::CapturedOutput() {
  static TemporaryDirectory folder;
  static std::atomic<unsigned> counter{0};
  path = folder.PathOf("captured-" + std::to_string(counter++));
  stream = std::fopen(path.c_str(), "w+b");
  if (stream == nullptr) throw std::runtime_error("cannot create " + path);
}

CapturedOutput::~CapturedOutput() {
  std::fclose(stream);
  std::remove(path.c_str());
}

std::string CapturedOutput::Bytes() {
  std::fflush(stream);
  std::rewind(stream);
  std::string bytes;
  char buffer[4096];
  std::size_t size;
  while ((size = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
    bytes.append(buffer, size);
  }
  return bytes;
}

void MakeReadOnly(const std::string& path) {
#ifdef _WIN32
  const std::wstring wide = fs::u8path(path).wstring();
  if (!SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY)) {
#else
  if (chmod(path.c_str(), 0444) != 0) {
#endif
    throw std::runtime_error("cannot make read-only " + path);
  }
}

void MakeWritable(const std::string& path) {
#ifdef _WIN32
  const std::wstring wide = fs::u8path(path).wstring();
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  chmod(path.c_str(), 0644);
#endif
}

bool ReadOnlyBinds(const std::string& path) {
#ifdef _WIN32
  std::FILE* file = _wfopen(fs::u8path(path).wstring().c_str(), L"r+b");
  if (file == nullptr) return true;
  std::fclose(file);
  return false;
#else
  (void)path;  // a child without root's rights is bound by the mode
  return true;
#endif
}

int WherePermissionsBind(const std::function<int()>& body) {
#ifdef _WIN32
  return body();
#else
  if (geteuid() != 0) return body();
  const pid_t pid = fork();
  if (pid == 0) {
    // nobody: it can still read what the tests write, but not write it
    // where the mode says so.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}
