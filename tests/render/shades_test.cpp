// BuildShades: table lengths, sample entries of each mode, clamping and invalid modes.
#include <gtest/gtest.h>

#include "tests/render/scene.h"

namespace larkspur {
namespace {

using testing::Scene;
using testing::Shifted;

// One expected table entry: BuildShades runs with base and mode, then the entry at index must
// equal expected. The order of the fields matters, because the rows are filled by position.
struct ShadeRow {
  int32_t mode;
  COLORREF base;
  size_t index;
  COLORREF expected;
};

// Entries picked across each table, on a base that saturates nowhere, and on bases that clamp
// one channel at a time (channels are clamped separately, never spilling into a neighbour).
TEST(BuildShades, EntriesAddTheOffsetsOfTheirMode) {
  // With 128 in each channel an offset can be read straight off a row: mode 1 entry 25 is (5, 18,
  // 36), so its offsets are -123, -110 and -92, and none of them clamps.
  const COLORREF mid = RGB(128, 128, 128);
  const ShadeRow rows[] = {
      {0, mid, 0, mid},
      {0, mid, 1, RGB(127, 127, 127)},
      {0, mid, 5, RGB(119, 119, 115)},
      {0, mid, 9, RGB(116, 116, 111)},
      {0, mid, 14, RGB(113, 113, 107)},
      {0, mid, 15, RGB(109, 108, 103)},
      {0, mid, 16, RGB(99, 96, 87)},
      {0, mid, 17, RGB(87, 81, 70)},
      {1, mid, 0, mid},
      {1, mid, 1, RGB(167, 157, 134)},
      {1, mid, 13, RGB(149, 145, 131)},
      {1, mid, 16, RGB(129, 130, 124)},
      {1, mid, 17, RGB(122, 125, 122)},
      {1, mid, 24, RGB(75, 90, 106)},
      {1, mid, 25, RGB(5, 18, 36)},
      {2, mid, 0, mid},
      {2, mid, 1, RGB(128, 126, 125)},
      {2, mid, 11, RGB(128, 107, 100)},
      {2, mid, 19, RGB(128, 88, 73)},
      // Clamping, channel by channel.
      {1, RGB(10, 250, 3), 1, RGB(49, 255, 9)},
      {1, RGB(250, 10, 3), 25, RGB(127, 0, 0)},
      {0, RGB(10, 250, 3), 17, RGB(0, 203, 0)},
      {2, RGB(255, 30, 40), 19, RGB(255, 0, 0)},
  };
  for (const ShadeRow& r : rows) {
    // A fresh scene for each row, so a table left by an earlier row cannot satisfy this one.
    Scene s;
    s.probe.BuildShades(r.base, r.mode);
    auto& table = s.probe.ShadeTable();
    // Must come before the indexing below: a short table ends the test here instead of being read
    // past its end.
    ASSERT_LT(r.index, table.size()) << "mode " << r.mode;
    EXPECT_EQ(testing::Hex(table[r.index]), testing::Hex(r.expected))
        << "mode " << r.mode << " base " << testing::Hex(r.base) << " entry " << r.index;
  }
}

TEST(BuildShades, EachModeReplacesTheWholeTableWithItsLength) {
  Scene s;
  EXPECT_TRUE(s.probe.ShadeTable().empty()) << "no table before the first BuildShades";
  s.probe.BuildShades(RGB(1, 2, 3), 1);
  EXPECT_EQ(s.probe.ShadeTable().size(), 26u);
  // Going from 26 entries down to 18 shows that nothing of the longer table is left and that the
  // new one is not appended.
  s.probe.BuildShades(RGB(1, 2, 3), 0);
  EXPECT_EQ(s.probe.ShadeTable().size(), 18u);
  s.probe.BuildShades(RGB(1, 2, 3), 2);
  EXPECT_EQ(s.probe.ShadeTable().size(), 20u);
}

TEST(BuildShades, OtherModesLeaveTheTableAsItWas) {
  Scene s;
  s.probe.BuildShades(RGB(90, 100, 110), 1);
  // A copy, since a reference would follow the table and compare it with itself.
  const std::vector<COLORREF> before = s.probe.ShadeTable();
  for (int32_t mode : {3, -1, 100, INT32_MIN}) {
    // The base differs from the first one, so a rebuild would show already in entry 0, which is
    // the base itself.
    s.probe.BuildShades(RGB(255, 255, 255), mode);
    EXPECT_EQ(s.probe.ShadeTable(), before) << "mode " << mode;
  }
}

TEST(BuildShades, WhiteSaturatesTheBrighteningEntriesOfMode1) {
  Scene s;
  s.probe.BuildShades(RGB(255, 255, 255), 1);
  const auto& t = s.probe.ShadeTable();
  // Up to entry 14 no offset lowers a channel, so white stays white; entry 15 is the first to
  // darken, by 1 in blue.
  for (size_t k = 0; k <= 14; ++k) EXPECT_EQ(t[k], RGB(255, 255, 255)) << "entry " << k;
  EXPECT_EQ(t[15], RGB(255, 255, 254));
  EXPECT_EQ(t[16], RGB(255, 255, 251));
  EXPECT_EQ(t[25], RGB(132, 145, 163));
}

TEST(BuildShades, BlackStaysBlackInMode0) {
  Scene s;
  s.probe.BuildShades(RGB(0, 0, 0), 0);
  // Without the length check an empty table would pass the loop below.
  ASSERT_EQ(s.probe.ShadeTable().size(), 18u);
  for (COLORREF c : s.probe.ShadeTable()) EXPECT_EQ(c, RGB(0, 0, 0));
}

TEST(BuildShades, Mode2KeepsTheRedChannelOfTheBase) {
  for (COLORREF base : {RGB(0, 255, 255), RGB(77, 20, 200), RGB(255, 0, 0)}) {
    Scene s;
    s.probe.BuildShades(base, 2);
    for (COLORREF c : s.probe.ShadeTable()) EXPECT_EQ(GetRValue(c), GetRValue(base));
    // The last entry is number 19, with offsets 0, -40 and -55: (77, 20, 200) gives (77, 0, 145),
    // green clamping at 0.
    EXPECT_EQ(s.probe.ShadeTable().back(), Shifted(base, 0, -40, -55));
  }
}

}  // namespace
}  // namespace larkspur
