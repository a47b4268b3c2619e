// Filter throughput in MB/s: the skipping walk that the tool uses
// beside feeding every byte to Translate(), on typical C text and on text
// dense with nests.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/texts.h"
#include "filter/comment_nesting_filter.h"

namespace {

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
