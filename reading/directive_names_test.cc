#include "reading/directive_names.h"

#include <gtest/gtest.h>

#include <cctype>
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

}  // namespace
