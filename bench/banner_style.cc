// Writes text in the banner style (banner_style.h) for bench/run.sh:
//
//   banner_style uniform BYTES [mark]   the uniform style, to standard output
//   banner_style SEED BYTES [mark]      the varied style from SEED
//   banner_style tree DIR COUNT BYTES SEED
//       COUNT files DIR/f0001.c ... of the varied style, each from a seed
//       of its own, each begun by a line naming it
#include "bench/banner_style.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Write(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 6 && std::strcmp(argv[1], "tree") == 0) {
    const std::string dir = argv[2];
    const unsigned long count = std::strtoul(argv[3], nullptr, 10);
    const std::size_t size = std::strtoull(argv[4], nullptr, 10);
    const std::uint64_t seed = std::strtoull(argv[5], nullptr, 10);
    for (unsigned long i = 1; i <= count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%04lu", i);
      const std::string text =
          "// file " + std::string(name) + "\r\n" +
          banner_style::Varied(seed * 100000 + i).Text(size);
      if (!Write(dir + "/f" + name + ".c", text)) {
        std::perror(dir.c_str());
        return 1;
      }
    }
    return 0;
  }
  if (argc < 3) {
    std::fputs(
        "usage: banner_style uniform|SEED BYTES [mark]\n"
        "       banner_style tree DIR COUNT BYTES SEED\n",
        stderr);
    return 2;
  }
  const std::size_t size = std::strtoull(argv[2], nullptr, 10);
  const bool mark = argc >= 4 && std::strcmp(argv[3], "mark") == 0;
  const std::string text =
      std::strcmp(argv[1], "uniform") == 0
          ? banner_style::Uniform(size, mark)
          : banner_style::Varied(std::strtoull(argv[1], nullptr, 10))
                .Text(size, mark);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0
                                                                         : 1;
}
