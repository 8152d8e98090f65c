// The released and pressed looks, pixel by pixel where their figures pin exact pixels: bands,
// outlines, rows of the shaded faces, the XP corner step, the Office 2003 edges, and the
// primitives they are drawn with.
#include <gtest/gtest.h>

#include <vector>

#include "tests/layers/layers.h"
#include "tests/render/scene.h"

namespace larkspur {
namespace {

using testing::Hex;
using testing::kBack;
using testing::kBackOver;
using testing::kBorder;
using testing::kDark;
using testing::kLight;
using testing::kMedium;
using testing::kTransparent;
using testing::Scene;
using testing::Shifted;
using testing::State;

// The table BuildShades makes from `base` in `mode`, built on a button of its own.
std::vector<COLORREF> Shades(COLORREF base, int32_t mode) {
  // The table is built on a scene that dies with this call, so the button under test keeps its own
  // table untouched. The vector is returned by value and stays valid after that.
  Scene s;
  s.probe.BuildShades(base, mode);
  return s.probe.ShadeTable();
}

// Expects the pixels (x, y) for x in [x0, x1) on row y to be `color`.
void ExpectRow(Scene& s, int y, int x0, int x1, COLORREF color, const char* what) {
  // An ASSERT in a helper leaves just the helper, so the first wrong pixel ends this strip with
  // one message and the calling test goes on to its next check.
  for (int x = x0; x < x1; ++x)
    ASSERT_EQ(Hex(s.At(x, y)), Hex(color)) << what << " at (" << x << ", " << y << ")";
}
// The same for column x, with y in the half-open range [y0, y1). An empty range, with y1 not above
// y0, checks nothing and passes.
void ExpectColumn(Scene& s, int x, int y0, int y1, COLORREF color, const char* what) {
  for (int y = y0; y < y1; ++y)
    ASSERT_EQ(Hex(s.At(x, y)), Hex(color)) << what << " at (" << x << ", " << y << ")";
}

// =============================================================================================
// Primitives
// =============================================================================================
struct PrimitiveBench : layers::LayerBench {
  // The loops and full-width calls below repeat the size 30 by 16 as plain numbers, so a change
  // here has to be made there too.
  PrimitiveBench() : LayerBench(30, 16) {}
  // The pen and brush selected in the surface.
  std::pair<gdi::HPEN, gdi::HBRUSH> Selected() {
    // Reads the handles from the platform's own record of the context. Tests compare the pair from
    // before and after a call, which shows that the primitive put back what it had replaced.
    const platform::DeviceContext* dc = platform::Resolve(surface.dc());
    return {dc->pen, dc->brush};
  }
};

// These two colours must differ from each other and from the bench's kFill. Otherwise ring, face
// and untouched surface could not be told apart, and a missing figure would pass.
constexpr COLORREF kPen = RGB(10, 20, 30);
constexpr COLORREF kFillColor = RGB(250, 240, 230);

TEST(Primitives, AWidePenBoxStaysInsideItsRectangle) {
  PrimitiveBench t;
  const auto before = t.Selected();
  const auto objects = platform::LiveObjects();
  // A GDI pen is centred on its path, so a pen 3 wide drawn along the edge of the rectangle would
  // reach one pixel outside it. The loop below covers the whole surface to catch such a spill.
  t.probe.DrawBox(int16_t(0), int16_t(0), int16_t(20), int16_t(10), int16_t(3), kPen, kFillColor,
                  kFalse);
  EXPECT_EQ(t.Selected(), before);
  EXPECT_EQ(platform::LiveObjects(), objects);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 30; ++x) {
      COLORREF expected = t.kFill;
      if (x < 20 && y < 10) {
        // The wide pen's round joins leave the four outermost corner pixels to the platform.
        if ((x == 0 || x == 19) && (y == 0 || y == 9)) continue;
        // The ring lies wholly inside the 20 by 10 box: columns 0 to 2 and 17 to 19, rows 0 to 2
        // and 7 to 9. That leaves a field of 14 by 4 pixels for the fill colour.
        const bool ring = x < 3 || x >= 17 || y < 3 || y >= 7;
        expected = ring ? kPen : kFillColor;
      }
      ASSERT_EQ(Hex(t.surface.Pixel(x, y)), Hex(expected)) << x << "," << y;
    }
  }
}

