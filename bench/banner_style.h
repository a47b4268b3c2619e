#ifndef UNNEST_BENCH_BANNER_STYLE_H_
#define UNNEST_BENCH_BANNER_STYLE_H_

// Text in the banner style of vendor SDKs, for the micro benchmarks and for
// bench/run.sh's files (through banner_style.cc): functions, each behind a
// //**** banner and //! doc lines, CR LF line ends. The filter would change
// it (every banner holds "/*"), and it reads clean.
//
// The uniform form repeats one function, its number alone changing. The
// varied form, from a seed, is what SDK sources hold: prose with
// apostrophes and quotes, character constants such as '/', '*', '\'', '"',
// '\\' and '\0', strings holding '*', '/', "\\" and "\"", casts to
// pointers, derefs, divisions, register writes through HWREG, "//" after
// statements, names, numbers and line lengths of every kind. The seed also
// sets the mix of prose and code.
//
// With a mark, the first apostrophe in prose past half the text is 0x92, the
// byte of a Windows code page: the text is ASCII, so either encoding, until
// there, and Shift_JIS after it.

#include <cstdint>
#include <string>

namespace banner_style {

// One function in the uniform style, numbered.
inline std::string UniformFunction(unsigned number, char apostrophe = '\'') {
  const std::string n = std::to_string(number);
  return "//**********************************************************"
         "*******************\r\n"
         "//! \\brief Returns the status of channel " +
         n +
         ".\r\n"
         "//!\r\n"
         "//! \\param base     the peripheral" +
         std::string(1, apostrophe) +
         "s base address\r\n"
         "//! \\param channel  the channel number, 0 to 15\r\n"
         "//! \\return the status register masked to the channel's bit\r\n"
         "//**********************************************************"
         "*******************\r\n"
         "uint32_t ADC_GetStatus" +
         n +
         "(uint32_t base, uint8_t channel)\r\n"
         "{\r\n"
         "    if (channel > 15u) { puts(\"bad channel\"); return 0u; }\r\n"
         "    char sep = ',';  // between fields\r\n"
         "    return (*(volatile uint32_t *)(base + 0x10u)) & (1u << "
         "channel);\r\n"
         "}\r\n"
         "\r\n";
}

// At least `size` bytes of the uniform style, its functions numbered from 1.
inline std::string Uniform(std::size_t size, bool mark = false) {
  std::string out;
  for (unsigned n = 1; out.size() < size; ++n) {
    const bool marked = mark && out.size() > size / 2;
    if (marked) mark = false;
    out += UniformFunction(n, marked ? '\x92' : '\'');
  }
  return out;
}

// The varied style, from a seed.
class Varied {
 public:
  explicit Varied(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15u + 1) {
    // The seed's own mix: how much prose and how much code a function has,
    // and how wide its banners are.
    prose_lines = 1 + Below(8);
    code_lines = 2 + Below(14);
    rule_width = 60 + Below(40);
  }

  // At least `size` bytes, as many whole functions as it takes.
  std::string Text(std::size_t size, bool mark = false) {
    std::string out;
    while (out.size() < size) {
      if (mark && out.size() > size / 2) {
        marked = true;
        mark = false;
      }
      Function(&out);
    }
    return out;
  }

 private:
  // splitmix64. The operands of a '+' may be evaluated in any order, so
  // the text is the seed's alone for one compiler, and may differ with
  // another.
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
  template <std::size_t kN>
  const char* Pick(const char* const (&from)[kN]) {
    return from[Below(kN)];
  }
  std::string Number() {
    switch (Below(5)) {
      case 0:
        return std::to_string(Below(16));
      case 1:
        return std::to_string(Below(100000)) + "u";
      case 2: {
        static const char kHex[] = "0123456789ABCDEF";
        std::string hex = "0x";
        for (unsigned i = 0, n = 1 + Below(8); i < n; ++i)
          hex += kHex[Below(16)];
        return hex;
      }
      case 3:
        return std::to_string(1 + Below(9)) + "." + std::to_string(Below(100)) +
               "e-" + std::to_string(1 + Below(9)) + "f";
      default:
        return std::to_string(1u << Below(31)) + "UL";
    }
  }
  std::string Var() { return Pick(kVars); }
  std::string Pointer() { return Pick(kPointers); }
  std::string Register() {
    return std::string(module) + "_O_" + Pick(kRegisters) +
           std::to_string(Below(4));
  }
  std::string Flag() {
    return std::string(module) + "_" + Pick(kRegisters) + "_" + Pick(kFlags) +
           std::to_string(Below(8));
  }
  // Words of prose, some with an apostrophe or quotes, to about `width`.
  std::string Prose(unsigned width) {
    std::string line = Pick(kOpenings);
    while (line.size() < width) {
      line += ' ';
      switch (Below(12)) {
        case 0:
          line += std::string("the ") + Pick(kNouns) + Apostrophe() + "s";
          break;
        case 1:
          line += std::string(Pick(kNegations)) + Apostrophe() + "t";
          break;
        case 2:
          line += std::string("\"") + Pick(kNouns) + "\"";
          break;
        case 3:
          line += Var();
          break;
        default:
          line += Pick(kNouns);
          break;
      }
    }
    return line + ".";
  }
  char Apostrophe() {
    if (!marked) return '\'';
    marked = false;
    return '\x92';
  }
  void Line(std::string* out, const std::string& line) {
    *out += line;
    *out += "\r\n";
  }
  void Rule(std::string* out) {
    Line(out, "//" + std::string(rule_width, '*'));
  }

