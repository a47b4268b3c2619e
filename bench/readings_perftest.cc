// The readings' throughput in MB/s: a C compiler's reading alone, skipping
// and one character at a time; the clean reading; the whole check of the
// filter's rewrite (filter, replacements in place, the reading and the
// comparison) and of the nesting reading's; the nesting rewrite alone and
// the search for the innermost opener; UTF-16 units narrowed to text. On
// typical C text, on text dense with nests, on Shift_JIS text, where both
// encodings' readings run, and on the banner style of vendor SDKs, uniform
// and varied; on C++ and kernel-style C, and the Linux sources where
// bench/run.sh has unpacked them. The lines counted for a refused file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/texts.h"
#include "check/clean_reading.h"
#include "check/filter_rewrite_check.h"
#include "check/nesting_rewrite_check.h"
#include "reading/compiler_comment_blocks-inl.h"
#include "reading/compiler_comment_reader.h"
#include "reading/line_counter.h"
#include "reading/nesting_reading.h"
#include "reading/utf16_units.h"
#include "tests/support/comment_closed_to.h"
#include "tests/support/test_events.h"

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
    ReadTelling(reader, text.data(), text.data() + text.size(), 0, events);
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

// Feeds a copy of the text to feed(begin, end) in chunks of 128 KiB (the
// tool reads 256 KiB; the figures are kept comparable with earlier ones);
// the copy is made outside the timing, since checks rewrite it.
template <typename Feed>
void InChunks(benchmark::State& state, const std::string& text,
              std::string* copy, Feed feed) {
  state.PauseTiming();
  *copy = text;
  state.ResumeTiming();
  const std::size_t chunk = 128 * 1024;
  for (std::size_t at = 0; at < copy->size(); at += chunk) {
    std::size_t size = std::min(chunk, copy->size() - at);
    feed(&(*copy)[at], &(*copy)[at] + size);
  }
}

void WholeCheck(benchmark::State& state, const std::string& text) {
  std::string copy;
  for (auto _ : state) {
    FilterRewriteCheck check;
    InChunks(state, text, &copy,
             [&](char* begin, char* end) { check.Feed(begin, end); });
    benchmark::DoNotOptimize(check.Finish());
  }
  ReportMegabytesPerSecond(state, text.size());
}

void Clean(benchmark::State& state, const std::string& text) {
  std::string copy;
  for (auto _ : state) {
    CleanReading reading;
    InChunks(state, text, &copy,
             [&](char* begin, char* end) { reading.Feed(begin, end); });
    benchmark::DoNotOptimize(reading.Finish());
  }
  ReportMegabytesPerSecond(state, text.size());
}

void NestingWholeCheck(benchmark::State& state, const std::string& text) {
  std::string copy;
  for (auto _ : state) {
    NestingRewriteCheck check(SourceEncoding::kUtf8);
    InChunks(state, text, &copy,
             [&](char* begin, char* end) { check.Feed(begin, end); });
    benchmark::DoNotOptimize(check.Finish());
  }
  ReportMegabytesPerSecond(state, text.size());
}

void Nesting(benchmark::State& state, const std::string& text) {
  std::string copy;
  for (auto _ : state) {
    NestingRewrite rewrite(SourceEncoding::kUtf8);
    std::uint64_t replaced = 0;
    InChunks(state, text, &copy, [&](char* begin, char* end) {
      rewrite.Feed(begin, end, [&](std::uint64_t) { ++replaced; });
    });
    benchmark::DoNotOptimize(replaced);
  }
  ReportMegabytesPerSecond(state, text.size());
}

void Innermost(benchmark::State& state, const std::string& text) {
  std::string copy;
  for (auto _ : state) {
    InnermostOpenerSearch search(SourceEncoding::kUtf8, 1);
    InChunks(state, text, &copy,
             [&](char* begin, char* end) { search.Feed(begin, end); });
    benchmark::DoNotOptimize(search.Opener());
  }
  ReportMegabytesPerSecond(state, text.size());
}

