#include "filter/delimiter_matcher.h"

#include <cstring>

DelimiterMatcher::DelimiterMatcher(const char* text) : pattern{}, position(0) {
  std::size_t size = std::strlen(text);
  if (size > kCapacity - 1)
    size = kCapacity - 1;  // longer ones are unsupported
  std::memcpy(pattern, text, size);
  pattern[size] = '\0';
  length = static_cast<std::int8_t>(size);
}
