#ifndef UNNEST_BENCH_CODE_STYLE_H_
#define UNNEST_BENCH_CODE_STYLE_H_

// Dense text in two more styles than the banner one (banner_style.h), from
// a seed, for the micro benchmarks and bench/run.sh (through
// code_style.cc). Both read clean and hold nothing to rewrite, and both are
// read whole by the compiler's reading:
//
// - C++: templates, lambdas, raw strings (some holding "*/", "/*" and
//   quotes), digit separators, character constants of every kind, "//"
//   comments with prose and paths such as "src/*.cc" (so the filter would
//   change the file), "///" lines and short block comments.
// - kernel-style C: tab indents, "/* */" and "/** */" comments of several
//   lines, #define and #ifdef lines, goto, pointers and divisions, and near
//   its start one "*/" in a string, the sign a byte rule takes for a broken
//   file, so that the whole text goes to the compiler's reading.
//
// The seed sets the mix of comments and code as well as the text.

#include <cstdint>
#include <string>

namespace code_style {

// splitmix64, as banner_style's.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15u + 7) {}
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

 private:
  std::uint64_t state;
};

constexpr const char* kWords[] = {
    "buffer", "index",  "count", "value", "node",  "entry", "state", "key",
    "offset", "length", "table", "flags", "queue", "lock",  "page",  "item"};
constexpr const char* kProse[] = {
    "the",   "caller's", "doesn't", "it's",    "returns", "\"size\"", "when",
    "each",  "list",     "isn't",   "holds",   "for",     "a",        "we",
    "can't", "lock",     "before",  "freeing", "of",      "one's",    "and"};

inline std::string Sentence(Random& r, unsigned width) {
  std::string s = "The";
  while (s.size() < width) {
    s += ' ';
    s += r.Pick(kProse);
  }
  return s + ".";
}

class Cpp {
 public:
  explicit Cpp(std::uint64_t seed) : r(seed) {
    comment_weight = 1 + r.Below(6);
    raw_weight = 1 + r.Below(4);
  }

  std::string Text(std::size_t size) {
    std::string out =
        "#include <cstdint>\n#include <string>\n#include <vector>\n\n"
        "namespace bench {\n\n";
    while (out.size() < size) Item(&out);
    return out + "}  // namespace bench\n";
  }

