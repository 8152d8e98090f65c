// The golden matrix: buttons rendered through the headless host, one contact sheet per subject,
// compared pixel for pixel with the pictures under tests/golden/ (see tests/golden/README.md).
//
// Each cell is a new instance (InitNew), given its style through the Appearance setter (so the
// style presets apply), then the cell's own settings and state flags, then one Redraw. The state
// is set on the flags directly: painting depends only on them, and the input that sets them is
// tested elsewhere. Before the repaint the surface is filled with a colour no look uses, so a
// pixel the repaint forgets shows. Every repaint must leave the platform's object counts as
// they were.
//
// Sheets: style_<n> (n = 0..10, m1 for -1): the eight states of one style. heights: every
// style at 6, 12, 13, 25 and 42 pixels, released, hovered, pressed. borders: BorderWidth and
// CornerRounded of the styles that use them. border_events: BorderDrawEvent 0, 1, 3, 6 in four
// states. default: DisplayAsDefault. autocolor: AutoColor over several back colours.
// pictures_bitmap, pictures_icon: the nine positions with offsets and drops. captions: the ten
// alignments by the four effects. caption_text: access keys, wrapping, overflow, colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "platform/objects.h"
#include "tests/layers/layers.h"
#include "tests/support/button_probe.h"
#include "tests/support/golden.h"

namespace larkspur {
namespace {

using testing::Image;
using testing::MatchesGolden;
using testing::Sheet;

// What the repaint never paints by itself.
constexpr COLORREF kUnpainted = RGB(0, 160, 0);

// ---- Pictures ---------------------------------------------------------------------------------
// A 16 x 16 bitmap whose corners and centre dot have the default mask colour (cyan, from
// MaskColor 0xFFFF00), so the face shows through there.
PictureRef TestBitmap() {
  std::vector<uint32_t> pixels(256);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int cx = std::min(x, 15 - x), cy = std::min(y, 15 - y);  // distance from the edges
      COLORREF c = RGB(60, 180, 90);                                 // body
      if (cx == 0 || cy == 0) c = RGB(0, 90, 40);                    // outline
      if ((x == y || x == y + 1) && cx >= 3 && cy >= 3) c = RGB(255, 255, 255);
      if (cx + cy < 3 || (cx == 7 && cy == 7)) c = RGB(0, 255, 255);  // the mask colour
      pixels[size_t(y * 16 + x)] = c;
    }
  }
  return layers::BitmapPicture(16, 16, pixels);
}

// A 16 x 16 icon: an orange disc through its AND mask, with a cross of the mask colour inside
// (left out as well).
PictureRef TestIcon() {
  std::vector<uint32_t> pixels(256);
  std::vector<uint8_t> mask(256);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const double dx = x - 7.5, dy = y - 7.5;
      const bool inside = dx * dx + dy * dy <= 7.6 * 7.6;
      const bool cross = (x == 7 || x == 8 || y == 7 || y == 8) && dx * dx + dy * dy < 16;
      mask[size_t(y * 16 + x)] = inside ? 0 : 1;
      pixels[size_t(y * 16 + x)] = !inside ? 0
                                   : cross ? RGB(0, 255, 255)
                                           : (y < 8 ? RGB(250, 160, 40) : RGB(220, 100, 20));
    }
  }
  return layers::IconPicture(16, 16, pixels, mask);
}

// ---- One cell ---------------------------------------------------------------------------------
struct Look {
  int32_t style = 0;
  int width = 96;
  int height = 28;
  bool pressed = false, over = false, focus = false, toggledOn = false, disabled = false;
  std::optional<bool> showFocus = std::nullopt;  // unset: as the preset leaves it
  bool isDefault = false;                        // the form's default button (DisplayAsDefault)
  // Settings on top of the new-instance values and the preset; UpdateColors runs after it.
  std::function<void(ButtonProbe&, headless::Site&)> setup = nullptr;
};

