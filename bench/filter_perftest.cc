// Filter throughput in MB/s: the skipping walk that the tool uses
// beside feeding every byte to Translate(), on typical C text and on text
// dense with nests.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "filter/comment_nesting_filter.h"

namespace {

constexpr std::size_t kTextSize = 4 << 20;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// C headers of the C library, repeated: real C text with ordinary comments
// (the tool's own sources where those are missing).
const std::string& TypicalText() {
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
const std::string& DenseText() {
  static const std::string text = [] {
    std::string unit = "/* outer /* inner */ still outer */\n";
    unit += std::string(1024 - unit.size() - 1, 'x') + "\n";
    std::string out;
    while (out.size() < kTextSize) out += unit;
    return out;
  }();
  return text;
}

void ReportMegabytesPerSecond(benchmark::State& state, std::size_t size) {
  state.counters["MB"] = benchmark::Counter(
      static_cast<double>(size) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

void Skipping(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    CommentNestingFilter filter("/*", "*/");
    std::size_t changes = 0;
    filter.TranslateRange(text.data(), text.data() + text.size(),
                          [&](const char*, char) { return ++changes, true; });
    benchmark::DoNotOptimize(changes);
  }
  ReportMegabytesPerSecond(state, text.size());
}

void ByteByByte(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    CommentNestingFilter filter("/*", "*/");
    std::size_t changes = 0;
    for (char c : text) changes += filter.Translate(c) != c;
    benchmark::DoNotOptimize(changes);
  }
  ReportMegabytesPerSecond(state, text.size());
}

void BM_SkippingTypical(benchmark::State& state) {
  Skipping(state, TypicalText());
}
void BM_SkippingDense(benchmark::State& state) { Skipping(state, DenseText()); }
void BM_ByteByByteTypical(benchmark::State& state) {
  ByteByByte(state, TypicalText());
}
void BM_ByteByByteDense(benchmark::State& state) {
  ByteByByte(state, DenseText());
}

BENCHMARK(BM_SkippingTypical);
BENCHMARK(BM_SkippingDense);
BENCHMARK(BM_ByteByByteTypical);
BENCHMARK(BM_ByteByByteDense);

}  // namespace

BENCHMARK_MAIN();