TEST(Primitives, RoundedOnlyWhenAskedAndWithACornerSize) {
  struct Row {
    Bool16 rounded;
    int16_t corner;
    bool cornerPainted;
  };
  const Row rows[] = {
      {kFalse, 6, true},     // square: CornerRounded is ignored
      {kTrue, 0, true},      // rounded with corner 0 is square
      {kTrue, 6, false},     // a real corner leaves (0, 0) alone
      {Bool16(1), 6, true},  // only -1 is true
  };
  for (const Row& r : rows) {
    PrimitiveBench t;
    t.probe.CornerRounded() = r.corner;
    // With pen and fill equal the figure has a single colour, so (0, 0) alone tells a square box
    // from a rounded one, and the centre pixel shows that the box was drawn at all.
    t.probe.DrawBox(int16_t(0), int16_t(0), int16_t(20), int16_t(10), int16_t(1), kPen, kPen,
                    r.rounded);
    EXPECT_EQ(t.surface.Pixel(0, 0) == kPen, r.cornerPainted)
        << "rounded " << r.rounded << " corner " << r.corner;
    EXPECT_EQ(t.surface.Pixel(10, 5), kPen) << "equal pen and fill give a solid box";
  }
}

TEST(Primitives, ALineCoversItsRowUpToTheEndPoint) {
  PrimitiveBench t;
  const auto before = t.Selected();
  // The line runs from x 0 to x 30 and has to fill columns 0 to 29, so a caller passes the surface
  // width, not the width less one, to reach the last column.
  t.probe.DrawLine(int16_t(0), int16_t(1), int16_t(30), int16_t(1), int16_t(1), kPen);
  EXPECT_EQ(t.Selected(), before);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(t.surface.Pixel(x, y), y == 1 ? kPen : t.kFill) << x << "," << y;
  // The end point itself is not painted.
  PrimitiveBench u;
  u.probe.DrawLine(int16_t(2), int16_t(4), int16_t(2), int16_t(9), int16_t(1), kPen);
  // From row 4 to row 9 the line covers 9 - 4 = 5 pixels, rows 4 to 8. The bounds agree, since the
  // right and bottom of a RECT are exclusive.
  EXPECT_EQ(u.surface.Count(kPen), 5);
  EXPECT_EQ(u.surface.BoundsOf(kPen), (RECT{2, 4, 3, 9}));
}

TEST(Primitives, AFramePaintsOnlyTheOuterRing) {
  PrimitiveBench t;
  const auto before = t.Selected();
  const auto objects = platform::LiveObjects();
  // The frame spans the whole bench, so its far edges must land on column 29 and row 15. Unlike
  // DrawBox it leaves the inside as it was, which the loop checks pixel by pixel.
  t.probe.DrawFrame(int16_t(0), int16_t(0), int16_t(30), int16_t(16), kPen);
  EXPECT_EQ(t.Selected(), before);
  EXPECT_EQ(platform::LiveObjects(), objects);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool ring = x == 0 || y == 0 || x == 29 || y == 15;
      ASSERT_EQ(t.surface.Pixel(x, y), ring ? kPen : t.kFill) << x << "," << y;
    }
}

// =============================================================================================
// Released looks
// =============================================================================================
TEST(ReleasedLooks, ThreeDHasFourBandsOfBorderWidth) {
  // With a width of 2 each side has an outer and an inner band of two pixels, and the face starts
  // at the fifth pixel. Top and left use the light pair of colours, bottom and right the dark
  // pair.
  Scene s(40, 20, 0);
  s.probe.BorderWidth() = 2;
  s.Redraw();
  // Left to right through the middle row, then top to bottom through the middle column.
  const COLORREF across[] = {kBorder, kBorder, kLight, kLight, kBack};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Hex(s.At(i, 10)), Hex(across[i])) << "x " << i;
  const COLORREF back[] = {kDark, kDark, kMedium, kMedium, kBack};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Hex(s.At(39 - i, 10)), Hex(back[i])) << "x " << 39 - i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Hex(s.At(20, i)), Hex(across[i])) << "y " << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Hex(s.At(20, 19 - i)), Hex(back[i])) << "y " << 19 - i;
  // The outer band's dark part starts BW in from the top-left corner.
  EXPECT_EQ(s.At(1, 19), kBorder);
  EXPECT_EQ(s.At(2, 19), kDark);
  EXPECT_EQ(s.At(39, 1), kBorder);
  EXPECT_EQ(s.At(39, 2), kDark);
}