  void Function(std::string* out) {
    module = Pick(kModules);
    const std::string name = std::string(module) + Pick(kVerbs) +
                             Pick(kObjects) + std::to_string(++functions);
    Rule(out);
    Line(out, "//");
    Line(out, "//! \\brief " + Prose(20 + Below(40)));
    Line(out, "//!");
    for (unsigned i = 0, n = Below(prose_lines + 1); i < n; ++i) {
      Line(out, "//! " + Prose(10 + Below(66)));
    }
    Line(out, "//!");
    Line(out, "//! \\param ui32Base is the " + std::string(module) + " module" +
                  Apostrophe() + "s base address.");
    Line(out, "//! \\param " + Pointer() + " points to the caller" +
                  Apostrophe() + "s \"buffer\".");
    Line(out, "//!");
    Line(out, "//! \\return " + Prose(10 + Below(50)));
    Line(out, "//");
    Rule(out);
    if (Below(3) == 0) {
      Line(out, "#define " + Flag() + " " + Number() +
                    std::string(1 + Below(8), ' ') + "// " + Prose(Below(30)));
    }
    Line(out, std::string(Pick(kTypes)) + " " + name + "(uint32_t ui32Base, " +
                  Pick(kTypes) + " *" + Pointer() + ")");
    Line(out, "{");
    Line(out, "    uint32_t " + Var() + ", " + Var() + ";");
    for (unsigned i = 0, n = 1 + Below(code_lines); i < n; ++i) Statement(out);
    Line(out, "    return(" + Var() + " & " + Flag() + ");");
    Line(out, "}");
    Line(out, "");
  }

  void Statement(std::string* out) {
    const std::string in = Below(3) == 0 ? "        " : "    ";
    const std::string v = Var(), w = Var(), p = Pointer();
    switch (Below(22)) {
      case 0:
        Line(out,
             in + "HWREG(ui32Base + " + Register() + ") |= " + Flag() + ";");
        break;
      case 1:
        Line(out, in + "HWREG(ui32Base + " + Register() + ") &= ~(" + Flag() +
                      " | " + Flag() + ");");
        break;
      case 2:
        Line(out, in + v + " = HWREG(ui32Base + " + Register() + ");");
        break;
      case 3:
        Line(out, in + "*" + p + "++ = HWREG(ui32Base + " + Register() +
                      ") & " + Number() + ";");
        break;
      case 4:
        Line(out, in + v + " = (" + w + " / " + Number() + ") + (" + w + " % " +
                      Number() + ");");
        break;
      case 5:
        Line(out, in + v + " = " + w + " * " + Number() + " / " + Number() +
                      ";  // " + Prose(Below(40)));
        break;
      case 6:
        Line(out, in + p + " = (" + Pick(kTypes) + " *)pvBuffer;");
        break;
      case 7:
        Line(out, in + v + " += *(volatile " + Pick(kTypes) +
                      " *)(ui32Base + " + Number() + ");");
        break;
      case 8:
        Line(out, in + "if((" + v + " == '/') || (" + v + " == '*'))");
        Line(out, in + "{");
        Line(out, in + "    return(false);");
        Line(out, in + "}");
        break;
      case 9:
        Line(out, in + "if(pcString[" + v + "] == '\\'')");
        Line(out, in + "{");
        Line(out, in + "    pcOut[" + w + "++] = '\\\\';");
        Line(out, in + "}");
        break;
      case 10:
        Line(out, in + "cQuote = " + (Below(2) ? "'\"'" : "'\\''") +
                      ";  // the " + Pick(kNouns) + Apostrophe() + "s quote");
        break;
      case 11:
        Line(out, in + "pcBuf[" + v + "] = '\\0';");
        break;
      case 12:
        Line(out, in + "UARTprintf(\"" + Pick(kNouns) + ": %d/%d * " +
                      Number() + "\\n\", " + v + ", " + w + ");");
        break;
      case 13:
        Line(out, in + "UARTprintf(\"C:\\\\ti\\\\" + Pick(kNouns) +
                      "\\\\lib \\\"" + Pick(kNouns) + "\\\" /*.a\\n\");");
        break;
      case 14:
        Line(out, in + "while(!(HWREG(ui32Base + " + Register() + ") & " +
                      Flag() + "))");
        Line(out, in + "{");
        Line(out, in + "}");
        break;
      case 15:
        Line(out, in + "for(" + v + " = 0; " + v + " < " + Number() + "; " + v +
                      "++)");
        Line(out, in + "{");
        Line(out, in + "    " + p + "[" + v + "] = " + w + " * " + Number() +
                      " / " + Number() + ";");
        Line(out, in + "}");
        break;
      case 16:
        Line(out, in + "ASSERT((ui32Base == " + module +
                      "0_BASE) || "
                      "(ui32Base == " +
                      module + "1_BASE));");
        break;
      case 17:
        Line(out, in + v + " = (" + w + " >> " + std::to_string(Below(32)) +
                      ") & " + Number() + "; // " + Prose(Below(50)));
        break;
      case 18:
        Line(out, in + "fScale = " + Number() + " * (float)" + v + " / " +
                      Number() + ";");
        break;
      case 19:
        Line(out, "");
        Line(out, in + "//");
        Line(out, in + "// " + Prose(10 + Below(60)));
        for (unsigned i = 0, n = Below(3); i < n; ++i) {
          Line(out, in + "// " + Prose(10 + Below(60)));
        }
        Line(out, in + "//");
        break;
      case 20:
        Line(out, in + v + " = (uint32_t)((*" + p + " << 8) | '*') / " +
                      Number() + ";");
        break;
      default:
        Line(out, in + "pcDelimiters = \"" + Pick(kDelimiters) + "\";");
        break;
    }
  }