// The usual content of a cell: the caption "&Open" and the test bitmap. The other picture slots
// hold no object (as a form loaded without them has), so the bitmap shows in every state; a new
// instance's empty pictures would be chosen instead and show nothing.
void CaptionAndPicture(ButtonProbe& p, headless::Site&) {
  p.Caption() = u"&Open";
  p.Picture() = TestBitmap();
  p.PictureDisabled() = nullptr;
  p.PictureDown() = nullptr;
  p.PictureFocus() = nullptr;
  p.PictureOver() = nullptr;
}

Image Render(const Look& look) {
  headless::Form form(look.width, look.height);
  headless::Site& site = form.AddControl<Button>("Command1", 0, 0, look.width, look.height);
  if (look.isDefault) form.SetDefault(&site);
  site.InitNew();
  Button& button = site.As<Button>();
  ButtonProbe p{button};
  button.put_Appearance(look.style);
  if (look.setup) look.setup(p, site);
  p.UpdateColors();
  if (look.disabled) site.Disable();
  if (look.showFocus) p.ShowFocus() = ToBool16(*look.showFocus);
  p.IsPressed() = ToBool16(look.pressed);
  p.MouseIsOver() = ToBool16(look.over);
  p.HasFocus() = ToBool16(look.focus);
  if (look.toggledOn) {
    p.ToggleMode() = kTrue;
    p.ToggleValue() = kTrue;
  }

  site.FillSurface(kUnpainted);
  const platform::ObjectCounts before = platform::LiveObjects();
  p.Redraw();
  EXPECT_EQ(platform::LiveObjects(), before) << "style " << look.style;
  return Image{look.width, look.height, site.SurfacePixels()};
}

void ExpectSheet(const std::string& name, int columns, const std::vector<Look>& looks) {
  Sheet sheet(columns);
  for (const Look& look : looks) sheet.Add(Render(look));
  EXPECT_TRUE(MatchesGolden(name, sheet.Finish()));
}

// =============================================================================================
// Every style in every state
// =============================================================================================
class StyleMatrix : public ::testing::TestWithParam<int32_t> {};

TEST_P(StyleMatrix, EightStates) {
  const int32_t style = GetParam();
  auto look = [&](Look l) {
    l.style = style;
    l.setup = CaptionAndPicture;
    return l;
  };
  const std::vector<Look> looks = {
      look({}),                                   // released
      look({.pressed = true}),                    // pressed
      look({.over = true}),                       // hovered
      look({.pressed = true, .over = true}),      // hovered and pressed
      look({.focus = true, .showFocus = true}),   // focused, ShowFocus
      look({.focus = true, .showFocus = false}),  // focused, no ShowFocus
      look({.toggledOn = true}),                  // toggled on
      look({.disabled = true}),                   // disabled
  };
  const std::string name =
      style < 0 ? "style_m" + std::to_string(-style) : "style_" + std::to_string(style);
  ExpectSheet(name, 4, looks);
}

INSTANTIATE_TEST_SUITE_P(Golden, StyleMatrix, ::testing::Range(-1, 11),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param < 0 ? "m" + std::to_string(-info.param)
                                                 : std::to_string(info.param);
                         });

// =============================================================================================
// Edge cases of the faces
// =============================================================================================
TEST(Golden, Heights) {
  std::vector<Look> looks;
  for (int32_t style = 0; style <= 9; ++style)
    for (int state = 0; state < 3; ++state)
      for (int height : {6, 12, 13, 25, 42})
        looks.push_back({.style = style,
                         .width = 40,
                         .height = height,
                         .pressed = state == 2,
                         .over = state == 1,
                         .showFocus = false,
                         .setup = [](ButtonProbe& p, headless::Site&) { p.Caption() = u""; }});
  ExpectSheet("heights", 15, looks);
}

TEST(Golden, BorderWidthAndCorners) {
  std::vector<Look> looks;
  for (int32_t style : {0, 1, 3, 4}) {
    for (bool pressed : {false, true}) {
      for (int16_t bw : {0, 1, 3, 10})
        looks.push_back({.style = style,
                         .width = 64,
                         .height = 32,
                         .pressed = pressed,
                         .setup = [bw](ButtonProbe& p, headless::Site&) {
                           p.Caption() = u"";
                           p.BorderWidth() = bw;
                         }});
      for (int16_t corner : {0, 6, 15})
        looks.push_back({.style = style,
                         .width = 64,
                         .height = 32,
                         .pressed = pressed,
                         .setup = [corner](ButtonProbe& p, headless::Site&) {
                           p.Caption() = u"";
                           p.CornerRounded() = corner;
                         }});
    }
  }
  ExpectSheet("borders", 14, looks);
}

