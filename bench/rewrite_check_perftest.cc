// The check's throughput in MB/s: a C compiler's reading alone, skipping
// and one character at a time, and the whole check (filter, replacements in
// place, the reading and the comparison) on typical C text, on text dense
// with nests, and on Shift_JIS text, where both readings run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/texts.h"
#include "reading/compiler_comment_reader.h"
#include "reading/rewrite_check.h"

namespace {

// A nest and a Shift_JIS string in every KiB, with Japanese in the
// comments: "/* 外側 /* 内側 */ 外側 */" and s = "表";
const std::string& DenseShiftJisText() {
  static const std::string text = [] {
    std::string unit =
        "/* \x8a\x4f\x91\xa4 /* \x93\xe0\x91\xa4 */ \x8a\x4f\x91\xa4 */\n"
        "s = \"\x95\x5c\";\n";
    unit += std::string(1024 - unit.size() - 1, 'x') + "\n";
    std::string out;
    while (out.size() < kTextSize) out += unit;
    return out;
  }();
  return text;
}

void Reading(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    CompilerCommentReader reader(SourceEncoding::kUtf8);
    std::uint64_t comments = 0;
    CommentClosedTo events([&](std::uint64_t, std::uint64_t) { ++comments; });
    reader.Read(text.data(), text.data() + text.size(), 0, events);
    benchmark::DoNotOptimize(comments);
  }
  ReportMegabytesPerSecond(state, text.size());
}

void ReadingByteByByte(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    CompilerCommentReader reader(SourceEncoding::kUtf8);
    std::uint64_t comments = 0;
    CommentClosedTo events([&](std::uint64_t, std::uint64_t) { ++comments; });
    reader.ReadByteByByte(text.data(), text.data() + text.size(), 0, events);
    benchmark::DoNotOptimize(comments);
  }
  ReportMegabytesPerSecond(state, text.size());
}

// In chunks of the rewriter's size, on a copy that the check rewrites.
void WholeCheck(benchmark::State& state, const std::string& text) {
  std::string copy;
  for (auto _ : state) {
    state.PauseTiming();
    copy = text;
    state.ResumeTiming();
    RewriteCheck check;
    const std::size_t chunk = 128 * 1024;
    for (std::size_t at = 0; at < copy.size(); at += chunk) {
      std::size_t size = std::min(chunk, copy.size() - at);
      check.Feed(&copy[at], &copy[at] + size);
    }
    benchmark::DoNotOptimize(check.Finish());
  }
  ReportMegabytesPerSecond(state, text.size());
}

void BM_ReadingTypical(benchmark::State& state) {
  Reading(state, TypicalText());
}
void BM_ReadingDense(benchmark::State& state) { Reading(state, DenseText()); }
void BM_ReadingByteByByteTypical(benchmark::State& state) {
  ReadingByteByByte(state, TypicalText());
}
void BM_CheckTypical(benchmark::State& state) {
  WholeCheck(state, TypicalText());
}
void BM_CheckDense(benchmark::State& state) { WholeCheck(state, DenseText()); }
void BM_CheckDenseShiftJis(benchmark::State& state) {
  WholeCheck(state, DenseShiftJisText());
}

BENCHMARK(BM_ReadingTypical);
BENCHMARK(BM_ReadingDense);
BENCHMARK(BM_ReadingByteByByteTypical);
BENCHMARK(BM_CheckTypical);
BENCHMARK(BM_CheckDense);
BENCHMARK(BM_CheckDenseShiftJis);

}  // namespace

BENCHMARK_MAIN();
