// DrawCaption and FontToLogFont: the logical font, the caption rectangle (position, offsets,
// alignment, drop, the two extra pixels), the effect copies and the colour rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/layers/layers.h"

namespace larkspur {
namespace {

using layers::LayerBench;

// ---- FontToLogFont ----------------------------------------------------------------------------
struct LogFontBench : LayerBench {
  // Nothing is drawn in these tests. The small surface is there for its device context, whose
  // resolution the height is scaled by.
  LogFontBench() : LayerBench(20, 10) {}
  gdi::LOGFONTA Convert(const FontRef& font) {
    // Cleared first, so a field FontToLogFont leaves alone reads as 0. The charset, short name and
    // null font tests rely on that.
    gdi::LOGFONTA lf{};
    probe.FontToLogFont(font, surface.dc(), lf);
    return lf;
  }
};

TEST(FontToLogFont, HeightIsTheRoundedPointSizeScaledByTheResolution) {
  struct Row {
    double size;
    int dpi;
    int32_t height;
  };
  // The size is rounded before it is scaled. 8.25 at 120 dpi shows the order: 8 * 120 / 72 = 13.33
  // gives -13, while the unrounded 8.25 * 120 / 72 = 13.75 would give -14. 8.5 and 9.5 show that
  // halves go to the even number, since 9 points at 96 dpi would give -12 in both rows.
  const Row rows[] = {
      {8.25, 96, -11},  {12, 96, -16},  {8.5, 96, -11},  // 8.5 rounds to 8
      {9.5, 96, -13},                                    // 9.5 rounds to 10
      {8.25, 120, -13}, {10, 144, -20}, {0, 96, 0},
  };
  for (const Row& r : rows) {
    LogFontBench t;
    // The resolution has to be set before the conversion, which reads it from the context. Each
    // row has its own surface, so no setting carries over.
    ASSERT_TRUE(gdi::SetDCResolution(t.surface.dc(), r.dpi, r.dpi));
    EXPECT_EQ(t.Convert(MakeFont(u"Arial", r.size)).lfHeight, r.height)
        << "size " << r.size << " dpi " << r.dpi;
  }
}

TEST(FontToLogFont, StyleFlagsCharsetAndName) {
  LogFontBench t;
  auto font = MakeFont(u"Tahoma", 8.25, true);
  font->Italic = true;
  font->Underline = true;
  font->Strikethrough = false;
  font->Charset = 238;
  const gdi::LOGFONTA lf = t.Convert(font);
  EXPECT_EQ(lf.lfWeight, 700);
  // A style flag that is on is expected with all bits of its byte set, not as 1.
  EXPECT_EQ(lf.lfItalic, 255);
  EXPECT_EQ(lf.lfUnderline, 255);
  EXPECT_EQ(lf.lfStrikeOut, 0);
  EXPECT_EQ(lf.lfCharSet, 238);
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfQuality, 0);

