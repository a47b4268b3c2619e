#ifndef UNNEST_TOOL_MEMORY_RESERVE_H_
#define UNNEST_TOOL_MEMORY_RESERVE_H_

// The heap's last resort. A C++ exception takes its own memory from the
// heap, and the C++ runtime's emergency pool for it is itself taken from
// the heap at start-up; where the heap is spent from the start, the
// std::bad_alloc of a failing allocation could not be thrown at all, and
// the run would end in std::terminate.
//
// HoldMemoryReserve() keeps a small block and makes every failing
// allocation release it first and then throw std::bad_alloc, so that the
// exception has room. Call it again after each file, to take the block back
// where it was spent. It returns false where the heap cannot give even that
// block: then no allocation may be tried, and the run must do without.
// Only the thread that calls it spends the reserve; on any other, a failing
// allocation throws at once.
bool HoldMemoryReserve();

#endif  // UNNEST_TOOL_MEMORY_RESERVE_H_
