#include "reading/directive_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Named {
  const char* name;
  DirectiveName kind;
};

// Every name GCC gives a meaning that the readings follow.
const Named kNames[] = {
    {"if", DirectiveName::kIf},
    {"ifdef", DirectiveName::kIfdef},
    {"ifndef", DirectiveName::kIfdef},
    {"elif", DirectiveName::kElif},
    {"elifdef", DirectiveName::kElifdef},
    {"elifndef", DirectiveName::kElifdef},
    {"else", DirectiveName::kElse},
    {"endif", DirectiveName::kEndif},
    {"include", DirectiveName::kInclude},
    {"include_next", DirectiveName::kInclude},
    {"import", DirectiveName::kInclude},
    {"define", DirectiveName::kTokens},
    {"undef", DirectiveName::kTokens},
    {"pragma", DirectiveName::kTokens},
    {"error", DirectiveName::kTokens},
    {"warning", DirectiveName::kTokens},
    {"ident", DirectiveName::kTokens},
    {"sccs", DirectiveName::kTokens},
    {"assert", DirectiveName::kTokens},
    {"unassert", DirectiveName::kTokens},
};

DirectiveName KindOf(const std::string& name) {
  for (const Named& n : kNames) {
    if (name == n.name) return n.kind;
  }
  return DirectiveName::kOther;
}

// The name alone in a buffer of its size, so that a read past it shows
// under the address sanitizer.
DirectiveName Told(const std::string& name) {
  const std::vector<char> bytes(name.begin(), name.end());
  return DirectiveNameOf(bytes.data(), bytes.size());
}

TEST(DirectiveNamesTest, TellsEveryNameAndNoNameOneByteFromIt) {
  for (const Named& n : kNames) {
    const std::string name = n.name;
    EXPECT_EQ(Told(name), n.kind) << name;
    // A byte changed at each place: no directive holds a capital.
    for (std::size_t i = 0; i < name.size(); ++i) {
      std::string changed = name;
      changed[i] = static_cast<char>(std::toupper(changed[i]));
      if (changed[i] == '_') changed[i] = 'x';
      EXPECT_EQ(Told(changed), DirectiveName::kOther) << changed;
    }
    // One byte more, or one fewer, at either end.
    for (const std::string& near :
         {name + "x", "x" + name, name.substr(1),
          name.substr(0, name.size() - 1), name + name}) {
      EXPECT_EQ(Told(near), KindOf(near)) << near;
    }
  }
}

// The bytes past the name's size are no part of it.
TEST(DirectiveNamesTest, ReadsOnlyTheNamesBytes) {
  struct {
    const char* bytes;
    std::size_t size;
    DirectiveName kind;
  } cases[] = {
      {"ifdef", 2, DirectiveName::kIf},
      {"elifdef", 4, DirectiveName::kElif},
      {"includex", 7, DirectiveName::kInclude},
      {"include_next", 7, DirectiveName::kInclude},
      {"endiff", 5, DirectiveName::kEndif},
      {"define_", 6, DirectiveName::kTokens},
      {"include_nextt", 12, DirectiveName::kInclude},
      {"if", 0, DirectiveName::kOther},
      {"if", 1, DirectiveName::kOther},
      {"unassert", 3, DirectiveName::kOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectiveNameOf(c.bytes, c.size), c.kind)
        << c.bytes << " size " << c.size;
  }
}

// A name spelled a character at a time, as a reading meets it; '$' stands
// for a character that continues an identifier but spells none of ours.
DirectiveSpelling Spell(const std::string& name) {
  DirectiveSpelling spelling;
  for (char c : name) spelling.Add(c == '$' ? 0 : c);
  return spelling;
}

TEST(DirectiveNamesTest, SpellsTheNamesGccKnows) {
  struct {
    std::string name;
    DirectiveName read;
  } cases[] = {
      {"define", DirectiveName::kTokens},
      {"defined", DirectiveName::kOther},
      {"Define", DirectiveName::kOther},
      {"def", DirectiveName::kOther},
      {"", DirectiveName::kOther},
      {"undef", DirectiveName::kTokens},
      {"pragma", DirectiveName::kTokens},
      {"sccs", DirectiveName::kTokens},
      {"unassert", DirectiveName::kTokens},
      {"include", DirectiveName::kInclude},
      {"include_next", DirectiveName::kInclude},
      {"include_nextx", DirectiveName::kOther},  // longer than any name
      {"include_next$", DirectiveName::kOther},
      {"import", DirectiveName::kInclude},
      {"if", DirectiveName::kIf},
      {"if0", DirectiveName::kOther},
      {"i$f", DirectiveName::kOther},
      {"ifdef", DirectiveName::kIfdef},
      {"ifndef", DirectiveName::kIfdef},
      {"elif", DirectiveName::kElif},
      {"elifdef", DirectiveName::kElifdef},
      {"elifndef", DirectiveName::kElifdef},
      {"else", DirectiveName::kElse},
      {"endif", DirectiveName::kEndif},
      {"line", DirectiveName::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DirectiveSpelling spelling = Spell(c.name);
    EXPECT_EQ(spelling.Name(), c.read);
    EXPECT_EQ(spelling.Begun(), !c.name.empty());
    // Taken whole, as the walk over blocks takes a name, it is the same.
    if (c.name.size() <= static_cast<std::size_t>(kLongestDirectiveName) &&
        c.name.find('$') == std::string::npos) {
      DirectiveSpelling whole;
      whole.Take(reinterpret_cast<const unsigned char*>(c.name.data()),
                 c.name.size());
      EXPECT_TRUE(whole == spelling);
    }
  }
  EXPECT_FALSE(Spell("if") == Spell("ifdef"));
  EXPECT_TRUE(Spell("include_nextx") == Spell("include_next$"));
}

// The lines where a "*/" is two tokens, and those where a cut-off quote is
// only warned of: not an include's, whose quote may be its header name.
TEST(DirectiveNamesTest, TellsWhatEachLineAsks) {
  struct {
    std::string name;
    bool star_slash_is_tokens;
    bool cut_off_quote_warns;
  } cases[] = {
      {"define", true, true}, {"ifdef", true, true},  {"elifndef", true, true},
      {"else", true, true},   {"endif", true, true},  {"include", true, false},
      {"if", false, false},   {"elif", false, false}, {"line", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DirectiveName name = Spell(c.name).Name();
    EXPECT_EQ(StarSlashIsTokensOn(name), c.star_slash_is_tokens);
    EXPECT_EQ(CutOffQuoteWarnsOn(name), c.cut_off_quote_warns);
  }
}

}  // namespace
