// The shared character helpers: hexadecimal digits, case-insensitive names, Latin-1 lower case.
#include <gtest/gtest.h>

#include "common/chars.h"

namespace larkspur::chars {
namespace {

using Status = HexValue::Status;

TEST(ParseHex, DigitsOfEitherCaseUpToThirtyTwoBits) {
  struct Row {
    std::string_view digits;
    Status status;
    uint32_t value;
  } rows[] = {
      {"0", Status::Ok, 0},
      {"8000000f", Status::Ok, 0x8000000F},
      {"FFFFFFFF", Status::Ok, 0xFFFFFFFF},
      {"000000000FF", Status::Ok, 0xFF},  // leading zeros do not widen the value
      {"100000000", Status::TooWide, 0},
      {"FFFFFFFFFZ", Status::NotHex, 0},  // a bad digit anywhere makes it no number
      {"", Status::NotHex, 0},
      {"12g", Status::NotHex, 0},
      {"-1", Status::NotHex, 0},
  };
  for (const Row& row : rows) {
    const HexValue hex = ParseHex(row.digits);
    EXPECT_EQ(hex.status, row.status) << row.digits;
    EXPECT_EQ(hex.value, row.value) << row.digits;
  }
}

TEST(HexDigitsOf, TakesBothPrefixesAndTheLongSuffix) {
  EXPECT_EQ(HexDigitsOf("0x8000000F"), "8000000F");
  EXPECT_EQ(HexDigitsOf("0XfF"), "fF");
  EXPECT_EQ(HexDigitsOf("&H8000000F&"), "8000000F");
  EXPECT_EQ(HexDigitsOf("&hff"), "ff");
  EXPECT_EQ(HexDigitsOf("255"), std::nullopt);
  EXPECT_EQ(HexDigitsOf("0x"), std::nullopt);
}

TEST(EqualsIgnoringCase, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(EqualsIgnoringCase("ToggleMode", "togglemode"));
  EXPECT_TRUE(EqualsIgnoringCase("XP STANDARD", "XP Standard"));
  EXPECT_FALSE(EqualsIgnoringCase("True", "Tru"));
  EXPECT_FALSE(EqualsIgnoringCase("\xC4", "\xE4"));  // bytes above ASCII compare as they are
  EXPECT_FALSE(EqualsIgnoringCase("[", "{"));        // 0x5B is not 0x7B
}

TEST(LowerLatin1, MapsAsciiAndLatin1CapitalsButNotTheMultiplicationSign) {
  EXPECT_EQ(LowerLatin1(u'A'), u'a');
  EXPECT_EQ(LowerLatin1(u'z'), u'z');
  EXPECT_EQ(LowerLatin1(u'\u00C0'), u'\u00E0');
  EXPECT_EQ(LowerLatin1(u'\u00DE'), u'\u00FE');
  EXPECT_EQ(LowerLatin1(u'\u00D7'), u'\u00D7');
  EXPECT_EQ(LowerLatin1(u'\u00DF'), u'\u00DF');  // sharp s has no capital here
  EXPECT_EQ(LowerLatin1(u'@'), u'@');
}

}  // namespace
}  // namespace larkspur::chars