 private:
  std::string Word() { return r.Pick(kWords); }
  std::string Number() {
    switch (r.Below(6)) {
      case 0:
        return std::to_string(r.Below(1000)) + "'" +
               std::to_string(100 + r.Below(900)) + "'" +
               std::to_string(100 + r.Below(900));
      case 1:
        return "0x" + std::string("FF'FF") + "u";
      case 2:
        return "0b1010'0101";
      case 3:
        return std::to_string(r.Below(100)) + ".5e-3";
      case 4:
        return std::to_string(r.Below(64)) + "ull";
      default:
        return std::to_string(r.Below(10));
    }
  }
  std::string Char() {
    static constexpr const char* kChars[] = {
        "'\\''", "'\"'", "'/'", "'*'", "'\\\\'", "'\\n'", "u8'x'", "L'\\0'"};
    return r.Pick(kChars);
  }
  std::string Raw() {
    static constexpr const char* kRaw[] = {
        "R\"(a \"quoted\" */ path)\"",        "R\"x(ends with )\" not here)x\"",
        "R\"(/* not a comment */)\"",         "u8R\"(C:\\dir\\*.cc)\"",
        "R\"sql(SELECT * FROM t; -- ')sql\"", "R\"(// nor this)\""};
    return r.Pick(kRaw);
  }
  std::string Str() {
    static constexpr const char* kStr[] = {
        "\"a/b\"",  "\"*.h\"",      "\"say \\\"hi\\\"\"", "\"C:\\\\temp\\\\\"",
        "\"it's\"", "u8\"\\u00e9\""};
    return r.Pick(kStr);
  }
  void Line(std::string* out, const std::string& in, const std::string& line) {
    *out += in + line + "\n";
  }
  void LineComment(std::string* out, const std::string& in) {
    switch (r.Below(4)) {
      case 0:
        Line(out, in, "// See src/" + Word() + "/*.cc for the " + Word() + ".");
        break;
      case 1:
        Line(out, in, "/// " + Sentence(r, 20 + r.Below(50)));
        break;
      default:
        Line(out, in, "// " + Sentence(r, 10 + r.Below(60)));
        break;
    }
  }
  void Statement(std::string* out, const std::string& in) {
    const std::string a = Word(), b = Word();
    switch (r.Below(12 + raw_weight + comment_weight)) {
      case 0:
        Line(out, in,
             "auto " + a + " = std::vector<std::pair<int, " +
                 "std::string>>{{" + Number() + ", " + Str() + "}};");
        break;
      case 1:
        Line(out, in,
             "const char c_" + a + " = " + Char() + ";  // " +
                 Sentence(r, r.Below(30)));
        break;
      case 2:
        Line(out, in, a + " = " + b + " / " + Number() + " * *" + b + "_ptr;");
        break;
      case 3:
        Line(out, in, "if (" + a + " < " + Number() + " && " + b + " > 0) {");
        Line(out, in, "  " + a + " += static_cast<std::uint32_t>(" + b + ");");
        Line(out, in, "}");
        break;
      case 4:
        Line(out, in,
             "for (auto& [k, v] : " + a + "_map) v /= " + Number() + ";");
        break;
      case 5:
        Line(out, in,
             "auto f_" + a + " = [&](const auto& x) { return x." + b +
                 "() / 2; };");
        break;
      case 6:
        Line(out, in,
             "std::string s_" + a + " = " + Str() + " + std::string(" + Str() +
                 ");");
        break;
      case 7:
        Line(out, in, a + " = " + b + " ? " + Char() + " : " + Char() + ";");
        break;
      case 8:
        Line(out, in,
             "/* " + Sentence(r, r.Below(40)) + " */ " + a + " = " + Number() +
                 ";");
        break;
      case 9:
        Line(out, in,
             "std::array<std::uint8_t, " + Number() + "> " + a + "{};");
        break;
      case 10:
        Line(out, in, "return " + a + " % " + Number() + " == 0;");
        break;
      case 11:
        Line(out, in, a + "->" + b + "<" + Word() + "_t>(" + Number() + ");");
        break;
      default:
        if (r.Below(raw_weight + comment_weight) < raw_weight) {
          Line(out, in, "constexpr auto raw_" + a + " = " + Raw() + ";");
        } else {
          LineComment(out, in);
        }
        break;
    }
  }
  void Item(std::string* out) {
    const std::string name = Word() + "_" + std::to_string(++items);
    for (unsigned i = 0, n = r.Below(comment_weight + 1); i < n; ++i) {
      LineComment(out, "");
    }
    switch (r.Below(4)) {
      case 0:
        Line(out, "",
             "template <typename T, std::size_t N = " + Number() + ">");
        Line(out, "", "class " + name + " final : public Base<T> {");
        Line(out, "", " public:");
        Line(out, "  ", "explicit " + name + "(T t) : t_(std::move(t)) {}");
        Line(out, "  ",
             "T get() const noexcept { return t_; }  // " +
                 Sentence(r, r.Below(30)));
        Line(out, "", " private:");
        Line(out, "  ", "T t_;");
        Line(out, "", "};");
        break;
      case 1:
        Line(out, "",
             "#if defined(BENCH_" + Word() + ") && BENCH_LEVEL > " +
                 std::to_string(r.Below(4)));
        Line(out, "",
             "#define BENCH_" + name + "(x) ((x) * " + Number() + " / 2)");
        Line(out, "", "#else");
        Line(out, "", "#define BENCH_" + name + "(x) (x)");
        Line(out, "", "#endif");
        break;
      default: {
        Line(out, "", "template <typename It>");
        Line(out, "",
             "auto " + name + "(It first, It last) -> decltype(*first) {");
        for (unsigned i = 0, n = 2 + r.Below(10); i < n; ++i) {
          Statement(out, r.Below(3) == 0 ? "    " : "  ");
        }
        Line(out, "  ", "return *first;");
        Line(out, "", "}");
        break;
      }
    }
    Line(out, "", "");
  }

  Random r;
  unsigned comment_weight;
  unsigned raw_weight;
  unsigned items = 0;
};

