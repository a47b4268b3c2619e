#include "tool/memory_reserve.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Room for a few exceptions, each a header of some hundred bytes; small,
// since what it holds is not there for the run's own needs.
constexpr std::size_t kReserveSize = 4 << 10;

std::atomic<void*> reserve{nullptr};
// Only the thread that holds the reserve may spend it: a reader that reads
// ahead, which does without what it cannot have, never takes it from the
// thread that decides and writes.
thread_local bool holds_reserve = false;

// Called by operator new when the heap gives nothing: the first time the
// reserve goes back and operator new tries again; after that it throws.
void ReleaseReserve() {
  void* held = holds_reserve ? reserve.exchange(nullptr) : nullptr;
  if (held == nullptr) throw std::bad_alloc();
  std::free(held);
}

}  // namespace

bool HoldMemoryReserve() {
  holds_reserve = true;
  std::set_new_handler(ReleaseReserve);
  if (reserve.load() != nullptr) return true;
  void* block = std::malloc(kReserveSize);
  if (block == nullptr) return false;
  void* expected = nullptr;
  if (!reserve.compare_exchange_strong(expected, block)) std::free(block);
  return true;
}
