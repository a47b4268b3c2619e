#ifndef UNNEST_READING_READING_OPTIONS_H_
#define UNNEST_READING_READING_OPTIONS_H_

// How a reading takes a text: the characters its bytes form, and where its
// block comments end. Apart from the reader, so that what only names them
// parses none of it.

// How the bytes of a source file form characters.
enum class SourceEncoding {
  kUtf8,      // byte by byte: every byte from 0x80 up is a letter
  kShiftJis,  // a lead byte with its trail byte is one character
};

// Where a block comment ends.
enum class CommentRule {
  kFirstCloser,  // at the first "*/", as for a C compiler
  kNesting,      // at the "*/" that matches its "/*", counting those inside
};

#endif  // UNNEST_READING_READING_OPTIONS_H_
