#include "check/clean_reading.h"

void CleanReading::Feed(const char* begin, const char* end) {
  readings.See(begin, end);
  readings.ForEach([&](Reading& reading) {
    reading.reader.Read(begin, end, offset, reading);
  });
  offset += static_cast<std::uint64_t>(end - begin);
}

BrokenMarks CleanReading::Finish() {
  readings.ForEach([](Reading& reading) {
    if (reading.reader.InLiteral() && !reading.reader.OpenLiteralWarnsOnly()) {
      reading.marks.literal_cut_off = true;
    }
    reading.reader.EndText(reading);
    if (reading.reader.HeaderNameCutOff()) reading.marks.literal_cut_off = true;
    if (!reading.reader.ConditionalsBalance()) {
      reading.marks.conditionals_unbalanced = true;
    }
    if (reading.reader.InBlockComment()) {
      reading.marks.comment_open_at_end = true;
      reading.marks.open_comment = reading.reader.CommentStart();
    }
  });
  return readings.Chosen().marks;
}
