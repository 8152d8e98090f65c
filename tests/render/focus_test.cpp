// DrawFocus: the dotted rectangle of the classic styles, its inset, and the six-line rim of the
// others, checked on a plain surface so that every pixel the mark changes shows.
#include <gtest/gtest.h>

#include <array>

#include "tests/layers/layers.h"
#include "tests/render/scene.h"

namespace larkspur {
namespace {

using testing::Hex;

constexpr int W = 40, H = 24;
// A mark pixel of exactly this colour would go unnoticed by Changed().
constexpr COLORREF kPlain = RGB(90, 100, 110);

// A surface filled with kPlain plus a button state ready for DrawFocus. The defaults keep the
// dotted rectangle's inset at its minimum of 3: border drawn Always (0), so BorderWidth does not
// count, and no rounding. Tests override single fields through the probe before they call
// DrawFocus.
struct FocusBench : layers::LayerBench {
  FocusBench(int32_t appearance, bool focus, bool over, bool pressed) : LayerBench(W, H, kPlain) {
    probe.Appearance() = appearance;
    probe.ShowFocus() = kTrue;
    probe.HasFocus() = ToBool16(focus);
    probe.MouseIsOver() = ToBool16(over);
    probe.IsPressed() = ToBool16(pressed);
    probe.BorderDrawEvent() = 0;
    probe.BorderWidth() = 1;
    probe.CornerRounded() = 0;
  }
  // The smallest rectangle holding every pixel the mark changed; all 0 when none changed.
  RECT Changed() const {
    // Starts inside out, so the first differing pixel sets all four sides. Right and bottom are
    // exclusive: a single pixel at (5, 7) gives {5, 7, 6, 8}.
    RECT r{W, H, 0, 0};
    bool any = false;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (surface.Pixel(x, y) != kPlain) {
          any = true;
          r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
               std::max(r.bottom, y + 1)};
        }
    // Without the flag an unchanged surface would return the inside-out start {40, 24, 0, 0},
    // which does not equal RECT{}.
    return any ? r : RECT{};
  }
};

// Both tables list the lines in the order the rim test samples them: top outer, top inner, bottom
// outer, bottom inner, left, right. Values are COLORREFs, so 0xCFF0FF is red 255, green 240, blue
// 207.
constexpr std::array<COLORREF, 6> kHover = {0xCFF0FF, 0x89D8FD, 0x0197E5,
                                            0x30B3F8, 0x89D8FD, 0x30B3F8};
constexpr std::array<COLORREF, 6> kCool = {0xFFE7CE, 0xF6D4BC, 0xEE8269,
                                           0xE4AD89, 0xF6D4BC, 0xE4AD89};

TEST(DrawFocus, ShowFocusFalseDrawsNoMarkInAnyStyleOrState) {
  for (int32_t style = -1; style <= 10; ++style) {
    // The bits of flags are focus, over and pressed, so 5 means focused and pressed.
    for (int flags = 0; flags < 8; ++flags) {
      FocusBench t(style, flags & 1, flags & 2, flags & 4);
      t.probe.ShowFocus() = kFalse;
      t.probe.DrawFocus();
      EXPECT_EQ(t.Changed(), RECT{}) << "style " << style << " flags " << flags;
    }
  }
  // Only -1 is true.
  FocusBench t(2, true, true, false);
  // A focused, hovered, released button of style 2 would show the warm rim if 1 counted as true,
  // so an empty result is meaningful here.
  t.probe.ShowFocus() = Bool16(1);
  t.probe.DrawFocus();
  EXPECT_EQ(t.Changed(), RECT{});
}

// The inset of the dotted rectangle: R(CornerRounded / 10), plus BorderWidth + 1 unless the
// border is drawn Always, plus 3.
TEST(DrawFocus, DottedRectangleInset) {
  struct Row {
    int16_t corner;
    int32_t borderDrawEvent;
    int16_t borderWidth;
    int inset;
  };
  // R rounds halves to even: corner 15 gives R(1.5) = 2 and inset 5, 25 gives R(2.5) = 2 and again
  // 5, 35 gives R(3.5) = 4 and 7. In {15, 6, 0, 6} every step counts: 2 + (0 + 1) + 3. In {0, 0,
  // 7, 3} the width is ignored because the border is drawn Always.
  const Row
      rows[] =
          {
              {0, 0, 1, 3},  {0, 1, 1, 5},  {0, 3, 2, 6},  {0, 0, 7, 3},
              {15, 0, 1, 5}, {25, 0, 1, 5}, {35, 0, 1, 7}, {4, 0, 1, 3},
              {5, 0, 1, 3},  {15, 6, 0, 6}, {0, 99, 1, 5},  // a value outside the enumeration is
                                                            // not Always either
          };
  for (int32_t style : {0, 1, 3, 4}) {
    for (const Row& r : rows) {
      FocusBench t(style, true, false, false);
      t.probe.CornerRounded() = r.corner;
      t.probe.BorderDrawEvent() = r.borderDrawEvent;
      t.probe.BorderWidth() = r.borderWidth;
      t.probe.DrawFocus();
      EXPECT_EQ(t.Changed(), (RECT{r.inset, r.inset, W - r.inset, H - r.inset}))
          << "style " << style << " corner " << r.corner << " event " << r.borderDrawEvent << " bw "
          << r.borderWidth;
    }
  }
}

TEST(DrawFocus, DottedRectangleOnlyWithFocusWhateverThePointerAndPress) {
  struct Row {
    bool focus, over, pressed;
    bool marked;
  };
  const Row rows[] = {
      {false, false, false, false}, {false, true, false, false}, {false, true, true, false},
      {true, false, false, true},   {true, true, false, true},   {true, false, true, true},
  };
  for (const Row& r : rows) {
    FocusBench t(0, r.focus, r.over, r.pressed);
    t.probe.DrawFocus();
    // Compares only whether a mark exists; its position is covered by the inset test.
    EXPECT_EQ(t.Changed() != RECT{}, r.marked)
        << "focus " << r.focus << " over " << r.over << " pressed " << r.pressed;
  }
}

// The rim: warm while hovered and released, cool while only focused, none while held down.
TEST(DrawFocus, RimColourFollowsHoverFocusAndPress) {
  struct Row {
    bool focus, over, pressed;
    const std::array<COLORREF, 6>* rim;
  };
  // Hover wins over focus when both are set, and a press removes the rim in either case. A null
  // rim means that the surface must stay untouched.
  const Row rows[] = {
      {false, false, false, nullptr}, {true, false, false, &kCool}, {false, true, false, &kHover},
      {true, true, false, &kHover},   {true, true, true, nullptr},  {true, false, true, nullptr},
      {false, true, true, nullptr},
  };
  // The styles from -1 to 10 that the dotted rectangle test leaves out.
  for (int32_t style : {2, 5, 6, 7, 8, 9, 10, -1}) {
    for (const Row& r : rows) {
      FocusBench t(style, r.focus, r.over, r.pressed);
      t.probe.DrawFocus();
      const std::string what = "style " + std::to_string(style) + " focus " +
                               std::to_string(r.focus) + " over " + std::to_string(r.over) +
                               " pressed " + std::to_string(r.pressed);
      if (!r.rim) {
        EXPECT_EQ(t.Changed(), RECT{}) << what;
        continue;
      }
      const auto& c = *r.rim;
      // Samples are taken at the middle of each side, column 20 or row 12, away from the corners
      // where lines meet.
      EXPECT_EQ(Hex(t.surface.Pixel(W / 2, 1)), Hex(c[0])) << what;
      EXPECT_EQ(Hex(t.surface.Pixel(W / 2, 2)), Hex(c[1])) << what;
      EXPECT_EQ(Hex(t.surface.Pixel(W / 2, H - 2)), Hex(c[2])) << what;
      EXPECT_EQ(Hex(t.surface.Pixel(W / 2, H - 3)), Hex(c[3])) << what;
      EXPECT_EQ(Hex(t.surface.Pixel(2, H / 2)), Hex(c[4])) << what;
      EXPECT_EQ(Hex(t.surface.Pixel(W - 2, H / 2)), Hex(c[5])) << what;
      // Line 1 runs from column 2 to W - 3, its end point left out.
      EXPECT_EQ(Hex(t.surface.Pixel(2, 1)), Hex(c[0])) << what;
      EXPECT_EQ(Hex(t.surface.Pixel(W - 3, 1)), Hex(c[0])) << what;
      // The right-hand line shares this column, so this also shows that it does not reach up to
      // row 1.
      EXPECT_EQ(Hex(t.surface.Pixel(W - 2, 1)), Hex(kPlain)) << what;
      // The rim keeps one pixel away from the top and bottom edges. ASSERT ends the test at the
      // first bad pixel instead of reporting a whole row.
      for (int x = 0; x < W; ++x) ASSERT_EQ(t.surface.Pixel(x, 0), kPlain) << what;
      for (int x = 0; x < W; ++x) ASSERT_EQ(t.surface.Pixel(x, H - 1), kPlain) << what;
      EXPECT_EQ(Hex(t.surface.Pixel(5, H / 2)), Hex(kPlain)) << "the inside stays, " << what;
    }
  }
}

TEST(DrawFocus, OverflowingInsetKeepsTheValueBeforeThatStep) {
  // 32767 + 1 overflows, so FocusInset stays at R(0 / 10) = 0 and only the + 3 applies.
  FocusBench t(0, true, false, false);
  // Any value but 0 makes the BorderWidth step run; with 0 it would be skipped and the inset would
  // be 3 without any overflow.
  t.probe.BorderDrawEvent() = 1;
  t.probe.BorderWidth() = 32767;
  t.probe.DrawFocus();
  EXPECT_EQ(t.Changed(), (RECT{3, 3, W - 3, H - 3}));
}

TEST(DrawFocus, LeavesNoDrawingObjectBehind) {
  for (int32_t style : {0, 2, 6}) {
    FocusBench t(style, true, true, false);
    // Counted after the bench is built, so its own objects are in both counts. Focused, hovered
    // and released makes every listed style draw: 0 the dotted rectangle, 2 and 6 the rim.
    const auto before = platform::LiveObjects();
    t.probe.DrawFocus();
    EXPECT_EQ(platform::LiveObjects(), before) << "style " << style;
  }
}

}  // namespace
}  // namespace larkspur
