#ifndef UNNEST_FILTER_BYTE_SEARCH_H_
#define UNNEST_FILTER_BYTE_SEARCH_H_

// Forward searches for one or two byte values. Each returns the first position
// in [begin, end) holding a wanted value, or end if there is none.
const char* FindByte(const char* begin, const char* end, char wanted);
const char* FindEitherByte(const char* begin, const char* end, char first,
                           char second);

#endif  // UNNEST_FILTER_BYTE_SEARCH_H_
