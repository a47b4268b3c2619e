#ifndef UNNEST_CHECK_LOCKSTEP_READING_H_
#define UNNEST_CHECK_LOCKSTEP_READING_H_

#include <cstddef>
#include <cstdint>

#include "reading/compiler_comment_reader.h"

// A compiler's reading of a text that a rewrite turns, chunk by chunk and
// in place, into the rewritten text, beside its reading of the text as it
// stands. Most of the text reads alike in both, so only one reading runs
// there: the text as it stands is read only while its state differs from
// the rewritten text's (apart).
//
// - The rewritten text is read up to each place the caller names, over
//   bytes that are already rewritten.
// - At the first change after the readings met, the text as it stands
//   starts as a copy of the rewritten text's reading (Changing()), and from
//   then on reads each byte before it changes.
// - Where both stand at the same place in the same state (the meeting
//   test), the text as it stands reads as the rewritten text until the
//   next change, and its reading stops.
//
// Each read tells its listener. Plain value, no allocation.
class LockstepReading {
 public:
  explicit LockstepReading(SourceEncoding encoding)
      : rewritten(encoding), original(encoding) {}

  void SetEncoding(SourceEncoding encoding) {
    rewritten.SetEncoding(encoding);
    original.SetEncoding(encoding);
  }

  void StartChunk(const char* begin, const char* end, std::uint64_t offset) {
    chunk = begin;
    chunk_end = end;
    chunk_offset = offset;
    rewritten_to = begin;
    original_to = begin;
  }

  // Reads the rewritten text up to, not including, `to`.
  template <typename Listener>
  void ReadRewrittenTo(const char* to, Listener& listener) {
    if (to <= rewritten_to) return;
    const char* from = rewritten_to;
    rewritten_to = to;
    rewritten.Read(from, to, OffsetOf(from), listener);
  }

  // Reads the text as it stands up to `to`, where it is apart.
  template <typename Listener>
  void ReadOriginalTo(const char* to, Listener& listener) {
    if (to <= original_to) return;
    const char* from = original_to;
    original_to = to;
    original.Read(from, to, OffsetOf(from), listener);
  }
  // The same, one byte, so that the caller may look at the state after it.
  template <typename Listener>
  void ReadOriginalByte(Listener& listener) {
    const char* from = original_to++;
    original.ReadByteByByte(from, original_to, OffsetOf(from), listener);
  }

  // Where both stand at the same place in the same state, the text as it
  // stands reads as the rewritten text from here to the next change.
  void Meet() {
    if (apart && original_to == rewritten_to &&
        original.ReadsOnAlike(rewritten)) {
      apart = false;
    }
  }
  void MeetHere() { apart = false; }

  // The byte at where is about to change. Every change so far lies before
  // the rewritten text's reading, unless the readings are apart.
  void Changing() {
    if (apart) return;
    original = rewritten;
    apart = true;
    original_to = rewritten_to;
  }

  template <typename RewrittenListener, typename OriginalListener>
  void EndText(RewrittenListener& rewritten_listener,
               OriginalListener& original_listener) {
    rewritten.EndText(rewritten_listener);
    if (apart) original.EndText(original_listener);
  }

  const CompilerCommentReader& Rewritten() const { return rewritten; }
  // The text as it stands; where not apart, the rewritten text's reading.
  const CompilerCommentReader& Original() const {
    return apart ? original : rewritten;
  }
  bool Apart() const { return apart; }
  const char* OriginalTo() const { return apart ? original_to : rewritten_to; }
  const char* RewrittenTo() const { return rewritten_to; }
  const char* ChunkEnd() const { return chunk_end; }

  const char* At(std::uint64_t offset) const {
    return chunk + static_cast<std::ptrdiff_t>(offset - chunk_offset);
  }
  std::uint64_t OffsetOf(const char* p) const {
    return chunk_offset + static_cast<std::uint64_t>(p - chunk);
  }

 private:
  CompilerCommentReader rewritten;
  CompilerCommentReader original;
  bool apart = false;
  const char* chunk = nullptr;  // the chunk being read, from chunk_offset
  const char* chunk_end = nullptr;
  std::uint64_t chunk_offset = 0;
  const char* rewritten_to = nullptr;
  const char* original_to = nullptr;
};

#endif  // UNNEST_CHECK_LOCKSTEP_READING_H_
