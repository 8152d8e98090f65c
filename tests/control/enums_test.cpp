// The enumerations: members, display texts and values outside them.
#include <gtest/gtest.h>

#include "larkspur/enums.h"

namespace larkspur {
namespace {

// Checks the enumeration tables in both directions, from value to display text and back, then the
// size of each table and lookups that must fail.
TEST(Enumerations, DisplayTextsAndValues) {
  struct Row {
    const EnumInfo* info;
    int32_t value;
    const char* text;
  } rows[] = {
      {&ecAppearance, 0, "3d"},
      {&ecAppearance, 2, "XP Standard"},
      {&ecAppearance, 9, "Office 2003 Right Border"},
      {&ecEvents, 6, "On Focus or Mouse Over or click"},
      {&ecFadeEvents, 0, "By Methods Fade"},
      {&ecFadeEvents, 5, "On Focus or Mouse Over or click Fade"},
      {&ecDropMode, 1, "Only Caption"},
      {&ecCaptionPos, 4, "Above Picture"},
      {&ecAlignment, 4, "Middle Center"},
      {&ecCaptioneffect, 3, "Engraved"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.info->NameOf(row.value), row.text) << row.info->name;
    EXPECT_EQ(row.info->ValueOf(row.text), row.value) << row.text;
  }
  // One entry per enumeration, in the order of kAllEnums, because the loop indexes both with i.
  // Values start at 0, so the size is also the first value outside: with 10 members, 9 has a name
  // and 10 has none.
  const size_t sizes[] = {10, 7, 6, 3, 5, 9, 4};
  for (size_t i = 0; i < kAllEnums.size(); ++i) {
    EXPECT_EQ(kAllEnums[i]->members.size(), sizes[i]) << kAllEnums[i]->name;
    // Values outside an enumeration have no name, and texts match exactly.
    EXPECT_FALSE(kAllEnums[i]->NameOf(-1));
    EXPECT_FALSE(kAllEnums[i]->NameOf(int32_t(sizes[i])));
  }
  // The stored text is "XP Standard", so a lookup that ignored case would find value 2.
  EXPECT_FALSE(ecAppearance.ValueOf("xp standard"));
}

}  // namespace
}  // namespace larkspur
