#ifndef UNNEST_TOOL_FILE_TEXT_H_
#define UNNEST_TOOL_FILE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "reading/utf16_units.h"
#include "tool/stream_ops.h"

// The hashes of a file's chunks, in order, as one pass read them.
using ChunkHashes = std::vector<std::uint64_t>;

// One open file as the text every pass reads, chunk by chunk, into one
// buffer: its bytes, or for a UTF-16 file (SourceForm) one byte a unit. The
// form is told by the first chunk read from the file's start. Offsets the
// passes report are in the text; FileOffsetOf() gives the byte to write.
//
// A chunk is the same bytes of the file in every pass and every form: the
// k-th read from the start, bytes k * kChunkSize up to (k + 1) * kChunkSize.
// A pass may keep the hash of each chunk it reads (RecordHashes), and a
// later pass may be held to them (ExpectHashes): a hash of the bytes as
// read, before they are narrowed, so that it stands for every byte of the
// file, also those the text does not show, under the run's key.
class FileText {
 public:
  // Large enough that reads are few: against 128 KiB, a large file takes
  // some 3% less; 512 KiB took more again. Most source files fit in one.
  // The tool's buffer is kept off the stack (process_file.cc).
  static constexpr std::size_t kChunkSize = std::size_t{256} * 1024;

  // The file stands at its start; buffer holds kChunkSize bytes.
  FileText(std::FILE* file, const StreamOps& ops, char* buffer)
      : file(file), ops(ops), buffer(buffer) {}

  // Back to the file's start; false when the reposition failed.
  bool Rewind();
  // Reads the next chunk of text into Buffer(): *size bytes, 0 at the end.
  // False when the read failed, or, where hashes are expected, when the
  // chunk's hash is not the one at its place or the file ends elsewhere
  // than they do: nothing of such a chunk is handed on.
  bool Next(std::size_t* size);
  // The last chunk read was the end of the file.
  bool AtEnd() const { return at_end; }
  char* Buffer() const { return buffer; }

  // From the next Rewind() on, each chunk read appends its hash to into,
  // which Rewind() empties; null stops it. The last read, the one that
  // finds the end, counts too, also where it finds no byte.
  void RecordHashes(ChunkHashes* into) { record = into; }
  // From the next Rewind() on, each chunk read must have the hash at its
  // place in expected, and the file must end at the last of them; null
  // stops it.
  void ExpectHashes(const ChunkHashes* expected) { expect = expected; }

  std::uint64_t FileOffsetOf(std::uint64_t text_offset) const {
    return ::FileOffsetOf(form, text_offset);
  }
  // Where in the file the next chunk begins.
  std::uint64_t FilePosition() const { return file_position; }
  // The furthest any read reached in the file, over every pass.
  std::uint64_t Furthest() const { return furthest; }

  // The last chunk read as the file holds it, before it is narrowed: in
  // Buffer() for a file of bytes; for a UTF-16 one a copy, made in copy
  // (kChunkSize bytes) by every read while copy is not null.
  void KeepBytes(char* copy) { keep = copy; }
  const char* ChunkBytes() const {
    return form == SourceForm::kBytes ? buffer : keep;
  }
  std::size_t ChunkByteCount() const { return chunk_bytes; }
  // Its place: the chunk's number from 0 and the file offset it starts at.
  std::size_t ChunkIndex() const { return chunk - 1; }
  std::uint64_t ChunkStart() const { return file_position - chunk_bytes; }

  // Reads chunk number index again, from the file, into Buffer(): whether
  // its bytes hash as expected. Later reads go on from where it ends.
  bool ChunkHashesAs(std::size_t index, std::uint64_t expected);

 private:
  std::FILE* file;
  const StreamOps& ops;
  char* buffer;
  SourceForm form = SourceForm::kBytes;
  bool form_known = false;
  bool at_end = false;
  std::uint64_t file_position = 0;
  std::uint64_t furthest = 0;
  ChunkHashes* record = nullptr;
  const ChunkHashes* expect = nullptr;
  char* keep = nullptr;
  std::size_t chunk = 0;        // read since the start
  std::size_t chunk_bytes = 0;  // in the last one
};

// The key of the chunk hashes, 128 bits.
struct HashKey {
  std::uint64_t first = 0, second = 0;
};

// The key of this run: drawn at random (DrawRandomBytes) at its first use,
// so that no other program can make a change that keeps a chunk's hash
// without the key, which never leaves the process.
const HashKey& RunHashKey();

// SipHash-2-4 of the bytes added, under a key: a keyed 64-bit hash that an
// edit keeps only by chance (1 in 2^64) where the key is not known. Bytes
// may come in pieces of any size; the hash is that of them all in a row.
class ChunkHash {
 public:
  explicit ChunkHash(const HashKey& key);
  void Add(const char* bytes, std::size_t size);
  std::uint64_t Finish() const;

 private:
  void Compress(std::uint64_t word);

  std::uint64_t v0, v1, v2, v3;
  std::uint64_t total = 0;  // bytes added
  std::uint64_t tail = 0;   // the last total % 8 of them, the first lowest
};

inline std::uint64_t HashOfChunk(const HashKey& key, const char* bytes,
                                 std::size_t size) {
  ChunkHash hash(key);
  hash.Add(bytes, size);
  return hash.Finish();
}

#endif  // UNNEST_TOOL_FILE_TEXT_H_