// A width of 0 has to leave out the bands altogether, corners included. Styles 1 and 3 differ:
// there a width of 0 still gives an outline of one pixel, as the table in
// FlatAndXPOfficeOutlineOnlyWithTheBorder shows.
TEST(ReleasedLooks, ThreeDWithBorderWidthZeroShowsOnlyTheFace) {
  Scene s(40, 20, 0);
  s.probe.BorderWidth() = 0;
  s.Redraw();
  for (uint32_t p : s.Pixels()) ASSERT_EQ(Hex(p), Hex(kBack));
}

TEST(ReleasedLooks, ThreeDDefaultButtonRingIsDrawnWithAndWithoutBorder) {
  for (int32_t event : {0, 1}) {
    Scene s(40, 20, 0);
    s.probe.BorderWidth() = 1;
    s.probe.BorderDrawEvent() = event;
    // The ring follows the host's ambient value and not BorderDrawEvent, so it must appear for
    // both events, while the bands of the border appear for event 0 and are missing for event 1.
    s.host.displayAsDefault = kTrue;
    s.Redraw();
    ExpectColumn(s, 0, 0, 20, kDark, "ring");
    ExpectRow(s, 0, 0, 40, kDark, "ring");
    ExpectRow(s, 19, 0, 40, kDark, "ring");
    // Everything else moves one pixel in.
    EXPECT_EQ(Hex(s.At(1, 10)), Hex(event == 0 ? kBorder : kBack)) << "event " << event;
    EXPECT_EQ(Hex(s.At(2, 10)), Hex(event == 0 ? kLight : kBack)) << "event " << event;
    EXPECT_EQ(Hex(s.At(3, 10)), Hex(kBack));
    // On this side the outer band has the ring's colour, so with event 0 the two rightmost
    // columns, 39 and 38, are both dark. With event 1 the face already starts at column 38.
    EXPECT_EQ(Hex(s.At(38, 10)), Hex(event == 0 ? kDark : kBack));
  }
}

TEST(ReleasedLooks, FlatAndXPOfficeOutlineOnlyWithTheBorder) {
  struct Row {
    int32_t style;
    int32_t event;
    int16_t bw;
    int outline;  // pixels of outline at the left edge
  };
  // Event 1 hides the outline whatever the width. With event 0 the outline is as wide as
  // BorderWidth, but at least one pixel, so widths 0 and 1 look the same at the left edge.
  const Row rows[] = {
      {1, 1, 10, 0}, {3, 1, 10, 0}, {1, 0, 0, 1},   {3, 0, 0, 1},
      {1, 0, 1, 1},  {3, 0, 3, 3},  {1, 0, 10, 10},
  };
  for (const Row& r : rows) {
    // The height of 24 keeps row 12 clear of the widest outline. At width 10 the top part ends at
    // row 9 and the bottom part starts at row 14, so row 12 crosses just the left edge and the
    // face.
    Scene s(40, 24, r.style);
    s.probe.BorderDrawEvent() = r.event;
    s.probe.BorderWidth() = r.bw;
    s.Redraw();
    for (int x = 0; x < 12; ++x)
      ASSERT_EQ(Hex(s.At(x, 12)), Hex(x < r.outline ? kMedium : kBack))
          << "style " << r.style << " event " << r.event << " bw " << r.bw << " x " << x;
  }
}

// Styles 0 to 5 take their face from RgbBackOver while hovered; the XP styles keep RgbBack on
// row 1.
TEST(ReleasedLooks, HoverChangesTheFaceColourOfStylesZeroToFive) {
  for (int32_t style = 0; style <= 5; ++style) {
    for (int32_t event : {0, 1}) {
      Scene s(40, 20, style);
      s.Set({.over = true});
      s.probe.BorderDrawEvent() = event;
      s.Redraw();
      // The XP styles show their face colour plainly on the line along column 1.
      const bool xp = style == 2 || style == 5;
      EXPECT_EQ(Hex(xp ? s.At(1, 10) : s.At(20, 10)), Hex(kBackOver))
          << "style " << style << " event " << event;
      // The range ends before column 37, which is W - 3 and belongs to the right bevel in the
      // released looks tested below.
      if (xp) ExpectRow(s, 1, 2, 37, kBack, "row 1");
    }
  }
}

