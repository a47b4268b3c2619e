// What the readers cost on a tree already in the cache: the whole run over
// the given paths in this process, with the readers and without, in
// alternating runs, reporting the median wall time and the median CPU time
// of the process (every thread, user and system) of each.
//
//   read_ahead_cost RUNS PATH...
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tool/console.h"
#include "tool/driver.h"
#include "tool/read_ahead.h"

namespace {

double CpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Times {
  std::vector<double> wall, cpu;
};

void RunOnce(int count, char** paths, const ReadAheadOps& ops, Times* times) {
  std::FILE* out = std::fopen("/dev/null", "wb");
  std::FILE* in = std::fopen("/dev/null", "rb");
  Console console(out, ConsoleEncoding::kShiftJis);
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  RunTool(count, paths, console, in, RealStreamOps(), RealFolderOps(), ops);
  const std::chrono::duration<double> wall =
      std::chrono::steady_clock::now() - start;
  times->wall.push_back(wall.count());
  times->cpu.push_back(CpuSeconds() - cpu);
  std::fclose(in);
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: read_ahead_cost RUNS PATH...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  Times with, without;
  for (int i = 0; i < runs; ++i) {
    RunOnce(argc - 2, argv + 2, NoReadAhead(), &without);
    RunOnce(argc - 2, argv + 2, RealReadAheadOps(), &with);
  }
  std::printf(
      "without readers: %.3f s, CPU %.3f s; with readers: %.3f s, CPU %.3f "
      "s\n",
      Median(without.wall), Median(without.cpu), Median(with.wall),
      Median(with.cpu));
  return 0;
}
