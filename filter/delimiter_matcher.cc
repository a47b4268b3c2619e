#include "filter/delimiter_matcher.h"

#include <cstring>

DelimiterMatcher::DelimiterMatcher(const char* text) : pattern{}, position(0) {
  std::size_t size = std::strlen(text);
  // Longer delimiters are unsupported; they are cut to what fits.
  if (size > kCapacity - 1) size = kCapacity - 1;
  std::memcpy(pattern, text, size);
  pattern[size] = '\0';
  length = static_cast<std::int8_t>(size);
}
