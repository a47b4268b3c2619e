#include "reading/conditional_groups.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Directives as words: "0", "1", "x" open an #if of that condition ("x":
// #ifdef or any other); "else"; "elif0", "elif1", "elifx"; "endif". Each
// tells, in turn, whether the group it leaves is skipped ('s') or not
// ('.').
std::string Follow(const std::string& directives, ConditionalGroups* groups) {
  std::istringstream words(directives);
  std::string word, skipped;
  auto condition = [](char c) {
    return c == '0'   ? ConditionalGroups::kZero
           : c == '1' ? ConditionalGroups::kOne
                      : ConditionalGroups::kUnknown;
  };
  while (words >> word) {
    if (word == "endif") {
      groups->Close();
    } else if (word == "else") {
      groups->Next();
    } else if (word.rfind("elif", 0) == 0) {
      groups->Next();
      if (!groups->Skipping()) groups->Elif(condition(word.back()));
    } else {
      groups->Open(condition(word[0]));
    }
    skipped += groups->Skipping() ? 's' : '.';
  }
  return skipped;
}

std::string Repeat(const std::string& word, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += word + " ";
  return out;
}

// The groups GCC skips for certain: checked against what g++ -E keeps of
// each (ProcessFileGccTest holds such files whole).
TEST(ConditionalGroupsTest, SkipsWhatGccSkipsForCertain) {
  struct {
    const char* name;
    std::string directives;
    std::string skipped;
    bool balance;
  } cases[] = {
      {"an #if 0 group", "0 else endif", "s..", true},
      {"an #if 1 group", "1 elif1 else endif", ".ss.", true},
      {"an #elif 0 group", "x elif0 elifx else endif", ".s...", true},
      {"the groups after an #elif 1", "x elif1 elifx else endif", "..ss.",
       true},
      {"an #elif 1 after an #if 0", "0 elif1 else endif", "s.s.", true},
      {"an #elif 0 after an #elif 1", "x elif1 elif0 else endif", "..ss.",
       true},
      {"groups inside a skipped one", "1 else 0 else endif 1 endif endif",
       ".ssssss.", true},
      {"an #if 1 inside a compiled #else", "0 else 1 else endif endif",
       "s..s..", true},
      {"an #else with no #if", "else", ".", false},
      {"an #endif with no #if", "endif 0", ".s", false},  // 0 stays open too
      {"an #if left open", "x", ".", false},
      {"an #if 0 past 64 levels",
       Repeat("1", 65) + "0 else endif " + Repeat("endif", 65),
       std::string(65, '.') + "s.." + std::string(65, '.'), true},
      // Where an #if 1 there would skip it, an #elif or #else past 64
      // levels cannot be told: the reading takes the conditionals as out of
      // balance. An #elif 0 there still skips its group.
      {"an #elif 0 past 64 levels",
       Repeat("x", 70) + "elif0 else endif " + Repeat("endif", 69),
       std::string(70, '.') + "s.." + std::string(69, '.'), false},
      {"an #else past 64 levels",
       Repeat("1", 65) + "else endif " + Repeat("endif", 64),
       std::string(67 + 64, '.'), false},
      {"an #else past 64 levels in a skipped group",
       "0 " + Repeat("1", 65) + "else " + Repeat("endif", 66),
       std::string(67 + 66, 's').replace(67 + 65, 1, "."), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConditionalGroups groups;
    EXPECT_EQ(Follow(c.directives, &groups), c.skipped);
    EXPECT_EQ(groups.Balance(), c.balance);
  }
}

TEST(ConditionalGroupsTest, TellsWhereTheSameDirectivesSkipAlike) {
  struct {
    std::string one, other;
    bool alike;
  } cases[] = {
      {"0 endif", "", true},  {"1", "x", false},  // an #else skips in one only
      {"1 else", "0", false},  // only the #if 0's #else ends its skip
      {"x elif1", "1", true},  // both skip every group after
      {"0 0", "0 1", true},    // inside a skipped group nothing counts
      {"x elif0", "0", true}, {"x", "x x endif", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.one + " | " + c.other);
    ConditionalGroups one, other;
    Follow(c.one, &one);
    Follow(c.other, &other);
    EXPECT_EQ(one.Alike(other), c.alike);
  }
}

}  // namespace
