#include "reading/event_calls.h"

// The walk with SSE2 (or a byte at a time), and the lexer's plain form.
#include "reading/compiler_comment_blocks-inl.h"

template void CompilerCommentReader::RunBlockWalk<EventCalls>(
    const unsigned char*, const unsigned char*, std::uint64_t, EventCalls&);
template void CompilerCommentReader::Step<EventCalls>(unsigned char,
                                                      std::uint64_t,
                                                      EventCalls&);
template void CompilerCommentReader::EndText<EventCalls>(EventCalls&);