  static constexpr const char* kModules[] = {
      "ADC",   "UART",      "GPIO", "SSI", "I2C", "Timer", "uDMA",    "EEPROM",
      "Flash", "Hibernate", "PWM",  "QEI", "CAN", "USB",   "Watchdog"};
  static constexpr const char* kVerbs[] = {
      "Get",   "Set",      "Enable",    "Disable", "Config", "Read",
      "Write", "IntClear", "IntStatus", "Busy",    "Put",    "Wait"};
  static constexpr const char* kObjects[] = {
      "Sequence", "Data",    "Pin",    "FIFO",  "Channel", "Clock",
      "Mode",     "Trigger", "Status", "Level", "Buffer",  ""};
  static constexpr const char* kTypes[] = {
      "uint32_t", "uint8_t", "uint16_t", "int32_t", "bool", "void", "char"};
  static constexpr const char* kVars[] = {
      "ui32Value", "ui32Count",    "ui32Status", "i",     "j",       "ui8Byte",
      "ui32Reg",   "ui32Sequence", "ui32Clock",  "cChar", "ui16Sum", "x"};
  static constexpr const char* kPointers[] = {
      "pui32Data", "pui8Buffer", "pcString", "pui16Samples", "pvParams"};
  static constexpr const char* kRegisters[] = {
      "CTL", "IM", "RIS", "MIS", "SSFIFO", "FR", "DR", "LCRH", "CC", "SSMUX"};
  static constexpr const char* kFlags[] = {"EN",   "BUSY", "MASK", "TXFE",
                                           "RXFF", "INV",  "IE",   "START"};
  static constexpr const char* kOpenings[] = {
      "Returns", "This function", "Note that the", "If",
      "The",     "When",          "See",           "Use"};
  static constexpr const char* kNouns[] = {
      "module",    "peripheral", "channel", "sequencer", "register", "caller",
      "interrupt", "FIFO",       "sample",  "clock",     "user",     "device",
      "driver",    "buffer",     "value",   "pin"};
  static constexpr const char* kNegations[] = {"doesn", "isn", "can",
                                               "won",   "don", "wasn"};
  static constexpr const char* kDelimiters[] = {
      "*/", "/", "\\\\", ",;*", "\\\"/\\\"", "*.*", "a/b*c", "\\\\*"};

  std::uint64_t state;
  unsigned prose_lines;
  unsigned code_lines;
  unsigned rule_width;
  unsigned functions = 0;
  const char* module = "ADC";
  bool marked = false;  // the next apostrophe in prose is 0x92
};

}  // namespace banner_style

#endif  // UNNEST_BENCH_BANNER_STYLE_H_
