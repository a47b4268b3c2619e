#ifndef UNNEST_BENCH_TEXTS_H_
#define UNNEST_BENCH_TEXTS_H_

// The texts the micro benchmarks run on, built once each.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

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

// One function of a vendor SDK in the banner style, CR LF line ends: a
// //**** banner before it, //! doc lines, rules of '*', a few lines of code
// with casts, '*', strings and character constants. The filter would change
// it (every banner holds "/*"), and it reads clean.
inline std::string BannerStyleFunction(unsigned number) {
  const std::string n = std::to_string(number);
  return "//**********************************************************"
         "*******************\r\n"
         "//! \\brief Returns the status of channel " +
         n +
         ".\r\n"
         "//!\r\n"
         "//! \\param base     the peripheral's base address\r\n"
         "//! \\param channel  the channel number, 0 to 15\r\n"
         "//! \\return the status register masked to the channel's bit\r\n"
         "//**********************************************************"
         "*******************\r\n"
         "uint32_t ADC_GetStatus" +
         n +
         "(uint32_t base, uint8_t channel)\r\n"
         "{\r\n"
         "    if (channel > 15u) { puts(\"bad channel\"); return 0u; }\r\n"
         "    char sep = ',';  // between fields\r\n"
         "    return (*(volatile uint32_t *)(base + 0x10u)) & (1u << "
         "channel);\r\n"
         "}\r\n"
         "\r\n";
}

// The banner style, plain ASCII: both encodings stay open to its end.
inline const std::string& BannerText() {
  static const std::string text = [] {
    std::string out;
    for (unsigned i = 0; out.size() < kTextSize; ++i) {
      out += BannerStyleFunction(i);
    }
    return out;
  }();
  return text;
}

inline void ReportMegabytesPerSecond(benchmark::State& state,
                                     std::size_t size) {
  state.counters["MB"] = benchmark::Counter(
      static_cast<double>(size) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

#endif  // UNNEST_BENCH_TEXTS_H_