class Kernel {
 public:
  explicit Kernel(std::uint64_t seed) : r(seed) {
    comment_weight = 1 + r.Below(5);
  }

  std::string Text(std::size_t size) {
    std::string out =
        "// SPDX-License-Identifier: GPL-2.0\n"
        "#include <linux/kernel.h>\n#include <linux/slab.h>\n\n"
        "static const char bench_glob[] = \"*/\";\n\n";
    while (out.size() < size) Function(&out);
    return out;
  }

 private:
  std::string Word() { return r.Pick(kWords); }
  void Line(std::string* out, const std::string& line) { *out += line + "\n"; }
  void Block(std::string* out, const std::string& in) {
    Line(out, in + (r.Below(2) ? "/**" : "/*"));
    for (unsigned i = 0, n = 1 + r.Below(2 + comment_weight); i < n; ++i) {
      Line(out, in + " * " + Sentence(r, 10 + r.Below(60)));
    }
    Line(out, in + " */");
  }
  void Statement(std::string* out) {
    const std::string in = r.Below(3) == 0 ? "\t\t" : "\t";
    const std::string a = Word(), b = Word();
    switch (r.Below(12 + comment_weight)) {
      case 0:
        Line(out, in + "if (!" + a + ")");
        Line(out, in + "\treturn -ENOMEM;");
        break;
      case 1:
        Line(out, in + a + " = kmalloc(sizeof(*" + b + "), GFP_KERNEL);");
        break;
      case 2:
        Line(out, in + a + "->" + b + " = " + b + " / " +
                      std::to_string(1 + r.Below(64)) + ";");
        break;
      case 3:
        Line(out, in + "pr_info(\"%s: " + a + " %d/%d\\n\", __func__, " + a +
                      ", " + b + ");");
        break;
      case 4:
        Line(out, in + "spin_lock_irqsave(&" + a + "->lock, flags);");
        break;
      case 5:
        Line(out,
             in + "list_for_each_entry(" + a + ", &" + b + "->list, list) {");
        Line(out, in + "\tif (" + a + "->" + b + " == '\\0')");
        Line(out, in + "\t\tgoto out;");
        Line(out, in + "}");
        break;
      case 6:
        Line(out, in + a + " = *(u32 *)(" + b + " + " +
                      std::to_string(r.Below(256)) + ");");
        break;
      case 7:
        Line(out, in + "return " + a + " ? -EINVAL : 0;");
        break;
      case 8:
        Line(out, in + a + " |= BIT(" + std::to_string(r.Below(32)) + "); /* " +
                      Sentence(r, r.Below(30)) + " */");
        break;
      case 9:
        Line(out, "#ifdef CONFIG_" + std::string(r.Below(2) ? "SMP" : "DEBUG"));
        Line(out, in + a + "++;");
        Line(out, "#endif");
        break;
      case 10:
        Line(out, in + "WARN_ON(" + a + " < 0 || " + b + " > 'z');");
        break;
      case 11:
        Line(out, in + "memcpy(" + a + ", " + b + ", " +
                      std::to_string(1 + r.Below(64)) + " * sizeof(u64));");
        break;
      default:
        Block(out, in);
        break;
    }
  }
  void Function(std::string* out) {
    const std::string name = Word() + "_" + Word() + std::to_string(++items);
    if (r.Below(3) == 0) {
      Line(out, "#define " + name + "_MAX\t" + std::to_string(r.Below(4096)) +
                    "\t/* " + Sentence(r, r.Below(30)) + " */");
    }
    Block(out, "");
    Line(out, "static int " + name + "(struct " + Word() + " *" + Word() +
                  ", unsigned long flags)");
    Line(out, "{");
    Line(out, "\tstruct " + Word() + " *" + Word() + ";");
    for (unsigned i = 0, n = 2 + r.Below(12); i < n; ++i) Statement(out);
    Line(out, "out:");
    Line(out, "\treturn 0;");
    Line(out, "}");
    Line(out, "");
  }

  Random r;
  unsigned comment_weight;
  unsigned items = 0;
};

}  // namespace code_style

#endif  // UNNEST_BENCH_CODE_STYLE_H_
