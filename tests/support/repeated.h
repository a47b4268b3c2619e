#ifndef UNNEST_TESTS_SUPPORT_REPEATED_H_
#define UNNEST_TESTS_SUPPORT_REPEATED_H_

#include <string>

// For tests: piece written times over, as deep conditionals are.
inline std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

#endif  // UNNEST_TESTS_SUPPORT_REPEATED_H_
