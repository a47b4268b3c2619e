/*
 * Lets memchr scan the range for one byte.
 */
#include "filter/byte_search.h"

#include <cstring>

const char* FindByte(const char* begin, const char* end, char wanted) {
  const void* found = std::memchr(begin, static_cast<unsigned char>(wanted),
                                  static_cast<std::size_t>(end - begin));
  // A miss comes back from memchr as null, but callers compare with end.
  return found != nullptr ? static_cast<const char*>(found) : end;
}
