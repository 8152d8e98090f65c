// The colour helpers and the colour cache.
#include <gtest/gtest.h>

#include "larkspur/button.h"
#include "platform/objects.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur {
namespace {

// Tests the colour arithmetic on its own, then the cached colours that a Button computes from its
// properties. Colours are COLORREF values with red in the low byte, so 0x030201 is red 1, green 2,
// blue 3. The cache tests write properties through the probe, call UpdateColors and then read the
// cached values, so a change of properties needs that call before its checks.
struct Rgb {
  int r, g, b;
};
// The casts keep the low eight bits instead of clamping, so table rows must stay within 0 to 255;
// 256 would turn into 0.
COLORREF ToColor(Rgb c) {
  return RGB(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b));
}

TEST(SplitColor, SplitsRedLowBlueHigh) {
  int32_t r = -1, g = -1, b = -1;
  SplitColor(float(0x030201), r, g, b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(b, 3);
  SplitColor(float(0xFFFFFF), r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 255);
}

// 2.5 tells this rule from rounding half up, which gives 3, and 3.5 tells it from truncation,
// which also gives 3.
TEST(SplitColor, FractionsRoundHalfToEven) {
  int32_t r = 0, g = 0, b = 0;
  SplitColor(2.5f, r, g, b);  // becomes 2
  EXPECT_EQ(r, 2);
  SplitColor(3.5f, r, g, b);  // becomes 4
  EXPECT_EQ(r, 4);
}

// 5e9 is beyond the int32_t range and NaN has no integer value, so neither can be split into
// channels.
TEST(SplitColor, UnconvertibleColourLeavesTheOutputsAsTheCallerHadThem) {
  int32_t r = 7, g = 8, b = 9;
  SplitColor(5e9f, r, g, b);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(g, 8);
  EXPECT_EQ(b, 9);
  SplitColor(std::numeric_limits<float>::quiet_NaN(), r, g, b);
  EXPECT_EQ(r, 7);
}

// Packed without a clamp, 300 would leave 44 in red and carry 1 into green, since 300 is 256 + 44.
TEST(MakeRGB, ClampsEachChannelWithoutSpilling) {
  struct Row {
    int32_t r, g, b;
    COLORREF expected;
  } rows[] = {
      {1, 2, 3, 0x030201},   {300, -5, 128, 0x8000FF}, {256, 0, 0, 0x0000FF},
      {0, 256, 0, 0x00FF00}, {-1, -1, -1, 0x000000},   {1000, 1000, 1000, 0xFFFFFF},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MakeRGB(row.r, row.g, row.b), row.expected) << row.r << "," << row.g << "," << row.b;
}

// For 0x102030, red 0x30 + 1 is 0x31, green 0x20 - 1 is 0x1F and blue stays 0x10, giving 0x101F31.
// The INT16 rows need a sum wider than 16 bits: 255 + 32767 is 33022, which must clamp to 255 and
// not wrap negative.
TEST(OffsetColor, AddsSignedDeltasAndClamps) {
  struct Row {
    COLORREF color;
    int16_t dr, dg, db;
    COLORREF expected;
  } rows[] = {
      {0x00FF00, -300, 300, 0, 0x00FF00},
      {0x000000, 63, 63, 63, 0x3F3F3F},
      {0xFFFFFF, -192, -192, -192, 0x3F3F3F},
      {0x102030, 1, -1, 0, 0x101F31},
      {0x000000, INT16_MAX, INT16_MIN, 0, 0x0000FF},
      {0xFFFFFF, INT16_MIN, INT16_MAX, 0, 0xFFFF00},
  };
  for (const Row& row : rows)
    EXPECT_EQ(OffsetColor(row.color, row.dr, row.dg, row.db), row.expected)
        << std::hex << row.color << " " << std::dec << row.dr << "," << row.dg << "," << row.db;
}

// The member order matters: button is built from host, and probe from button. TearDown drops
// system colours set by a test, which could otherwise carry over into the next one.
class ColorCache : public ::testing::Test {
 protected:
  void TearDown() override { platform::ResetSystemColors(); }
  testing::FakeHost host{40, 20};
  Button button{host};
  ButtonProbe probe{button};
};

// The derivation under AutoColor: back colour -> border, dark, medium, light.
TEST_F(ColorCache, AutoColorDerivesTheBordersFromTheBackColour) {
  // The expected values are the back colour plus 63 for border, minus 192 for dark, minus 64 for
  // medium and plus 31 for light, clamped per channel. Red 200 gives 263, clamped to 255, then 8,
  // 136 and 231.
  struct Row {
    Rgb back, border, dark, medium, light;
  } rows[] = {
      {{200, 100, 50}, {255, 163, 113}, {8, 0, 0}, {136, 36, 0}, {231, 131, 81}},
      {{212, 208, 200}, {255, 255, 255}, {20, 16, 8}, {148, 144, 136}, {243, 239, 231}},
      {{0, 0, 0}, {63, 63, 63}, {0, 0, 0}, {0, 0, 0}, {31, 31, 31}},
      {{255, 255, 255}, {255, 255, 255}, {63, 63, 63}, {191, 191, 191}, {255, 255, 255}},
  };
  probe.AutoColor() = kTrue;
  probe.BorderColor() = 0x123456;  // has no effect while AutoColor is set
  for (const Row& row : rows) {
    probe.BackColor() = ToColor(row.back);
    probe.UpdateColors();
    EXPECT_EQ(probe.RgbBack(), ToColor(row.back));
    EXPECT_EQ(probe.RgbBorder(), ToColor(row.border));
    EXPECT_EQ(probe.RgbBorderDark(), ToColor(row.dark));
    EXPECT_EQ(probe.RgbBorderMedium(), ToColor(row.medium));
    EXPECT_EQ(probe.RgbBorderLight(), ToColor(row.light));
  }
}

TEST_F(ColorCache, AutoColorTestsNonZeroNotTrue) {
  probe.AutoColor() = 1;  // not the canonical true, but non-zero
  probe.BackColor() = 0x000000;
  probe.BorderColor() = 0x123456;
  probe.UpdateColors();
  // Black plus 63 per channel; a comparison with kTrue would have left 0x123456 here.
  EXPECT_EQ(probe.RgbBorder(), 0x3F3F3Fu);
}

TEST_F(ColorCache, SystemBackColourIsLightenedFromTheDesktopColour) {
  platform::SetSystemColor(15, RGB(212, 208, 200));
  probe.AutoColor() = kTrue;
  // The high bit marks a system colour and the low byte is its index, 15, so the border offsets
  // apply to the colour set above.
  probe.BackColor() = 0x8000000F;
  probe.UpdateColors();
  EXPECT_EQ(probe.RgbBack(), RGB(212, 208, 200));
  EXPECT_EQ(probe.RgbBorder(), RGB(255, 255, 255));
  EXPECT_EQ(probe.RgbBorderLight(), RGB(243, 239, 231));
}

// Distinct values expose a cache field filled from the wrong property. AutoColor is off because it
// would replace the four border values with derived ones.
TEST_F(ColorCache, EveryFieldTranslatesItsOwnProperty) {
  probe.BackColor() = 0x000001;
  probe.MaskColor() = 0x000002;
  probe.BackOver() = 0x000003;
  probe.FadeColorStart() = 0x000004;
  probe.FadeColorEnd() = 0x000005;
  probe.ForeHighlight() = 0x000006;
  probe.ForeDisable() = 0x000007;
  probe.BeTransparentColor() = 0x000008;
  probe.BorderColor() = 0x000009;
  probe.BorderColorDark() = 0x00000A;
  probe.BorderColorMedium() = 0x00000B;
  probe.BorderColorLight() = 0x00000C;
  probe.ForeColor() = 0x00000D;  // never cached
  probe.AutoColor() = kFalse;
  probe.UpdateColors();
  EXPECT_EQ(probe.RgbBack(), 1u);
  EXPECT_EQ(probe.RgbMask(), 2u);
  EXPECT_EQ(probe.RgbBackOver(), 3u);
  EXPECT_EQ(probe.RgbFadeStart(), 4u);
  EXPECT_EQ(probe.RgbFadeEnd(), 5u);
  EXPECT_EQ(probe.RgbForeHighlight(), 6u);
  EXPECT_EQ(probe.RgbForeDisable(), 7u);
  EXPECT_EQ(probe.RgbTransparent(), 8u);
  EXPECT_EQ(probe.RgbBorder(), 9u);
  EXPECT_EQ(probe.RgbBorderDark(), 10u);
  EXPECT_EQ(probe.RgbBorderMedium(), 11u);
  EXPECT_EQ(probe.RgbBorderLight(), 12u);
}

TEST_F(ColorCache, UntranslatableColourIsBlackAndTheOthersAreStillComputed) {
  platform::SetSystemColor(16, std::nullopt);  // an unassigned system colour
  probe.BackColor() = 0x102030;
  probe.MaskColor() = 0x7F000001;  // a malformed colour value
  probe.BackOver() = 0x405060;
  probe.BorderColorMedium() = 0x80000010;
  probe.BorderColorLight() = 0x708090;
  // Seeded with a non-black value, so that the zero expected below must have been written by
  // UpdateColors.
  probe.RgbMask() = 0xABCDEF;
  probe.RgbBorderMedium() = 0xABCDEF;
  probe.UpdateColors();
  EXPECT_EQ(probe.RgbMask(), 0u);
  EXPECT_EQ(probe.RgbBorderMedium(), 0u);
  EXPECT_EQ(probe.RgbBack(), 0x102030u);
  EXPECT_EQ(probe.RgbBackOver(), 0x405060u);
  EXPECT_EQ(probe.RgbBorderLight(), 0x708090u);
}

TEST_F(ColorCache, ClearingAutoColorMakesTheBorderPropertiesEffectiveAgain) {
  probe.BackColor() = 0x000000;
  probe.BorderColor() = 0x112233;
  probe.AutoColor() = kTrue;
  probe.UpdateColors();
  EXPECT_EQ(probe.RgbBorder(), 0x3F3F3Fu);
  probe.AutoColor() = kFalse;
  probe.UpdateColors();
  EXPECT_EQ(probe.RgbBorder(), 0x112233u);
}

}  // namespace
}  // namespace larkspur
