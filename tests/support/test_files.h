#ifndef UNNEST_TESTS_SUPPORT_TEST_FILES_H_
#define UNNEST_TESTS_SUPPORT_TEST_FILES_H_

#include <cstdio>
#include <filesystem>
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
