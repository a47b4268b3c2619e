#ifndef UNNEST_FILTER_BYTE_SEARCH_H_
#define UNNEST_FILTER_BYTE_SEARCH_H_

// Returns the first p in [begin, end) holding wanted; end if there is none.
const char* FindByte(const char* begin, const char* end, char wanted);

// Returns the first p in [begin, end - 1) where a_first is followed by
// a_second, or b_first by b_second; end if there is none. Both pairs may be
// the same.
const char* FindEitherPair(const char* begin, const char* end, char a_first,
                           char a_second, char b_first, char b_second);

#endif  // UNNEST_FILTER_BYTE_SEARCH_H_
