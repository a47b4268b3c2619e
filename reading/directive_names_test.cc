#include "reading/directive_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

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