  font->Bold = false;
  font->Charset = 300;  // does not fit the byte: left 0
  EXPECT_EQ(t.Convert(font).lfWeight, 400);
  // Plain narrowing would give 44 for 300 and 255 for -1. The expected 0 is the cleared field
  // showing through, as each Convert starts from a fresh structure and the earlier 238 cannot
  // linger.
  EXPECT_EQ(t.Convert(font).lfCharSet, 0);
  font->Charset = -1;
  EXPECT_EQ(t.Convert(font).lfCharSet, 0);
}

TEST(FontToLogFont, LongNamesAreCutTo31BytesAndTheRestStaysZero) {
  LogFontBench t;
  // The name has 36 characters. The 26 capitals and "abcde" fill 31 bytes, which leaves the last
  // of the 32 for the terminator.
  const gdi::LOGFONTA lf = t.Convert(MakeFont(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", 8));
  EXPECT_EQ(std::string(lf.lfFaceName), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
  EXPECT_EQ(lf.lfFaceName[31], '\0');
  const gdi::LOGFONTA shortName = t.Convert(MakeFont(u"Arial", 8));
  for (int i = 5; i < gdi::LF_FACESIZE; ++i) EXPECT_EQ(shortName.lfFaceName[i], '\0') << i;
}

// A null font is a valid argument. The weight is still written, and as 700 rather than 400, so a
// caption without a font object asks for bold.
TEST(FontToLogFont, NoFontObjectLeavesZerosButABoldWeight) {
  LogFontBench t;
  const gdi::LOGFONTA lf = t.Convert(nullptr);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfHeight, 0);
  EXPECT_EQ(lf.lfFaceName[0], '\0');
  EXPECT_EQ(lf.lfItalic, 0);
}

// ---- The caption rectangle --------------------------------------------------------------------
constexpr COLORREF kText = RGB(200, 30, 30);
// These differ from the text, highlight, disabled and fill colours, so the effect copies can be
// found on the surface by colour.
constexpr COLORREF kMediumColour = RGB(30, 30, 200);
constexpr COLORREF kLightColour = RGB(240, 230, 30);

// The caption layer on its own. Drop, effect and highlight are off from LayerBench, so whatever a
// test sees move or change colour comes from the property it set itself.
struct CaptionBench : LayerBench {
  CaptionBench(int width = 120, int height = 40) : LayerBench(width, height) {
    probe.Font() = MakeFont(u"Arial", 10);
    probe.Caption() = u"&Open";
    probe.ForeColor() = kText;
    probe.RgbBorderMedium() = kMediumColour;
    probe.RgbBorderLight() = kLightColour;
    probe.RgbForeHighlight() = RGB(0, 200, 0);
    probe.RgbForeDisable() = RGB(128, 128, 128);
    probe.CaptionAlign() = 0;
    probe.CaptionPosition() = 4;  // Above Picture: the rectangle as laid out
    NoPictures();
  }
  // The slots are null rather than holding empty pictures. An empty picture still counts as chosen
  // and is laid out as 0 x 0, which is a different layout from having no picture at all.
  void NoPictures() {
    probe.Picture() = nullptr;
    probe.PictureDisabled() = nullptr;
    probe.PictureDown() = nullptr;
    probe.PictureFocus() = nullptr;
    probe.PictureOver() = nullptr;
  }
  // The height DrawTextA measures for the caption in the caption font.
  int TextHeight() {
    gdi::LOGFONTA lf{};
    probe.FontToLogFont(probe.Font(), surface.dc(), lf);
    const gdi::HFONT font = gdi::CreateFontIndirectA(&lf);
    const gdi::HFONT old = gdi::SelectObject(surface.dc(), font);
    // The width of 1000 leaves room for the caption on one line. With DT_CALCRECT nothing is drawn
    // and the measured height comes back in the bottom edge.
    RECT r{0, 0, 1000, 0};
    gdi::DrawTextA(surface.dc(), probe.Caption(), -1, &r, gdi::DT_CALCRECT | gdi::DT_WORDBREAK);
    // The old font goes back first, because a GDI object must not be deleted while it is selected
    // into a context.
    gdi::SelectObject(surface.dc(), old);
    gdi::DeleteObject(font);
    return r.bottom;
  }
  // Skips DrawPicture and puts the rectangle in place directly, so a row knows exactly where the
  // caption starts. DrawCaption writes the moved rectangle back to CaptionRect, which is what the
  // tests compare.
  RECT Caption(RECT laidOut) {
    probe.CaptionRect() = laidOut;
    probe.DrawCaption();
    return probe.CaptionRect();
  }
};

// Without a picture DrawPicture adds the offsets to the rectangle and DrawCaption adds them again,
// so 3 and 1 become 6 and 2. At positions 0 to 3 with a picture, the caption starts from a picture
// area that does not include them yet, so 3 is added once to a left edge of 0.
TEST(DrawCaption, OffsetsCountTwiceWithoutAPictureAndOnceWithOne) {
  {
    CaptionBench t;
    t.probe.CaptionOffsetX() = 3;
    t.probe.CaptionOffsetY() = 1;
    t.probe.DrawPicture();
    t.probe.DrawCaption();
    EXPECT_EQ(t.probe.CaptionRect(), (RECT{6, 2, 120, 42}));
  }
  for (int32_t position : {0, 1, 2, 3}) {
    CaptionBench t;
    t.probe.Picture() = MakeEmptyPicture();  // laid out as 0 x 0 at Middle Left
    t.probe.PicturePosition() = 3;
    t.probe.CaptionPosition() = position;
    t.probe.CaptionOffsetX() = 3;
    t.probe.DrawPicture();
    t.probe.DrawCaption();
    EXPECT_EQ(t.probe.CaptionRect().left, 3) << "position " << position;
  }
}

TEST(DrawCaption, VerticalPlacementMovesTheRectangle) {
  // This bench just measures. The text height depends on the font in use, so the rows are written
  // in terms of h instead of fixed numbers.
  CaptionBench probeFont;
  const int h = probeFont.TextHeight();
  ASSERT_GT(h, 0);
  struct Row {
    int32_t align;
    int free;         // the rectangle's height minus the text's
    int top, bottom;  // expected, before the two extra pixels
  };
  // Alignments 0 to 2 leave the rectangle as it is, 3 to 5 add half the free height and 6 to 8 add
  // all of it. For 3 the top is 10 + 3.5 = 13.5, rounded to 14. The bottom depends on h: 29.5
  // becomes 30 for h 16, but 28.5 becomes 28 for h 15.
  const Row rows[] = {
      {0, 7, 10, 10 + h + 7},
      {2, 7, 10, 10 + h + 7},
      {3, 7, 14, int(std::nearbyint(10 + h + 3.5))},  // the edges round separately
      {4, 8, 14, 14 + h},
      {5, -6, 7, 7 + h},  // taller text overflows both ways
      {6, 7, 17, 17 + h},
      {8, -6, 4, 4 + h},   // the last line stays at the bottom
      {9, 7, 17, 17 + h},  // outside the enumeration: Bottom Right
      {-1, 7, 17, 17 + h},
  };
  for (const Row& r : rows) {
    CaptionBench t;
    t.probe.CaptionAlign() = r.align;
    const RECT out = t.Caption({5, 10, 100, 10 + h + r.free});
    EXPECT_EQ(out, (RECT{5, r.top, 100, r.bottom + 2})) << "align " << r.align;
  }
}

TEST(DrawCaption, TheDropMovesTheCaptionOnlyForItsModes) {
  struct Row {
    int32_t dropEvent, dropMode;
    bool pressed;
    int moved;
  };
  // Event 0 drops at once, event 3 needs the button pressed and event 1 keeps the caption in place
  // even then. Modes 0 and 1 include the caption; 2 and the unknown 7 do not. All four edges move
  // by the depth, so the size is unchanged.
  const Row rows[] = {
      {0, 0, false, 3}, {0, 1, false, 3}, {0, 2, false, 0}, {0, 7, false, 0},
      {3, 0, true, 3},  {3, 0, false, 0}, {1, 0, true, 0},
  };
  for (const Row& r : rows) {
    CaptionBench t;
    t.probe.DropDepth() = 3;
    t.probe.DropEvent() = r.dropEvent;
    t.probe.DropMode() = r.dropMode;
    t.probe.IsPressed() = ToBool16(r.pressed);
    const RECT out = t.Caption({5, 6, 100, 30});
    EXPECT_EQ(out, (RECT{5 + r.moved, 6 + r.moved, 100 + r.moved, 32 + r.moved}))
        << "event " << r.dropEvent << " mode " << r.dropMode << " pressed " << r.pressed;
  }
}

// Each sum is checked by itself. INT32_MAX - 2 + 5 does not fit, so the left edge stays where it
// was instead of wrapping to a negative value.
TEST(DrawCaption, AnOverflowingEdgeKeepsItsValue) {
  CaptionBench t;
  t.probe.CaptionOffsetX() = 5;
  const RECT out = t.Caption({INT32_MAX - 2, 0, INT32_MAX, INT32_MAX - 1});
  EXPECT_EQ(out.left, INT32_MAX - 2);
  EXPECT_EQ(out.bottom, INT32_MAX - 1) << "+ 2 does not fit either";
}

// ---- Colours and effects ------------------------------------------------------------------------
TEST(DrawCaption, ColourRules) {
  struct Row {
    Bool16 enabled;
    int32_t highlightEvent;
    bool fading;
    OLE_COLOR foreColor;
    COLORREF expected;
  };
  const COLORREF fade = RGB(10, 120, 220);
  // The stored colour is read byte by byte, red lowest. 0x80000014 is thus not looked up as a
  // system colour: its low byte 0x14 gives red 20 and the other two give 0.
  const Row rows[] = {
      {kTrue, 1, false, kText, kText},
      {kTrue, 0, false, kText, RGB(0, 200, 0)},       // highlight Always
      {kFalse, 0, false, kText, RGB(128, 128, 128)},  // disabled never highlights
      {kFalse, 1, true, kText, fade},                 // the fade wins over disabled
      {kTrue, 0, true, kText, fade},                  // ... and over the highlight
      {kTrue, 1, false, 0x80000014, RGB(20, 0, 0)},   // ForeColor used as stored
      {kTrue, 1, false, 0x010000FF, RGB(255, 0, 0)},  // the three low bytes only
  };
  for (const Row& r : rows) {
    CaptionBench t;
    t.host.enabled = r.enabled;
    t.probe.ForeHighlightEvent() = r.highlightEvent;
    t.probe.ForeColor() = r.foreColor;
    // The fade colour is filled in for every row, so the rows without a fade show that the enabled
    // state of the fading timer decides, not a colour left in FadeState.
    t.probe.FadeState().FadeRed = 10;
    t.probe.FadeState().FadeGreen = 120;
    t.probe.FadeState().FadeBlue = 220;
    t.host.fading.enabled = r.fading;
    t.Caption({4, 4, 110, 36});
    // The access-key underline is drawn solid in the caption colour.
    EXPECT_GT(t.surface.Count(r.expected), 3)
        << "enabled " << r.enabled << " event " << r.highlightEvent << " fading " << r.fading;
  }
  // Enabled that cannot be read gives the disabled colour.
  CaptionBench t;
  t.host.failing = {"Enabled"};
  t.Caption({4, 4, 110, 36});
  EXPECT_GT(t.surface.Count(RGB(128, 128, 128)), 3);
  EXPECT_EQ(t.surface.Count(kText), 0);
}

// The text and its copies in one colour: the bounds of what changed are the union of the
// copies' bounds, so the offsets can be read from them.
TEST(DrawCaption, EffectCopiesMoveOnlyTheLeftAndTopEdges) {
  auto bounds = [](int32_t align, int32_t effect) {
    CaptionBench t;
    t.probe.CaptionAlign() = align;
    t.probe.CaptionEffect() = effect;
    t.probe.CaptionEffectEvent() = 0;
    t.probe.ForeColor() = kMediumColour;
    t.Caption({10, 6, 100, 34});
    // Starts inside out, so the first changed pixel sets all four edges. If nothing was drawn,
    // right stays below left and the ASSERT_GT below stops the test.
    RECT r{1000, 1000, -1, -1};
    for (int y = 0; y < t.surface.height(); ++y)
      for (int x = 0; x < t.surface.width(); ++x)
        if (t.surface.Pixel(x, y) != LayerBench::kFill)
          r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
               std::max(r.bottom, y + 1)};
    return r;
  };
  const RECT left = bounds(0, 0);
  const RECT right = bounds(2, 0);
  ASSERT_GT(left.right, left.left);
  // The shadow copy has its left and top edges moved by 1. Left-aligned text follows the left edge
  // and shifts both ways; right-aligned text hangs on the unmoved right edge and just goes down.
  EXPECT_EQ(bounds(0, 1), (RECT{left.left, left.top, left.right + 1, left.bottom + 1}))
      << "shadowed, left aligned";
  EXPECT_EQ(bounds(2, 1), (RECT{right.left, right.top, right.right, right.bottom + 1}))
      << "shadowed, right aligned: down only";
  // One copy is a pixel up and left, the other a pixel down and right, so the union grows by 1 on
  // every side.
  const RECT both{left.left - 1, left.top - 1, left.right + 1, left.bottom + 1};
  EXPECT_EQ(bounds(0, 2), both) << "embossed";
  EXPECT_EQ(bounds(0, 3), both) << "engraved";
  EXPECT_EQ(bounds(0, 4), left) << "an effect outside the enumeration draws nothing";
}

TEST(DrawCaption, EmbossedAndEngravedSwapTheirOffsets) {
  for (int32_t effect : {2, 3}) {
    CaptionBench t;
    t.probe.CaptionEffect() = effect;
    t.probe.CaptionEffectEvent() = 0;
    // The text itself disappears into the background, which leaves the two copies to be measured.
    t.probe.ForeColor() = LayerBench::kFill;
    t.Caption({10, 6, 100, 34});
    const RECT light = t.surface.BoundsOf(kLightColour);
    const RECT medium = t.surface.BoundsOf(kMediumColour);
    // BoundsOf returns all zeros for a missing colour, and comparing edges with those would say
    // nothing about the offsets.
    ASSERT_NE(light, RECT{}) << "effect " << effect;
    ASSERT_NE(medium, RECT{}) << "effect " << effect;
    // Embossed: light up and left of medium; engraved the other way round.
    if (effect == 2) {
      EXPECT_LT(light.left, medium.left);
      EXPECT_LT(light.top, medium.top);
    } else {
      EXPECT_GT(light.left, medium.left);
      EXPECT_GT(light.top, medium.top);
    }
  }
}

TEST(DrawCaption, TheEffectFollowsItsEventAndIgnoresEnabled) {
  struct Row {
    int32_t event;
    bool over;
    Bool16 enabled;
    bool drawn;
  };
  // Event 4 follows the pointer, 0 draws in any state and 1 not at all. The disabled rows still
  // draw, unlike the fore highlight, which a disabled button does not get.
  const Row rows[] = {{0, false, kTrue, true},
                      {0, false, kFalse, true},
                      {1, true, kTrue, false},
                      {4, true, kFalse, true},
                      {4, false, kTrue, false}};
  for (const Row& r : rows) {
    CaptionBench t;
    t.host.enabled = r.enabled;
    t.probe.CaptionEffect() = 1;
    t.probe.CaptionEffectEvent() = r.event;
    t.probe.MouseIsOver() = ToBool16(r.over);
    t.Caption({10, 6, 100, 34});
    EXPECT_EQ(t.surface.Count(kMediumColour) > 0, r.drawn) << "event " << r.event;
  }
}

TEST(DrawCaption, EmptyCaptionAndFailedFontLeaveNothingBehind) {
  {
    CaptionBench t;
    t.probe.Caption() = u"";
    // Counted after the bench is built, because its own context and bitmap stay alive throughout.
    const auto before = platform::LiveObjects();
    t.Caption({0, 0, 120, 40});
    EXPECT_EQ(platform::LiveObjects(), before);
    EXPECT_EQ(t.surface.Count(LayerBench::kFill), 120 * 40);
  }
  {
    CaptionBench t;
    const auto before = platform::LiveObjects();
    // The failure setting outlives the bench, so it is reset with Null straight after the draw.
    // Otherwise later font creations would fail too.
    platform::FailCreations(gdi::ObjType::Font);
    t.Caption({0, 0, 120, 40});
    platform::FailCreations(gdi::ObjType::Null);
    EXPECT_EQ(platform::LiveObjects(), before);
    EXPECT_GT(t.surface.Count(kText), 0) << "drawn in the context's default font";
  }
}

}  // namespace
}  // namespace larkspur
