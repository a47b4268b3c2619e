#ifndef UNNEST_TESTS_SUPPORT_TOLD_H_
#define UNNEST_TESTS_SUPPORT_TOLD_H_

#include <string>

#include "tests/support/test_files.h"
#include "tool/console.h"

// What a console prints, as Shift_JIS bytes, for the calls made on it.
template <typename Calls>
std::string Told(Calls calls) {
  CapturedOutput output;
  Console console(output.Stream(), ConsoleEncoding::kShiftJis);
  calls(console);
  return output.Bytes();
}

#endif  // UNNEST_TESTS_SUPPORT_TOLD_H_