TEST(ReleasedLooks, XPStandardRowsFollowTheModeZeroTable) {
  constexpr int W = 40, H = 20;
  Scene s(W, H, 2);
  s.Redraw();
  const auto shade = Shades(kBack, 0);
  // The step must be narrowed to float to match the painted rows. For H = 20 it is 15 / 14, stored
  // slightly low, so y = 7 gives just under 7.5 and row 8 takes entry 7. In double the product
  // would be 7.5, which rounds to even and takes entry 8.
  const float step = float(15.0 / (H - 6));
  for (int y = 1; y <= H - 6; ++y) {  // row H - 4 is painted over by the bevel
    const size_t index = size_t(std::nearbyint(double(step) * y));
    EXPECT_EQ(Hex(s.At(5, y + 1)), Hex(shade[index])) << "row " << y + 1;
  }
  ExpectRow(s, 1, 2, W - 3, kBack, "row 1");
  ExpectRow(s, H - 4, 2, W - 3, shade[15], "bevel");
  ExpectRow(s, H - 3, 2, W - 3, shade[16], "bevel");
  ExpectRow(s, H - 2, 2, W - 2, shade[17], "bevel");
  // The right bevel uses the same entries as the bottom one at equal distance from the frame: 16
  // next to it and 15 one pixel further in. The ranges of rows and columns do not overlap, so each
  // pixel has one expected colour.
  ExpectColumn(s, W - 2, 2, H - 2, shade[16], "right bevel");
  ExpectColumn(s, W - 3, 1, H - 3, shade[15], "right bevel");
  ExpectColumn(s, 1, 2, H - 2, kBack, "left line");
  // The frame ranges leave out the four corner pixels, because the corner step gives those the
  // transparent colour. XPCornersShowTheTransparentColourAfterEveryXPLook checks them.
  ExpectColumn(s, 0, 1, H - 1, kBorder, "frame");
  ExpectRow(s, 0, 1, W - 1, kBorder, "frame");
  ExpectRow(s, H - 1, 1, W - 1, kBorder, "frame");
}

TEST(ReleasedLooks, XPStrongDarkensRowByRowFromTheFace) {
  constexpr int W = 40, H = 20;
  Scene s(W, H, 5);
  s.Redraw();
  // At H = 20 the step is 6.4. Row 2 (y = 1) is 6 darker than the face in each channel, and row 15
  // (y = 14) is 90 darker, since 89.6 rounds to 90.
  const float step = float(128.0 / H);
  COLORREF last = 0;
  for (int y = 1; y <= H - 5; ++y) {
    const int d = -int(std::nearbyint(double(step) * y));
    last = Shifted(kBack, d, d, d);
    // The last pass, y = H - 5, works out the colour of row H - 4, which the bevel covers. That
    // colour is not compared, but it must still be computed: the bevel shades are offsets from it,
    // at H = 20 from the face less 96.
    if (y + 1 < H - 4) {
      EXPECT_EQ(Hex(s.At(5, y + 1)), Hex(last)) << "row " << y + 1;
    }
  }
  EXPECT_EQ(Hex(s.At(5, H - 4)), Hex(Shifted(last, -12, -15, -17)));
  EXPECT_EQ(Hex(s.At(5, H - 3)), Hex(Shifted(last, -22, -27, -33)));
  EXPECT_EQ(Hex(s.At(5, H - 2)), Hex(Shifted(last, -32, -37, -43)));
  EXPECT_EQ(Hex(s.At(W - 2, 10)), Hex(Shifted(last, -22, -27, -33)));
  EXPECT_EQ(Hex(s.At(W - 3, 10)), Hex(Shifted(last, -12, -15, -17)));
  EXPECT_EQ(Hex(s.At(1, 10)), Hex(kBack));
}

// Below six pixels the gradient loop does not run and the bevel is derived from black.
TEST(ReleasedLooks, XPStrongBelowSixPixelsDerivesTheBevelFromBlack) {
  // The gradient runs from y = 1 to H - 5, which is 0 here, so there is no pass and the starting
  // colour 0 stays. A height of 6 would already give one pass.
  Scene s(20, 5, 5);
  s.Redraw();
  EXPECT_EQ(Hex(s.At(5, 1)), Hex(Shifted(0, -12, -15, -17)));  // row H - 4 = 1
  EXPECT_EQ(Hex(s.At(5, 3)), Hex(Shifted(0, -32, -37, -43)));
}