// UTF-16 units narrowed to the text the readings see, in place, in chunks
// of the rewriter's size: MB/s of the file's bytes.
void BM_NarrowUtf16(benchmark::State& state) {
  const std::string& text = TypicalText();
  std::string units;
  for (char c : text) units += std::string{c, '\0'};
  std::string copy;
  for (auto _ : state) {
    InChunks(state, units, &copy, [&](char* begin, char* end) {
      NarrowUnits(SourceForm::kUtf16LittleEndian, begin,
                  static_cast<std::size_t>(end - begin) / 2, begin);
    });
    benchmark::DoNotOptimize(copy.data());
  }
  ReportMegabytesPerSecond(state, units.size());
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
void BM_CheckDisabledCode(benchmark::State& state) {
  WholeCheck(state, DisabledCodeText());
}
void BM_CheckDenseShiftJis(benchmark::State& state) {
  WholeCheck(state, DenseShiftJisText());
}

void BM_CleanTypical(benchmark::State& state) { Clean(state, TypicalText()); }
void BM_CleanDenseShiftJis(benchmark::State& state) {
  Clean(state, DenseShiftJisText());
}
void BM_NestingCheckTypical(benchmark::State& state) {
  NestingWholeCheck(state, TypicalText());
}
void BM_NestingCheckDense(benchmark::State& state) {
  NestingWholeCheck(state, DenseText());
}
void BM_NestingCheckDisabledCode(benchmark::State& state) {
  NestingWholeCheck(state, DisabledCodeText());
}
void BM_NestingRewriteTypical(benchmark::State& state) {
  Nesting(state, TypicalText());
}
void BM_NestingRewriteDense(benchmark::State& state) {
  Nesting(state, DenseText());
}
void BM_InnermostOpenerTypical(benchmark::State& state) {
  Innermost(state, TypicalText());
}
void BM_ReadingBanner(benchmark::State& state) { Reading(state, BannerText()); }
void BM_CleanBanner(benchmark::State& state) { Clean(state, BannerText()); }
void BM_CheckBanner(benchmark::State& state) {
  WholeCheck(state, BannerText());
}
void BM_NestingCheckBanner(benchmark::State& state) {
  NestingWholeCheck(state, BannerText());
}
void BM_NestingRewriteBanner(benchmark::State& state) {
  Nesting(state, BannerText());
}
void BM_InnermostOpenerBanner(benchmark::State& state) {
  Innermost(state, BannerText());
}
// The varied banner style, one text for each seed (the argument).
const std::string& Varied(const benchmark::State& state) {
  return VariedBannerText(static_cast<unsigned>(state.range(0)));
}
void BM_ReadingBannerVaried(benchmark::State& state) {
  Reading(state, Varied(state));
}
void BM_CleanBannerVaried(benchmark::State& state) {
  Clean(state, Varied(state));
}
void BM_CheckBannerVaried(benchmark::State& state) {
  WholeCheck(state, Varied(state));
}
void BM_NestingCheckBannerVaried(benchmark::State& state) {
  NestingWholeCheck(state, Varied(state));
}
void BM_NestingRewriteBannerVaried(benchmark::State& state) {
  Nesting(state, Varied(state));
}
void BM_InnermostOpenerBannerVaried(benchmark::State& state) {
  Innermost(state, Varied(state));
}

// C++ and kernel-style C, one text for each seed (the argument); the Linux
// sources' kernel/ folder without and with the files that show the sign.
void BM_ReadingCpp(benchmark::State& state) {
  Reading(state, CppText(static_cast<unsigned>(state.range(0))));
}
void BM_CleanCpp(benchmark::State& state) {
  Clean(state, CppText(static_cast<unsigned>(state.range(0))));
}
void BM_ReadingKernelStyle(benchmark::State& state) {
  Reading(state, KernelStyleText(static_cast<unsigned>(state.range(0))));
}
void BM_CleanKernelStyle(benchmark::State& state) {
  Clean(state, KernelStyleText(static_cast<unsigned>(state.range(0))));
}
void LinuxClean(benchmark::State& state, const char* list) {
  const std::string& text = LinuxText(list);
  if (text.empty()) {
    state.SkipWithError("no list of Linux files: run bench/run.sh first");
    return;
  }
  Clean(state, text);
}
void BM_CleanLinux(benchmark::State& state) {
  LinuxClean(state, "kernel-files");
}
void BM_CleanLinuxWithSign(benchmark::State& state) {
  LinuxClean(state, "kernel-sign-files");
}
// Lines counted to the end of the text, as for a refused file's line.
void BM_CountLinesTypical(benchmark::State& state) {
  const std::string& text = TypicalText();
  for (auto _ : state) {
    LineCounter counter;
    counter.Feed(text.data(), text.data() + text.size());
    benchmark::DoNotOptimize(counter.Line());
  }
  ReportMegabytesPerSecond(state, text.size());
}

BENCHMARK(BM_NarrowUtf16);
BENCHMARK(BM_CountLinesTypical);
BENCHMARK(BM_ReadingTypical);
BENCHMARK(BM_ReadingDense);
BENCHMARK(BM_ReadingByteByByteTypical);
BENCHMARK(BM_CheckTypical);
BENCHMARK(BM_CheckDense);
BENCHMARK(BM_CheckDisabledCode);
BENCHMARK(BM_CheckDenseShiftJis);
BENCHMARK(BM_CleanTypical);
BENCHMARK(BM_CleanDenseShiftJis);
BENCHMARK(BM_NestingCheckTypical);
BENCHMARK(BM_NestingCheckDense);
BENCHMARK(BM_NestingCheckDisabledCode);
BENCHMARK(BM_NestingRewriteTypical);
BENCHMARK(BM_NestingRewriteDense);
BENCHMARK(BM_InnermostOpenerTypical);
BENCHMARK(BM_ReadingBanner);
BENCHMARK(BM_CleanBanner);
BENCHMARK(BM_CheckBanner);
BENCHMARK(BM_NestingCheckBanner);
BENCHMARK(BM_NestingRewriteBanner);
BENCHMARK(BM_InnermostOpenerBanner);
BENCHMARK(BM_ReadingBannerVaried)->DenseRange(1, kBannerSeeds);
BENCHMARK(BM_CleanBannerVaried)->DenseRange(1, kBannerSeeds);
BENCHMARK(BM_CheckBannerVaried)->DenseRange(1, kBannerSeeds);
BENCHMARK(BM_NestingCheckBannerVaried)->DenseRange(1, kBannerSeeds);
BENCHMARK(BM_NestingRewriteBannerVaried)->DenseRange(1, kBannerSeeds);
BENCHMARK(BM_InnermostOpenerBannerVaried)->DenseRange(1, kBannerSeeds);
BENCHMARK(BM_ReadingCpp)->DenseRange(1, kCodeSeeds);
BENCHMARK(BM_CleanCpp)->DenseRange(1, kCodeSeeds);
BENCHMARK(BM_ReadingKernelStyle)->DenseRange(1, kCodeSeeds);
BENCHMARK(BM_CleanKernelStyle)->DenseRange(1, kCodeSeeds);
BENCHMARK(BM_CleanLinux);
BENCHMARK(BM_CleanLinuxWithSign);

}  // namespace

BENCHMARK_MAIN();
