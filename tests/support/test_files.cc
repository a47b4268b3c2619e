#include "tests/support/test_files.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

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
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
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
