#ifndef UNNEST_READING_LINE_COUNTER_H_
#define UNNEST_READING_LINE_COUNTER_H_

#include <cstdint>

// Counts lines as the tool reports them: 1 plus the line ends (LF, CR LF
// once, CR alone) in the bytes fed.
class LineCounter {
 public:
  void Feed(const char* begin, const char* end);
  std::uint64_t Line() const { return 1 + line_ends; }

 private:
  std::uint64_t line_ends = 0;
  bool after_cr = false;  // the last byte fed was a CR
};

#endif  // UNNEST_READING_LINE_COUNTER_H_
