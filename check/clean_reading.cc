/*
 * Passes each chunk to the readings, whose events land in their own marks. Finish() adds what the
 * end of the text shows, such as a comment left open, then returns the chosen reading's marks.
 */
#include "check/clean_reading.h"

void CleanReading::Feed(const char* begin, const char* end) {
  readings.See(begin, end);
  readings.ForEach([&](Reading& reading) {
    EventCalls calls = reading.Calls();
    reading.reader.Read(begin, end, offset, calls);
  });
  offset += static_cast<std::uint64_t>(end - begin);
}

BrokenMarks CleanReading::Finish() {
  readings.ForEach([](Reading& reading) {
    if (reading.reader.InLiteral() && !reading.reader.OpenLiteralWarnsOnly()) {
      reading.marks.literal_cut_off = true;
    }
    EventCalls calls = reading.Calls();
    reading.reader.EndText(calls);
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

EventCalls CleanReading::Reading::Calls() {
  EventCalls calls;
  // The context is this reading's own address, so the calls are built anew for each use: kept in a
  // copied reading, they would still mark the first one.
  calls.context = this;
  calls.star_slash_in_code = [](void* reading, std::uint64_t slash) {
    static_cast<Reading*>(reading)->StarSlashInCode(slash);
  };
  calls.literal_cut_off = [](void* reading, std::uint64_t where) {
    static_cast<Reading*>(reading)->LiteralCutOff(where);
  };
  return calls;
}