TEST(Looks, XPCornersShowTheTransparentColourAfterEveryXPLook) {
  for (int32_t style : {2, 5}) {
    for (const State& st : {State{}, State{.pressed = true}, State{.over = true}}) {
      Scene s(30, 16, style);
      s.Set(st);
      s.Redraw();
      for (auto [x, y] : {std::pair{0, 0}, {29, 0}, {0, 15}, {29, 15}})
        EXPECT_EQ(Hex(s.At(x, y)), Hex(kTransparent))
            << "style " << style << " at " << x << "," << y << " pressed " << st.pressed;
      // The pixel diagonally inside each corner takes the border colour, which closes the outline
      // around the cut corner. Both loops run for released, pressed and hovered, so each of these
      // looks must be followed by the corner step.
      for (auto [x, y] : {std::pair{1, 1}, {28, 1}, {1, 14}, {28, 14}})
        EXPECT_EQ(Hex(s.At(x, y)), Hex(kBorder)) << "style " << style << " at " << x << "," << y;
    }
  }
}

// XP Standard, XP Strong and the Office 2003 styles never consult BorderDrawEvent.
TEST(Looks, ShadedStylesIgnoreBorderDrawEvent) {
  for (int32_t style : {2, 5, 6, 7, 8, 9}) {
    for (const State& st : {State{}, State{.pressed = true}, State{.over = true}}) {
      // Holds the picture for event 0, against which the other events are compared. It is declared
      // per state because released, pressed and hovered are not expected to match each other.
      std::vector<uint32_t> first;
      for (int32_t event : {0, 1, 3, 6}) {
        Scene s(36, 18, style);
        s.Set(st);
        s.probe.BorderDrawEvent() = event;
        s.Redraw();
        if (first.empty()) first = s.Pixels();
        EXPECT_EQ(s.Pixels(), first) << "style " << style << " event " << event;
      }
    }
  }
}

TEST(ReleasedLooks, OfficeEdgesByMember) {
  constexpr int W = 36, H = 18;
  const auto shade = Shades(kBack, 1);
  // At H = 18 the step is about 1.39, so row 4 takes entry 6 (5.56 rounded) and row 16 takes entry
  // 22. Row 17 is outside the loop because the bottom line covers it with entry 25.
  const float step = float(25.0 / H);
  for (int32_t style = 6; style <= 9; ++style) {
    Scene s(W, H, style);
    s.Redraw();
    // Style 6 has neither edge line, 7 has both, 8 just the left and 9 just the right. The left
    // line lies on column 1, so column 0 keeps the gradient colour in all four styles.
    const bool left = style == 7 || style == 8;
    const bool right = style == 7 || style == 9;
    for (int y = 0; y < H - 1; ++y) {
      const COLORREF row = shade[size_t(std::nearbyint(double(step) * y))];
      EXPECT_EQ(Hex(s.At(0, y)), Hex(row)) << "style " << style << " row " << y;
      EXPECT_EQ(Hex(s.At(W / 2, y)), Hex(row)) << "style " << style << " row " << y;
      if (y >= 1) {
        EXPECT_EQ(Hex(s.At(1, y)), Hex(left ? shade[0] : row)) << "style " << style;
        EXPECT_EQ(Hex(s.At(W - 1, y)), Hex(right ? shade[25] : row)) << "style " << style;
      }
    }
    ExpectRow(s, H - 1, 1, W - 1, shade[25], "bottom line");
  }
}

// At 25 pixels the step is exactly 1: row y takes entry y, and entry 25 falls below the surface.
TEST(ReleasedLooks, OfficeAtHeight25PaintsEntryYOnRowY) {
  Scene s(30, 25, 6);
  s.Redraw();
  const auto shade = Shades(kBack, 1);
  for (int y = 0; y < 24; ++y) EXPECT_EQ(Hex(s.At(10, y)), Hex(shade[size_t(y)])) << "row " << y;
  // The bottom line starts at column 1, so on the last row column 0 still shows the gradient's
  // entry 24 while column 10 shows the line's entry 25.
  EXPECT_EQ(Hex(s.At(0, 24)), Hex(shade[24]));
  EXPECT_EQ(Hex(s.At(10, 24)), Hex(shade[25]));
}

