#include "tool/console.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Hands a path to write(bytes, size, is_path) with each control character
// (a byte below 0x20, and 0x7F) shown in caret notation: a line end as ^J,
// a tab as ^I, an escape as ^[, 0x7F as ^?. So no name can end a line, or
// move the cursor, and no file's name can forge a line of the run. Caret
// notation, since '\\' is the separator on Windows.
template <typename Write>
void WriteShownPath(const char* path, Write write) {
  const char* run = path;
  const char* p = path;
  for (; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x20 && byte != 0x7F) continue;
    if (p != run) write(run, static_cast<std::size_t>(p - run), true);
    const char caret[2] = {'^', static_cast<char>(byte ^ 0x40)};
    write(caret, sizeof caret, false);
    run = p + 1;
  }
  if (p != run) write(run, static_cast<std::size_t>(p - run), true);
}

// Hands number's decimal digits to write(bytes, size, false); no C library
// format is needed.
template <typename Write>
void WriteNumber(std::uint64_t number, Write& write) {
  char digits[24];
  char* first = digits + sizeof digits;  // filled from the end
  do {
    *--first = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  write(first, static_cast<std::size_t>(digits + sizeof digits - first), false);
}

// Expands "%d", "%s" and "%l" in text, handing each run of bytes to
// write(bytes, size, is_path) in order; join is the text between two spans.
template <typename Write>
void Expand(const char* text, std::uint64_t number, const char* path,
            const LineSpans* lines, const char* join, Write write) {
  const char* run = text;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] != '%' || (p[1] != 'd' && p[1] != 's' && p[1] != 'l')) continue;
    write(run, static_cast<std::size_t>(p - run), false);
    if (p[1] == 'd') {
      WriteNumber(number, write);
    } else if (p[1] == 's') {
      WriteShownPath(path, write);
    } else {
      for (std::size_t i = 0; i < lines->size(); ++i) {
        const LineSpan& span = (*lines)[i];
        if (i != 0) write(join, std::strlen(join), false);
        WriteNumber(span.first, write);
        if (span.last == span.first) continue;
        write("-", 1, false);
        WriteNumber(span.last, write);
      }
    }
    ++p;
    run = p + 1;
  }
  write(run, std::strlen(run), false);
}

}  // namespace

// A line that cannot have its memory (on Windows a path's conversion, or
// the UTF-16 console's whole line) is lost rather than thrown: a line is
// printed while a file is written, with interrupts held, and the file must
// still be closed.
void Console::Print(Message message, std::uint64_t number, const char* path,
                    const LineSpans* lines) {
  try {
    PrintOrThrow(message, number, path, lines);
  } catch (const std::bad_alloc&) {
  }
}

void Console::PrintOrThrow(Message message, std::uint64_t number,
                           const char* path, const LineSpans* lines) {
  const MessageText& text = TextOf(message);
  const MessageText& join = TextOf(Message::kLineJoin);
  switch (encoding) {
    case ConsoleEncoding::kShiftJis:
      Expand(text.shift_jis, number, path, lines, join.shift_jis,
             [this](const char* bytes, std::size_t size, bool is_path) {
               if (is_path) {
                 WritePathAsShiftJis(out, bytes, size);
               } else {
                 std::fwrite(bytes, 1, size, out);
               }
             });
      break;
    case ConsoleEncoding::kUtf8:
      Expand(text.utf8, number, path, lines, join.utf8,
             [this](const char* bytes, std::size_t size, bool) {
               std::fwrite(bytes, 1, size, out);
             });
      break;
    case ConsoleEncoding::kUtf16Console: {
      std::string whole;
      Expand(text.utf8, number, path, lines, join.utf8,
             [&whole](const char* bytes, std::size_t size, bool) {
               whole.append(bytes, size);
             });
      WriteUtf16Console(out, whole.data(), whole.size());
      break;
    }
  }
}
