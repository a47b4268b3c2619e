#include "tool/console.h"

#include <cstring>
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

// Expands "%d" and "%s" in text, handing each run of bytes to write(bytes,
// size, is_path) in order.
template <typename Write>
void Expand(const char* text, std::uint64_t number, const char* path,
            Write write) {
  // Decimal digits, filled from the end; no C library format is needed.
  char digits[24];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  const std::size_t digit_count =
      static_cast<std::size_t>(digits + sizeof digits - first);
  const char* run = text;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] != '%' || (p[1] != 'd' && p[1] != 's')) continue;
    write(run, static_cast<std::size_t>(p - run), false);
    if (p[1] == 'd') {
      write(first, digit_count, false);
    } else {
      WriteShownPath(path, write);
    }
    ++p;
    run = p + 1;
  }
  write(run, std::strlen(run), false);
}

}  // namespace

void Console::Print(Message message, std::uint64_t number, const char* path) {
  const MessageText& text = TextOf(message);
  switch (encoding) {
    case ConsoleEncoding::kShiftJis:
      Expand(text.shift_jis, number, path,
             [this](const char* bytes, std::size_t size, bool is_path) {
               if (is_path) {
                 WritePathAsShiftJis(out, bytes, size);
               } else {
                 std::fwrite(bytes, 1, size, out);
               }
             });
      break;
    case ConsoleEncoding::kUtf8:
      Expand(text.utf8, number, path,
             [this](const char* bytes, std::size_t size, bool) {
               std::fwrite(bytes, 1, size, out);
             });
      break;
    case ConsoleEncoding::kUtf16Console: {
      std::string whole;
      Expand(text.utf8, number, path,
             [&whole](const char* bytes, std::size_t size, bool) {
               whole.append(bytes, size);
             });
      WriteUtf16Console(out, whole.data(), whole.size());
      break;
    }
  }
}
