#ifndef UNNEST_BENCH_TEXTS_H_
#define UNNEST_BENCH_TEXTS_H_

// The texts the micro benchmarks run on, built once each.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/banner_style.h"
#include "bench/code_style.h"

constexpr std::size_t kTextSize = 4 << 20;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// C headers of the C library, repeated: real C text with ordinary comments
// (the tool's own sources where those are missing).
inline const std::string& TypicalText() {
  static const std::string text = [] {
    std::string unit;
    for (const char* header : {"stdio.h", "stdlib.h", "string.h", "unistd.h",
                               "fcntl.h", "signal.h", "time.h", "wchar.h"}) {
      unit += ReadFile(std::string("/usr/include/") + header);
    }
    if (unit.empty()) {
      unit = ReadFile(std::string(UNNEST_SOURCE_DIR) + "/tool/process_file.cc");
    }
    std::string out;
    while (out.size() < kTextSize) out += unit;
    return out;
  }();
  return text;
}

// One nested comment in every KiB.
inline const std::string& DenseText() {
  static const std::string text = [] {
    std::string unit = "/* outer /* inner */ still outer */\n";
    unit += std::string(1024 - unit.size() - 1, 'x') + "\n";
    std::string out;
    while (out.size() < kTextSize) out += unit;
    return out;
  }();
  return text;
}

// A disabled function in every KiB, whose comments of its own the check
// reads as the code they once were.
inline const std::string& DisabledCodeText() {
  static const std::string text = [] {
    std::string unit =
        "int live;\n/* old:\nint f(int a) { /* check */ return a; /* fast */ "
        "}\n"
        "// f(); /* no longer needed */\nputs(\"done\"); /* done */\n*/\n";
    unit += std::string(1024 - unit.size() - 1, 'x') + "\n";
    std::string out;
    while (out.size() < kTextSize) out += unit;
    return out;
  }();
  return text;
}

// The banner style of vendor SDKs (bench/banner_style.h), plain ASCII: both
// encodings stay open to its end. The uniform text repeats one function;
// the varied ones, one for each seed, are what SDK sources hold.
inline const std::string& BannerText() {
  static const std::string text = [] {
    std::string out;
    for (unsigned i = 0; out.size() < kTextSize; ++i) {
      out += banner_style::UniformFunction(i);
    }
    return out;
  }();
  return text;
}
constexpr unsigned kBannerSeeds = 3;  // seeds 1 to 3
inline const std::string& VariedBannerText(unsigned seed) {
  static std::string texts[kBannerSeeds + 1];
  std::string& text = texts[seed];
  if (text.empty()) text = banner_style::Varied(seed).Text(kTextSize);
  return text;
}

// C++ and kernel-style C (bench/code_style.h), one text for each seed.
constexpr unsigned kCodeSeeds = 3;  // seeds 1 to 3
inline const std::string& CppText(unsigned seed) {
  static std::string texts[kCodeSeeds + 1];
  std::string& text = texts[seed];
  if (text.empty()) text = code_style::Cpp(seed).Text(kTextSize);
  return text;
}
inline const std::string& KernelStyleText(unsigned seed) {
  static std::string texts[kCodeSeeds + 1];
  std::string& text = texts[seed];
  if (text.empty()) text = code_style::Kernel(seed).Text(kTextSize);
  return text;
}

// The Linux sources' kernel/ folder as bench/run.sh unpacks it
// ($BENCH_DIR/linux, default /tmp/unnest-bench/linux), the files listed in
// $BENCH_DIR/kernel-files (one a line, written by run.sh) concatenated and
// repeated; empty where run.sh has not made the list.
inline const std::string& LinuxText(const char* list_name) {
  static std::string texts[2];
  std::string& text = texts[std::string(list_name) == "kernel-files" ? 0 : 1];
  if (!text.empty()) return text;
  const char* dir = std::getenv("BENCH_DIR");
  const std::string work = dir != nullptr ? dir : "/tmp/unnest-bench";
  std::ifstream list(work + "/" + list_name);
  std::string unit, name;
  while (std::getline(list, name)) unit += ReadFile(work + "/linux/" + name);
  if (unit.empty()) return text;
  while (text.size() < kTextSize) text += unit;
  return text;
}

inline void ReportMegabytesPerSecond(benchmark::State& state,
                                     std::size_t size) {
  state.counters["MB"] = benchmark::Counter(
      static_cast<double>(size) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

#endif  // UNNEST_BENCH_TEXTS_H_
