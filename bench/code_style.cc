// Writes text in the C++ or kernel style (code_style.h) for bench/run.sh:
//
//   code_style cpp SEED BYTES      C++, to standard output
//   code_style kernel SEED BYTES   kernel-style C
#include "bench/code_style.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const bool cpp = argc == 4 && std::strcmp(argv[1], "cpp") == 0;
  const bool kernel = argc == 4 && std::strcmp(argv[1], "kernel") == 0;
  if (!cpp && !kernel) {
    std::fputs("usage: code_style cpp|kernel SEED BYTES\n", stderr);
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
  const std::size_t size = std::strtoull(argv[3], nullptr, 10);
  const std::string text = cpp ? code_style::Cpp(seed).Text(size)
                               : code_style::Kernel(seed).Text(size);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0
                                                                         : 1;
}
