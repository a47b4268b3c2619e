#include "reading/compiler_comment_reader.h"

#include <initializer_list>

constexpr CompilerCommentReader::StopTables
CompilerCommentReader::MakeStopTables() {
  StopTables tables{};
  constexpr char kCodeStopBytes[] = "/\"'\\";
  for (int encoding = 0; encoding < 2; ++encoding) {
    auto& sets = tables.stops[encoding];
    for (char c : kCodeStopBytes) {
      if (c != '\0') sets[kCodeStops][static_cast<unsigned char>(c)] = 1;
    }
    for (unsigned char b : {'\n', '\r', '\\'}) {
      sets[kLineStops][b] = sets[kStringStops][b] = sets[kCharStops][b] = 1;
    }
    sets[kStringStops][static_cast<unsigned char>('"')] = 1;
    sets[kCharStops][static_cast<unsigned char>('\'')] = 1;
    if (encoding == static_cast<int>(SourceEncoding::kShiftJis)) {
      // A lead byte may take a backslash or a quote as its trail byte.
      for (int b = 0x80; b < 0x100; ++b) {
        if (!IsLead(static_cast<unsigned char>(b))) continue;
        for (auto& set : sets) set[b] = 1;
      }
    }
  }
  return tables;
}

const CompilerCommentReader::StopTables CompilerCommentReader::kStopTables =
    MakeStopTables();

bool CompilerCommentReader::ReadsOnAlike(
    const CompilerCommentReader& other) const {
  if (encoding != other.encoding || rule != other.rule ||
      lexer != other.lexer || word != other.word ||
      raw_prefix != other.raw_prefix || after_star != other.after_star ||
      trail_may_follow != other.trail_may_follow ||
      backslash_held != other.backslash_held ||
      after_spliced_cr != other.after_spliced_cr) {
    return false;
  }
  switch (lexer) {
    case kSlash:
      return slash_after_star == other.slash_after_star &&
             comment_start == other.comment_start;
    case kBlock:
    case kBlockStar:
      return comment_start == other.comment_start && depth == other.depth &&
             open_partial == other.open_partial &&
             close_partial == other.close_partial &&
             (!open_partial || partial_open == other.partial_open);
    case kLine:
      return comment_start == other.comment_start;
    case kRawDelimiter:
    case kRawBody:
      return raw_delimiter_size == other.raw_delimiter_size &&
             (lexer == kRawDelimiter || raw_match == other.raw_match) &&
             std::memcmp(raw_delimiter, other.raw_delimiter,
                         static_cast<std::size_t>(raw_delimiter_size)) == 0;
    default:
      return true;
  }
}
