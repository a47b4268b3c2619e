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
