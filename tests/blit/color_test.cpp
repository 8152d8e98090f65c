// Colour translation: the host colour value forms and the replaceable desktop scheme.
#include <gtest/gtest.h>

#include <optional>

#include "larkspur/ole.h"
#include "platform/objects.h"

namespace larkspur {
namespace {

struct ColourForm {
  OLE_COLOR color;
  std::optional<COLORREF> want;  // nullopt: the translation fails
};

TEST(OleTranslateColor, TheFormsOfAHostColourValue) {
  const ColourForm forms[] = {
      {0x00123456, 0x123456},                                        // plain RGB
      {0x02ABCDEF, 0xABCDEF},                                        // palette-relative RGB
      {0x8000000F, RGB(212, 208, 200)},                              // button face
      {0x80000000, RGB(212, 208, 200)},                              // the lowest number
      {0x8000001E, RGB(212, 208, 200)},                              // the highest number
      {0x80000018, RGB(255, 255, 225)},                              // tooltip background
      {0x80000015, RGB(64, 64, 64)},    {0x80000019, std::nullopt},  // 25 is unassigned
      {0x8000001F, std::nullopt},                                    // 31 and above are unassigned
      {0x800000FF, std::nullopt},       {0x8000010F, std::nullopt},  // middle bytes must be zero
      {0x80FF000F, std::nullopt},       {0x01000005, std::nullopt},  // palette index
      {0x03000000, std::nullopt},       {0x81000000, std::nullopt}, {0xFFFFFFFF, std::nullopt},
  };
  for (const ColourForm& f : forms) {
    SCOPED_TRACE(testing::Message() << std::hex << f.color);
    COLORREF out = 0xDEADBEEF;
    const HRESULT hr = OleTranslateColor(f.color, gdi::HPALETTE{}, &out);
    if (f.want) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(out, *f.want);
    } else {
      EXPECT_LT(hr, 0);
      EXPECT_EQ(out, 0xDEADBEEFu);  // nothing written on failure
    }
  }
}

TEST(OleTranslateColor, AgainstAPaletteGivesAPaletteRelativeColour) {
  const gdi::HPALETTE palette = gdi::CreateHalftonePalette(gdi::HDC{});
  COLORREF out = 0;
  EXPECT_EQ(OleTranslateColor(0x00FF00FF, palette, &out), S_OK);
  EXPECT_EQ(out, 0x02FF00FFu);
  EXPECT_EQ(OleTranslateColor(0x80000005, palette, &out), S_OK);
  EXPECT_EQ(out, 0x02FFFFFFu);
  EXPECT_LT(OleTranslateColor(0x01000001, palette, &out), 0);
  gdi::DeleteObject(palette);
}

TEST(SystemColors, AHostReplacesTheScheme) {
  platform::SetSystemColor(15, RGB(1, 2, 3));
  platform::SetSystemColor(25, 0xFF445566);  // the top byte is not part of a colour
  platform::SetSystemColor(5, std::nullopt);
  platform::SetSystemColor(31, RGB(9, 9, 9));  // outside the scheme: ignored
  COLORREF out = 0;
  EXPECT_EQ(OleTranslateColor(0x8000000F, gdi::HPALETTE{}, &out), S_OK);
  EXPECT_EQ(out, RGB(1, 2, 3));
  EXPECT_EQ(OleTranslateColor(0x80000019, gdi::HPALETTE{}, &out), S_OK);
  EXPECT_EQ(out, 0x445566u);
  EXPECT_LT(OleTranslateColor(0x80000005, gdi::HPALETTE{}, &out), 0);
  EXPECT_LT(OleTranslateColor(0x8000001F, gdi::HPALETTE{}, &out), 0);
  EXPECT_EQ(platform::SystemColor(-1), std::nullopt);

  platform::ResetSystemColors();
  EXPECT_EQ(platform::SystemColor(15), RGB(212, 208, 200));
  EXPECT_EQ(platform::SystemColor(5), RGB(255, 255, 255));
  EXPECT_EQ(platform::SystemColor(25), std::nullopt);
}

}  // namespace
}  // namespace larkspur