// Hovered (and pressed), the inner field at 42 pixels has the step 0.5: halves go to even.
TEST(Looks, OfficeInnerFieldAtHeight42RoundsHalvesToEven) {
  for (bool pressed : {false, true}) {
    constexpr int W = 30, H = 42;
    Scene s(W, H, 6);
    s.Set({.pressed = pressed, .over = true});
    s.Redraw();
    const auto outer = Shades(kBack, 1);
    // The pressed base lowers green by 31 and blue by 64 but leaves red alone. This is why the red
    // check at the end of the loop can use RgbBackOver for both states.
    const auto inner = Shades(pressed ? Shifted(kBackOver, 0, -31, -64) : kBackOver, 2);
    ExpectRow(s, 0, 0, W, outer[0], "row 0");
    ExpectRow(s, 1, 0, W, outer[1], "row 1");
    ExpectRow(s, H - 2, 0, W, outer[24], "row H - 2");
    ExpectRow(s, H - 1, 0, W, outer[25], "row H - 1");
    ExpectRow(s, 2, 0, W, kBorder, "frame top");
    ExpectRow(s, H - 3, 0, W, kBorder, "frame bottom");
    ExpectColumn(s, 0, 2, H - 2, kBorder, "frame left");
    ExpectColumn(s, W - 1, 2, H - 2, kBorder, "frame right");
    EXPECT_EQ(Hex(s.At(5, 3)), Hex(inner[2])) << "pressed " << pressed;
    // Row 5 is the telling one: 0.5 * 5 = 2.5 goes to 2, where rounding halves up would give 3.
    // Rows 3 and 7 (1.5 to 2, 3.5 to 4) come out the same under both rules.
    EXPECT_EQ(Hex(s.At(5, 5)), Hex(inner[2])) << "pressed " << pressed;
    EXPECT_EQ(Hex(s.At(5, 7)), Hex(inner[4])) << "pressed " << pressed;
    for (int y = 3; y < H - 3; ++y) {
      // The index counts rows from the top of the surface, not of the inner field. The field
      // therefore starts at entry 2 on row 3 and ends at entry 19 on row 38.
      EXPECT_EQ(Hex(s.At(5, y)), Hex(inner[size_t(std::nearbyint(0.5 * y))])) << "row " << y;
      EXPECT_EQ(GetRValue(s.At(5, y)), GetRValue(kBackOver)) << "row " << y;
    }
  }
}

TEST(ReleasedLooks, MacOutlineAndBevel) {
  constexpr int W = 40, H = 20;
  Scene s(W, H, 4);
  s.Redraw();
  ExpectColumn(s, 0, 0, H, 0, "black outline");
  ExpectRow(s, 0, 0, W, 0, "black outline");
  ExpectRow(s, 2, 3, W - 3, kBorder, "top bevel");
  ExpectColumn(s, 2, 2, H - 3, kBorder, "left bevel");
  ExpectColumn(s, W - 3, 2, H - 3, kMedium, "right bevel");
  ExpectRow(s, H - 3, 3, W - 3, kMedium, "bottom bevel");
  ExpectColumn(s, W - 2, 2, H - 2, kDark, "right shadow");
  ExpectRow(s, H - 2, 2, W - 2, kDark, "bottom shadow");
  // Single pixels at the joins: a light one just inside the top-left bevel and a medium one just
  // inside the bottom-right bevel. At (37, 17), where both medium lines stop, the shadow colour
  // shows.
  EXPECT_EQ(s.At(3, 3), kBorder);
  EXPECT_EQ(s.At(W - 4, H - 4), kMedium);
  EXPECT_EQ(s.At(W - 3, H - 3), kDark);
  EXPECT_EQ(s.At(10, 10), kBack);
}

TEST(Looks, StylesOutsideTheEnumerationDrawNoFace) {
  for (int32_t style : {10, -1, 1000}) {
    for (const State& st : {State{}, State{.pressed = true}}) {
      Scene s(30, 16, style);
      s.Set(st);
      s.Redraw();
      // No face, bevel or outline may appear, but the repaint must still cover the surface with
      // the transparent colour. An unknown style value thus gives an empty button, pressed or not.
      for (uint32_t p : s.Pixels()) ASSERT_EQ(Hex(p), Hex(kTransparent)) << "style " << style;
    }
  }
}

