#include "tool/memory_reserve.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Enough for the exceptions of one file's failures, and for the lines that
// tell of them.
constexpr std::size_t kReserveSize = 64 << 10;

std::atomic<void*> reserve{nullptr};

// Called by operator new when the heap gives nothing: the first time the
// reserve goes back and operator new tries again; after that it throws.
void ReleaseReserve() {
  void* held = reserve.exchange(nullptr);
  if (held == nullptr) throw std::bad_alloc();
  std::free(held);
}

}  // namespace

bool HoldMemoryReserve() {
  std::set_new_handler(ReleaseReserve);
  if (reserve.load() != nullptr) return true;
  void* block = std::malloc(kReserveSize);
  if (block == nullptr) return false;
  void* expected = nullptr;
  if (!reserve.compare_exchange_strong(expected, block)) std::free(block);
  return true;
}
