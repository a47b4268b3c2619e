#ifndef UNNEST_TESTS_SUPPORT_STREAM_PROBE_H_
#define UNNEST_TESTS_SUPPORT_STREAM_PROBE_H_

#include <cstdint>
#include <cstdio>
#include <functional>

#include "tool/stream_ops.h"

// Stream calls that count what the rewriter does, fail one chosen call, and
// let a test change the file at chosen moments, as another program would.
struct Probe {
  int reads = 0, seeks = 0, writes = 0, closes = 0, syncs = 0;
  // The call, counted from 0, of each kind that fails; -1 for none.
  int fail_read_at = -1, fail_seek_at = -1, fail_write_at = -1;
  int fail_close_at = -1, fail_sync_at = -1;
  // Whether another program's open for writing is held off during the
  // writes where the system can (a lease on Linux). Off unless a test asks:
  // the lease would make the test's own opens during the writes wait for
  // the close, which comes after them, on the same thread.
  bool hold_off_writers = false;
  // Called with the read's count from 0 before it is made, with the
  // replacement's count from 0 before it is made, and with the close's
  // count from 0 after the stream is closed.
  std::function<void(int)> before_read;
  std::function<void(int)> before_replace;
  std::function<void(int)> after_close;
};
inline Probe probe;

inline Probe FailingAt(int Probe::*call, int at) {
  Probe faults;
  faults.*call = at;
  return faults;
}

inline std::size_t ProbeRead(char* buffer, std::size_t size, std::FILE* file) {
  if (probe.before_read) probe.before_read(probe.reads);
  if (probe.reads++ == probe.fail_read_at) return 0;
  return RealStreamOps().read(buffer, size, file);
}
inline bool ProbeFailed(std::FILE* file) {
  return probe.reads - 1 == probe.fail_read_at || RealStreamOps().failed(file);
}
inline int ProbeSeek(std::FILE* file, std::uint64_t offset) {
  if (probe.seeks++ == probe.fail_seek_at) return -1;
  return RealStreamOps().seek(file, offset);
}
inline int ProbeReplaceAt(std::FILE* file, std::uint64_t offset,
                          unsigned char expected, unsigned char replacement) {
  const int write = probe.writes++;
  if (probe.before_replace) probe.before_replace(write);
  if (write == probe.fail_write_at) return -1;
  return RealStreamOps().replace_at(file, offset, expected, replacement);
}
inline int ProbeClose(std::FILE* file) {
  const int close = probe.closes++;
  int result = RealStreamOps().close(file);
  if (probe.after_close) probe.after_close(close);
  return close == probe.fail_close_at ? EOF : result;
}
inline int ProbeSync(std::FILE* file) {
  if (probe.syncs++ == probe.fail_sync_at) return -1;
  return RealStreamOps().sync(file);
}
inline bool ProbeHoldOffWriters(std::FILE* file) {
  return probe.hold_off_writers && RealStreamOps().hold_off_writers(file);
}
inline const StreamOps kProbeOps = {
    ProbeRead,  ProbeFailed, ProbeSeek,           ProbeReplaceAt,
    ProbeClose, ProbeSync,   ProbeHoldOffWriters, OtherWriterWaits};

#endif  // UNNEST_TESTS_SUPPORT_STREAM_PROBE_H_