// =============================================================================================
// Pressed looks
// =============================================================================================
TEST(PressedLooks, ThreeDShowsTwoSymmetricBandsEvenWithoutBorder) {
  for (int32_t event : {0, 1}) {
    Scene s(40, 20, 0);
    s.Set({.pressed = true});
    s.probe.BorderWidth() = 2;
    s.probe.BorderDrawEvent() = event;
    s.Redraw();
    // All four sides share this order, unlike the released look with its light and dark sides.
    // Event 1 would hide the released bands, yet it must not change these.
    const COLORREF bands[] = {kDark, kDark, kMedium, kMedium, kBack};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(Hex(s.At(i, 10)), Hex(bands[i])) << "event " << event << " x " << i;
      EXPECT_EQ(Hex(s.At(39 - i, 10)), Hex(bands[i])) << "event " << event;
      EXPECT_EQ(Hex(s.At(20, i)), Hex(bands[i])) << "event " << event;
      EXPECT_EQ(Hex(s.At(20, 19 - i)), Hex(bands[i])) << "event " << event;
    }
  }
}

TEST(PressedLooks, ThreeDDefaultButtonKeepsItsRing) {
  Scene s(40, 20, 0);
  s.Set({.pressed = true});
  s.probe.BorderWidth() = 2;
  s.host.displayAsDefault = kTrue;
  s.Redraw();
  // The ring of one pixel and the outer band of two have the same colour, which makes three dark
  // pixels. Two medium ones follow, and the face starts at pixel 5 instead of 4.
  const COLORREF across[] = {kDark, kDark, kDark, kMedium, kMedium, kBack};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Hex(s.At(i, 10)), Hex(across[i])) << "x " << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Hex(s.At(39 - i, 10)), Hex(across[i])) << "x " << 39 - i;
}

TEST(PressedLooks, FlatOutlineIsDarkAndHiddenWithoutBorder) {
  for (int32_t style : {1, 3}) {
    for (int32_t event : {0, 1}) {
      Scene s(40, 20, style);
      s.Set({.pressed = true});
      s.probe.BorderWidth() = 2;
      s.probe.BorderDrawEvent() = event;
      s.Redraw();
      // The pressed outline is dark where the released one is medium. Without the border the face
      // reaches the edge, so pixels 0 and 1 take the face colour and pixel 2 has it in both cases.
      const COLORREF edge = event == 0 ? kDark : kBack;
      EXPECT_EQ(Hex(s.At(0, 10)), Hex(edge)) << "style " << style << " event " << event;
      EXPECT_EQ(Hex(s.At(1, 10)), Hex(edge));
      EXPECT_EQ(Hex(s.At(2, 10)), Hex(kBack));
    }
  }
}

// Held under the pointer the face comes from RgbBackOver; a toggle that is on, not hovered,
// from RgbBack.
TEST(PressedLooks, FaceFollowsTheHoverColour) {
  struct Row {
    int32_t style;
    int x, y;  // a face pixel
    COLORREF (*face)(COLORREF);
  };
  // Styles 0, 1 and 3 show the base colour itself, while the XP styles show a darker shade of it.
  // For style 2 this is entry 16 of the mode 0 table, as the next test confirms at the same pixel.
  const Row rows[] = {
      {0, 20, 10, [](COLORREF c) { return c; }},
      {1, 20, 10, [](COLORREF c) { return c; }},
      {3, 20, 10, [](COLORREF c) { return c; }},
      {2, 20, 10, [](COLORREF c) { return Shifted(c, -29, -32, -41); }},
      {5, 20, 10, [](COLORREF c) { return Shifted(c, -26, -26, -26); }},
  };
  for (const Row& r : rows) {
    Scene held(40, 20, r.style);
    held.Set({.pressed = true, .over = true});
    held.Redraw();
    EXPECT_EQ(Hex(held.At(r.x, r.y)), Hex(r.face(kBackOver))) << "style " << r.style;
    Scene toggled(40, 20, r.style);
    // A toggle that is on must give the pressed look without a held button or the pointer over it,
    // so the base colour is the one thing that differs from the first scene.
    toggled.Set({.toggledOn = true});
    toggled.Redraw();
    EXPECT_EQ(Hex(toggled.At(r.x, r.y)), Hex(r.face(kBack))) << "style " << r.style;
  }
}

