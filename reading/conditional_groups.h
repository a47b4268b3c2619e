#ifndef UNNEST_READING_CONDITIONAL_GROUPS_H_
#define UNNEST_READING_CONDITIONAL_GROUPS_H_

#include <cstdint>

// The conditional groups of a C text as GCC follows them, nesting counted:
// which group it skips for certain. An "#if 0" group, and an "#elif 0" one,
// up to the next #elif, #elifdef, #elifndef or #else of its level; and
// every group after one compiled for certain (the first group of an
// "#if 1", an "#elif 1" group), up to the #endif. Any other condition
// (#ifdef, "#if DEBUG") may go either way, and its groups are taken as
// compiled. Plain value, no allocation.
class ConditionalGroups {
 public:
  // What the condition of an #if or #elif line is known to be.
  enum Condition : std::uint8_t { kUnknown, kZero, kOne };

  // At the end of an #if line, or at the name of an #ifdef or #ifndef.
  void Open(Condition condition) {
    const std::uint64_t level = depth++;
    if (level < kTrackedLevels) certain &= ~(std::uint64_t{1} << level);
    if (Skipping()) return;
    if (condition == kZero) {
      skip_level = level + 1;
      skip_to_endif = false;
    } else if (condition == kOne) {
      MarkCertain(level);
    }
  }
  // At the name of an #elif, #elifdef, #elifndef or #else: the group it
  // begins.
  void Next() {
    if (depth == 0) {
      unmatched = true;
      return;
    }
    const std::uint64_t level = depth - 1;
    if (Skipping()) {
      if (skip_level == level + 1 && !skip_to_endif) skip_level = 0;
      return;
    }
    if (level >= kTrackedLevels) {
      lost = true;  // an "#if 1" there would skip this group
      return;
    }
    if (((certain >> level) & 1) != 0) {
      certain &= ~(std::uint64_t{1} << level);
      skip_level = level + 1;
      skip_to_endif = true;
    }
  }
  // At the end of an #elif line that Next() left compiled: what its
  // condition makes of the group it begins.
  void Elif(Condition condition) {
    if (depth == 0 || Skipping()) return;
    if (condition == kZero) {
      skip_level = depth;  // 1 + the level of the group the #elif begins
      skip_to_endif = false;
    } else if (condition == kOne) {
      MarkCertain(depth - 1);
    }
  }
  // At the name of an #endif.
  void Close() {
    if (depth == 0) {
      unmatched = true;
      return;
    }
    const std::uint64_t level = --depth;
    if (skip_level == level + 1) skip_level = 0;
    if (level < kTrackedLevels) certain &= ~(std::uint64_t{1} << level);
  }

  bool Skipping() const { return skip_level != 0; }
  // Every #elif, #else and #endif so far had its #if, none is open, and
  // each group was followed: GCC rejects a text whose conditionals do not
  // balance, and a group after one compiled for certain more than
  // kTrackedLevels deep cannot be told.
  bool Balance() const { return !unmatched && !lost && depth == 0; }
  // Whether the same directives from here on skip the same groups.
  bool Alike(const ConditionalGroups& other) const {
    return depth == other.depth && certain == other.certain &&
           skip_level == other.skip_level &&
           (!Skipping() || skip_to_endif == other.skip_to_endif);
  }

  // How deep a group compiled for certain is known to skip the groups
  // after it. An "#if 0" skips at any depth.
  static constexpr std::uint64_t kTrackedLevels = 64;

 private:
  void MarkCertain(std::uint64_t level) {
    if (level < kTrackedLevels) certain |= std::uint64_t{1} << level;
  }

  std::uint64_t depth = 0;
  // Bit k: the group now read at level k is compiled for certain, and the
  // groups after it are skipped.
  std::uint64_t certain = 0;
  // 0, or 1 + the level whose group is skipped, to its next #elif or #else
  // unless skip_to_endif.
  std::uint64_t skip_level = 0;
  bool skip_to_endif = false;
  bool unmatched = false;  // an #elif, #else or #endif had no #if
  bool lost = false;       // see Balance()
};

#endif  // UNNEST_READING_CONDITIONAL_GROUPS_H_
