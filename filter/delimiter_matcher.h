#ifndef UNNEST_FILTER_DELIMITER_MATCHER_H_
#define UNNEST_FILTER_DELIMITER_MATCHER_H_

#include <cstdint>

// Recognises one fixed delimiter (at most 31 bytes) in a byte stream fed one
// byte at a time. Feed() returns true exactly on the byte that completes an
// occurrence. After a mismatch only the first delimiter byte is compared
// again, which finds every occurrence of a two-byte delimiter.
//
// Between calls 0 <= position < length holds. Plain value, no allocation.
class DelimiterMatcher {
 public:
  static constexpr int kCapacity = 32;  // delimiter bytes plus terminator

  explicit DelimiterMatcher(const char* text);

  void Reset() { position = 0; }

  bool Feed(char c) {
    if (pattern[position] == c) {
      ++position;
      if (position == length) {
        position = 0;
        return true;
      }
      return false;
    }
    position = pattern[0] == c ? 1 : 0;
    return false;
  }

  // True while no leading part of the delimiter is matched.
  bool Idle() const { return position == 0; }
  int Length() const { return length; }
  char ByteAt(int index) const { return pattern[index]; }

 private:
  char pattern[kCapacity];
  std::int8_t position;
  std::int8_t length;
};

#endif  // UNNEST_FILTER_DELIMITER_MATCHER_H_