TEST(PressedLooks, XPStandardFirstRepaintOfAToggleThatIsOnIsComplete) {
  constexpr int W = 40, H = 20;
  Scene s(W, H, 2);
  // The table must be empty before the repaint. A released repaint beforehand would have filled it
  // and hidden a pressed look that relies on entries it did not build itself.
  ASSERT_TRUE(s.probe.ShadeTable().empty());
  s.Set({.toggledOn = true});
  s.Redraw();
  const auto shade = Shades(kBack, 0);
  EXPECT_EQ(Hex(s.At(20, 10)), Hex(shade[16]));
  ExpectRow(s, 1, 2, W - 2, shade[17], "top bevel");
  ExpectColumn(s, 1, 2, H - 2, shade[17], "left bevel");
  ExpectRow(s, H - 3, 2, W - 1, shade[15], "bottom line");
  ExpectRow(s, H - 2, 2, W - 2, shade[10], "bottom line");
  ExpectColumn(s, 0, 1, H - 1, kBorder, "frame");
}

TEST(PressedLooks, XPStrongColoursComeFromTheFace) {
  constexpr int W = 40, H = 20;
  Scene s(W, H, 5);
  s.Set({.pressed = true});
  s.Redraw();
  // Face, bevels and bottom lines are all offsets from RgbBack itself. In the released look the
  // bevel is instead derived from the last row of the gradient, so it depends on the height as
  // well.
  EXPECT_EQ(Hex(s.At(20, 10)), Hex(Shifted(kBack, -26, -26, -26)));
  ExpectRow(s, 1, 2, W - 2, Shifted(kBack, -41, -47, -58), "top bevel");
  ExpectColumn(s, 1, 2, H - 2, Shifted(kBack, -41, -47, -58), "left bevel");
  ExpectRow(s, H - 3, 2, W - 1, Shifted(kBack, -15, -15, -21), "bottom line");
  ExpectRow(s, H - 2, 2, W - 2, Shifted(kBack, -12, -12, -17), "bottom line");
}

TEST(PressedLooks, MacHighlightStopsShortOfTheCorners) {
  struct Row {
    int16_t corner;
    int from, to;  // rows of the right highlight
  };
  // The right highlight is shortened at both ends by a third of the corner size, rounded to a
  // whole pixel. Corner 6 cuts 2 rows, leaving 2 to 17, and corner 8 cuts 3, leaving 3 to 16.
  const Row rows[] = {{0, 0, 20}, {6, 2, 18}, {8, 3, 17}};  // 8 / 3 = 2.67 -> 3
  const COLORREF highlight = Shifted(kMedium, 22, 22, 22);
  for (const Row& r : rows) {
    constexpr int W = 40, H = 20;
    Scene s(W, H, 4);
    s.Set({.pressed = true});
    s.probe.CornerRounded() = r.corner;
    s.Redraw();
    for (int y = 0; y < H; ++y) {
      if (y == H - 3) continue;  // the bottom highlight crosses here
      // Comparing both truth values also fails when the highlight shows up on a row where it
      // should have stopped.
      EXPECT_EQ(s.At(W - 3, y) == highlight, y >= r.from && y < r.to)
          << "corner " << r.corner << " row " << y;
    }
    ExpectRow(s, H - 3, 2, W - 3, highlight, "bottom highlight");
    EXPECT_EQ(Hex(s.At(20, 10)), Hex(kMedium)) << "the face is RgbBorderMedium";
  }
}

TEST(PressedLooks, OfficeLooksTheSameHoveredOrNot) {
  for (int32_t style = 6; style <= 9; ++style) {
    Scene plain(36, 24, style);
    plain.Set({.pressed = true});
    plain.Redraw();
    Scene over(36, 24, style);
    over.Set({.pressed = true, .over = true});
    over.Redraw();
    // The hovered press builds its inner field from RgbBackOver, so equal pixels mean that a press
    // without hover does the same and does not fall back to RgbBack.
    EXPECT_EQ(plain.Pixels(), over.Pixels()) << "style " << style;
  }
}

}  // namespace
}  // namespace larkspur
