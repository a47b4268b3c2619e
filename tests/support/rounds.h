#ifndef UNNEST_TESTS_SUPPORT_ROUNDS_H_
#define UNNEST_TESTS_SUPPORT_ROUNDS_H_

// How many rounds a test that runs the tool over and over takes: under the
// sanitizers, where the tool is many times slower, a share of them. Their
// worth is the many moments caught, not the time taken.
constexpr int Rounds(int rounds, int under_sanitizers) {
#ifdef UNNEST_SANITIZED
  (void)rounds;
  return under_sanitizers;
#else
  (void)under_sanitizers;
  return rounds;
#endif
}

#endif  // UNNEST_TESTS_SUPPORT_ROUNDS_H_