TEST(Golden, BorderDrawEvents) {
  std::vector<Look> looks;
  for (int32_t style : {0, 1, 3, 2}) {
    for (int32_t event : {0, 1, 3, 6}) {
      auto setup = [event](ButtonProbe& p, headless::Site& s) {
        CaptionAndPicture(p, s);
        p.BorderDrawEvent() = event;
        p.BorderWidth() = 2;
      };
      looks.push_back({.style = style, .setup = setup});
      looks.push_back({.style = style, .over = true, .setup = setup});
      looks.push_back({.style = style, .pressed = true, .setup = setup});
      looks.push_back({.style = style, .focus = true, .showFocus = true, .setup = setup});
    }
  }
  ExpectSheet("border_events", 8, looks);
}

TEST(Golden, DisplayAsDefault) {
  std::vector<Look> looks;
  for (int32_t style : {0, 1, 2}) {
    for (bool isDefault : {false, true}) {
      looks.push_back({.style = style, .isDefault = isDefault, .setup = CaptionAndPicture});
      looks.push_back(
          {.style = style, .pressed = true, .isDefault = isDefault, .setup = CaptionAndPicture});
      looks.push_back({.style = style,
                       .focus = true,
                       .showFocus = true,
                       .isDefault = isDefault,
                       .setup = CaptionAndPicture});
    }
  }
  ExpectSheet("default", 6, looks);
}

TEST(Golden, AutoColor) {
  const OLE_COLOR backs[] = {0x8000000F, 0xFFFFFF, 0xC08040, 0x404040, 0x000000, 0x80FF80};
  std::vector<Look> looks;
  for (int32_t style : {0, 1, 3, 4}) {
    for (OLE_COLOR back : backs) {
      looks.push_back({.style = style, .setup = [back](ButtonProbe& p, headless::Site& s) {
                         CaptionAndPicture(p, s);
                         p.AutoColor() = kTrue;
                         p.BackColor() = back;
                         p.BackOver() = back;
                         p.BorderWidth() = 2;
                       }});
    }
  }
  ExpectSheet("autocolor", 6, looks);
}

// =============================================================================================
// Pictures
// =============================================================================================
void PictureSheet(const std::string& name, PictureRef (*make)()) {
  std::vector<Look> looks;
  const PictureRef picture = make();
  for (int32_t position = 0; position <= 8; ++position) {
    auto with = [&](int16_t ox, int16_t oy, int32_t dropMode) {
      return [=](ButtonProbe& p, headless::Site&) {
        p.Caption() = u"Go";
        p.Picture() = picture;
        p.PictureDown() = nullptr;  // the pressed chain falls through to Picture
        p.PictureOver() = nullptr;
        p.PicturePosition() = position;
        p.PictureOffsetX() = ox;
        p.PictureOffsetY() = oy;
        p.DropMode() = dropMode;
        p.DropDepth() = 2;
      };
    };
    looks.push_back({.style = 1, .width = 72, .height = 36, .setup = with(0, 0, 0)});
    looks.push_back({.style = 1, .width = 72, .height = 36, .setup = with(4, -3, 0)});
    for (int32_t dropMode : {0, 1, 2})
      looks.push_back(
          {.style = 1, .width = 72, .height = 36, .pressed = true, .setup = with(0, 0, dropMode)});
  }
  ExpectSheet(name, 5, looks);
}

TEST(Golden, BitmapPictures) {
  PictureSheet("pictures_bitmap", TestBitmap);
}
TEST(Golden, IconPictures) {
  PictureSheet("pictures_icon", TestIcon);
}

// =============================================================================================
// Captions
// =============================================================================================
void NoPictures(ButtonProbe& p) {
  p.Picture() = nullptr;
  p.PictureDisabled() = nullptr;
  p.PictureDown() = nullptr;
  p.PictureFocus() = nullptr;
  p.PictureOver() = nullptr;
}

TEST(Golden, CaptionAlignmentsAndEffects) {
  std::vector<Look> looks;
  for (int32_t align = 0; align <= 9; ++align) {
    for (int32_t effect = 0; effect <= 3; ++effect) {
      looks.push_back(
          {.style = 0, .width = 80, .height = 36, .setup = [=](ButtonProbe& p, headless::Site&) {
             NoPictures(p);
             p.Caption() = u"&Open";
             p.CaptionAlign() = align;
             p.CaptionEffect() = effect;
             p.CaptionEffectEvent() = 0;
           }});
    }
  }
  ExpectSheet("captions", 4, looks);
}

TEST(Golden, CaptionText) {
  struct Text {
    std::u16string caption;
    int32_t align;
    int width, height;
  };
  const Text texts[] = {
      {u"&Open", 4, 80, 28},
      {u"Save && Close", 4, 80, 28},
      {u"E&xit", 0, 80, 28},
      {u"A rather long caption that wraps", 4, 80, 40},
      {u"Line one\r\nLine two", 4, 80, 40},
      {u"Far too much text for this small button", 4, 60, 20},  // overflows above and below
      {u"Far too much text for this small button", 7, 60, 20},  // keeps its last line at the bottom
      {u"Far too much text for this small button", 1, 60, 20},
      {u"Supercalifragilistic", 4, 60, 28},  // one word wider than the line
  };
  std::vector<Look> looks;
  for (const Text& t : texts) {
    looks.push_back({.style = 0,
                     .width = t.width,
                     .height = t.height,
                     .setup = [t](ButtonProbe& p, headless::Site&) {
                       NoPictures(p);
                       p.Caption() = t.caption;
                       p.CaptionAlign() = t.align;
                     }});
  }
  // Colour rules: highlight Always, disabled with a highlight, a fade colour on a disabled
  // button, ForeColor as stored (the system colour 20 drawn as red 20), a shadow right-aligned.
  auto colours = [](std::function<void(ButtonProbe&, headless::Site&)> more) {
    return [more](ButtonProbe& p, headless::Site& s) {
      NoPictures(p);
      p.Caption() = u"&Colour";
      p.ForeHighlight() = 0x0000C0;
      more(p, s);
    };
  };
  looks.push_back(
      {.style = 0, .width = 80, .height = 28, .setup = colours([](ButtonProbe& p, headless::Site&) {
                                                p.ForeHighlightEvent() = 0;
                                              })});
  looks.push_back(
      {.style = 0,
       .width = 80,
       .height = 28,
       .disabled = true,
       .setup = colours([](ButtonProbe& p, headless::Site&) { p.ForeHighlightEvent() = 0; })});
  looks.push_back({.style = 0,
                   .width = 80,
                   .height = 28,
                   .disabled = true,
                   .setup = colours([](ButtonProbe& p, headless::Site& s) {
                     p.FadeState().FadeRed = 0;
                     p.FadeState().FadeGreen = 120;
                     p.FadeState().FadeBlue = 220;
                     s.fading().SetEnabled(true);
                   })});
  looks.push_back(
      {.style = 0, .width = 80, .height = 28, .setup = colours([](ButtonProbe& p, headless::Site&) {
                                                p.ForeColor() = 0x80000014;
                                              })});
  looks.push_back(
      {.style = 0, .width = 80, .height = 28, .setup = colours([](ButtonProbe& p, headless::Site&) {
                                                p.CaptionAlign() = 5;
                                                p.CaptionEffect() = 1;
                                                p.CaptionEffectEvent() = 0;
                                                p.ForeColor() = 0x000000;
                                              })});
  looks.push_back({.style = 0,
                   .width = 80,
                   .height = 28,
                   .pressed = true,
                   .setup = colours([](ButtonProbe& p, headless::Site&) {
                     p.DropDepth() = 3;
                     p.CaptionOffsetX() = 3;
                   })});
  ExpectSheet("caption_text", 5, looks);
}

}  // namespace
}  // namespace larkspur
