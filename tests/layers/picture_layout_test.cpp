// DrawPicture: margins, the caption areas, the picture chains, placement and drop.
//
// The position of the painted picture is read back from the surface: a solid picture of a colour
// nothing else draws lands exactly on (PicX, PicY, PicX + W, PicY + H).
#include <gtest/gtest.h>

#include "larkspur/enums.h"
#include "tests/layers/layers.h"

namespace larkspur::layers {
namespace {

constexpr COLORREF kPic = RGB(200, 30, 30);
// Used as RgbMask. It occurs in none of the pictures drawn here, so no picture pixel can match the
// mask colour.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// ---------------------------------------------------------------------------------------------
// Positions and areas: all nine positions, with and without offsets, in every drop mode
// ---------------------------------------------------------------------------------------------
// A 100 x 40 button with margin 3 (inner area L 3, T 3, R 97, B 37) and a 16 x 12 picture.
enum class Area { Above, Below, Left, Right, TopRightLeft };

// One placement with the four areas it should leave for the caption. Without offsets the columns
// are 3, 50 - 8 = 42 and 97 - 16 = 81, and the rows are 3, 20 - 6 = 14 and 37 - 12 = 25; an offset
// is added to these. The areas are given as shapes, which Expected turns into rectangles for the
// row's picX and picY.
struct PositionRow {
  int32_t position;
  int16_t ox, oy;
  int16_t picX, picY;  // undropped
  Area top, left, right, bottom;
};

// clang-format off
constexpr PositionRow kPositionRows[] = {
    // position                  OX  OY  PicX PicY  AreaTop             AreaLeft            AreaRight           AreaBottom
    {alignment::kTopLeft,         0,  0,   3,  3,  Area::Right,        Area::Right,        Area::Right,        Area::Below},
    {alignment::kTopLeft,         1, -2,   4,  1,  Area::Right,        Area::Right,        Area::Right,        Area::Below},
    {alignment::kTopCenter,       0,  0,  42,  3,  Area::Left,         Area::Left,         Area::Right,        Area::Below},
    {alignment::kTopCenter,       1, -2,  43,  1,  Area::Left,         Area::Left,         Area::Right,        Area::Below},
    {alignment::kTopRight,        0,  0,  81,  3,  Area::TopRightLeft, Area::TopRightLeft, Area::TopRightLeft, Area::Below},
    {alignment::kTopRight,        1, -2,  82,  1,  Area::TopRightLeft, Area::TopRightLeft, Area::TopRightLeft, Area::Below},
    {alignment::kMiddleLeft,      0,  0,   3, 14,  Area::Above,        Area::Right,        Area::Right,        Area::Below},
    {alignment::kMiddleLeft,      1, -2,   4, 12,  Area::Above,        Area::Right,        Area::Right,        Area::Below},
    {alignment::kMiddleCenter,    0,  0,  42, 14,  Area::Above,        Area::Left,         Area::Right,        Area::Below},
    {alignment::kMiddleCenter,    1, -2,  43, 12,  Area::Above,        Area::Left,         Area::Right,        Area::Below},
    {alignment::kMiddleRight,     0,  0,  81, 14,  Area::Above,        Area::Left,         Area::Left,         Area::Below},
    {alignment::kMiddleRight,     1, -2,  82, 12,  Area::Above,        Area::Left,         Area::Left,         Area::Below},
    {alignment::kBottomLeft,      0,  0,   3, 25,  Area::Above,        Area::Right,        Area::Right,        Area::Right},
    {alignment::kBottomLeft,      1, -2,   4, 23,  Area::Above,        Area::Right,        Area::Right,        Area::Right},
    {alignment::kBottomCenter,    0,  0,  42, 25,  Area::Above,        Area::Left,         Area::Right,        Area::Right},
    {alignment::kBottomCenter,    1, -2,  43, 23,  Area::Above,        Area::Left,         Area::Right,        Area::Right},
    {alignment::kBottomRight,     0,  0,  81, 25,  Area::Above,        Area::Left,         Area::Left,         Area::Above},
    {alignment::kBottomRight,     1, -2,  82, 23,  Area::Above,        Area::Left,         Area::Left,         Area::Above},
    // Values outside the enumeration place like Bottom Right.
    {9,                           0,  0,  81, 25,  Area::Above,        Area::Left,         Area::Left,         Area::Above},
    {-1,                          1, -2,  82, 23,  Area::Above,        Area::Left,         Area::Left,         Area::Above},
};
// clang-format on

RECT Expected(Area area, int32_t picX, int32_t picY) {
  constexpr int32_t L = 3, T = 3, R = 97, B = 37, W = 16, H = 12;
  // Each area is the inner area cut at one edge of the picture. The cut follows the picture's
  // offset while the other three edges stay on the margins. For Top Left with offset 1, -2, Right
  // starts at 4 + 16 = 20 and Below at 1 + 12 = 13.
  switch (area) {
    case Area::Above:
      return {L, T, R, picY};
    case Area::Below:
      return {L, picY + H, R, B};
    case Area::Left:
      return {L, T, picX, B};
    case Area::Right:
      return {picX + W, T, R, B};
    case Area::TopRightLeft:
      // Unlike Left, this cut ignores the offset. With offset 1 the picture starts at 82, but the
      // area still ends at 97 - 16 = 81.
      return {L, T, R - W, B};
  }
  return {};
}

TEST(DrawPicturePlacement, NinePositionsWithOffsetsInEveryDropMode) {
  struct DropCase {
    int32_t mode;
    int16_t moves;  // how far the picture moves with DropDepth 2
  };
  // The caption-only mode is the one that leaves the picture in place. It has to be tested with
  // the drop active, otherwise a 0 would prove nothing.
  constexpr DropCase kDrops[] = {{drop_mode::kCaptionAndPicture, 2},
                                 {drop_mode::kOnlyCaption, 0},
                                 {drop_mode::kOnlyPicture, 2}};
  for (const PositionRow& row : kPositionRows) {
    for (const DropCase& drop : kDrops) {
      SCOPED_TRACE(::testing::Message() << "position " << row.position << " offset " << row.ox
                                        << "," << row.oy << " drop mode " << drop.mode);
      LayerBench bench(100, 40);
      ButtonProbe& p = bench.probe;
      // A border that is drawn insets the content by its width plus 1. Width 2 gives the margin of
      // 3 on which the position table is built.
      p.BorderDrawEvent() = events::kAlways;
      p.BorderWidth() = 2;
      p.Picture() = SolidPicture(16, 12, kPic);
      p.RgbMask() = kMagenta;
      p.PicturePosition() = row.position;
      p.PictureOffsetX() = row.ox;
      p.PictureOffsetY() = row.oy;
      // The drop is active without a press, so the button stays in its normal state and paints
      // Picture.
      p.DropEvent() = events::kAlways;
      p.DropMode() = drop.mode;
      p.DropDepth() = 2;

      p.DrawPicture();

      const int32_t x = row.picX + drop.moves, y = row.picY + drop.moves;
      EXPECT_EQ(bench.surface.BoundsOf(kPic), (RECT{x, y, x + 16, y + 12}));
      // The bounds alone would also match a picture with holes. The count shows that all 192
      // pixels arrived. The furthest case, 82 + 2 + 16 = 100, just fits the surface, so nothing is
      // clipped.
      EXPECT_EQ(bench.surface.Count(kPic), 16 * 12);
      // The areas follow the undropped picture.
      EXPECT_EQ(p.AreaTop(), Expected(row.top, row.picX, row.picY));
      EXPECT_EQ(p.AreaLeft(), Expected(row.left, row.picX, row.picY));
      EXPECT_EQ(p.AreaRight(), Expected(row.right, row.picX, row.picY));
      EXPECT_EQ(p.AreaBottom(), Expected(row.bottom, row.picX, row.picY));
      // The caption keeps the inner area: it is not changed by the picture.
      EXPECT_EQ(p.CaptionRect(), (RECT{3, 3, 97, 37}));
    }
  }
}

// DropMode is left as the button sets it, and the first row shows that this includes the picture.
// The margin is 0 here, so the left edge of the picture is the drop itself: 5 or 0.
TEST(DrawPicturePlacement, TheDropAppliesOnlyWhileItsConditionHolds) {
  struct Row {
    int32_t dropEvent;
    Bool16 pressed;
    int16_t expectedX;
  };
  constexpr Row kRows[] = {
      {events::kOnClick, kTrue, 5},
      {events::kOnClick, kFalse, 0},
      {events::kNever, kTrue, 0},
      {7, kTrue, 0},  // outside the enumeration: never
  };
  for (const Row& row : kRows) {
    LayerBench bench(40, 20);
    ButtonProbe& p = bench.probe;
    p.Picture() = SolidPicture(8, 8, kPic);
    p.PicturePosition() = alignment::kTopLeft;
    p.DropEvent() = row.dropEvent;
    p.DropDepth() = 5;
    p.IsPressed() = row.pressed;
    // A pressed button looks at PictureDown before Picture. With the same object in both slots,
    // pressed and released rows paint the same thing and differ in position alone.
    p.PictureDown() = p.Picture();
    p.DrawPicture();
    EXPECT_EQ(bench.surface.BoundsOf(kPic).left, row.expectedX) << "event " << row.dropEvent;
  }
}

// Centred forms: the halves are taken separately in double precision and rounded half to even.
TEST(DrawPicturePlacement, CentredPositionsRoundHalvesToEven) {
  struct Row {
    int16_t buttonWidth;
    int pictureWidth;
    int16_t offset;
    int32_t expectedX;
  };
  // Whole-number halves would fail here: 75 / 2 - 16 / 2 would be 37 - 8 = 29, not 30. The offset
  // is added before rounding, so 29.5 + 1 = 30.5 gives 30, whereas rounding first would give 30 +
  // 1 = 31. In the same way -1 gives 28 and not 29.
  constexpr Row kRows[] = {
      {75, 16, 0, 30},   // 37.5 - 8 = 29.5
      {77, 16, 0, 30},   // 38.5 - 8 = 30.5
      {76, 15, 0, 30},   // 38 - 7.5 = 30.5
      {75, 16, 1, 30},   // 30.5
      {75, 16, -1, 28},  // 28.5
      {74, 16, 0, 29},   // exact
  };
  for (const Row& row : kRows) {
    LayerBench bench(row.buttonWidth, 20);
    ButtonProbe& p = bench.probe;
    p.Picture() = SolidPicture(row.pictureWidth, 4, kPic);
    p.PicturePosition() = alignment::kTopCenter;
    p.PictureOffsetX() = row.offset;
    p.DrawPicture();
    EXPECT_EQ(bench.surface.BoundsOf(kPic).left, row.expectedX)
        << "BW " << row.buttonWidth << " W " << row.pictureWidth << " OX " << row.offset;
  }
}

TEST(DrawPicturePlacement, VerticalCentringRoundsTheSameWay) {
  struct Row {
    int16_t buttonHeight;
    int pictureHeight;
    int32_t expectedY;
  };
  // The first two rows round in opposite directions, 10.5 down to 10 and 11.5 up to 12. Rounding
  // halves up would give 11 in the first, and rounding them down 11 in the second.
  constexpr Row kRows[] = {{25, 4, 10}, {27, 4, 12}, {26, 3, 12}};  // 10.5, 11.5, 11.5
  for (const Row& row : kRows) {
    LayerBench bench(20, row.buttonHeight);
    ButtonProbe& p = bench.probe;
    p.Picture() = SolidPicture(4, row.pictureHeight, kPic);
    p.PicturePosition() = alignment::kMiddleLeft;
    p.DrawPicture();
    EXPECT_EQ(bench.surface.BoundsOf(kPic).top, row.expectedY) << "BH " << row.buttonHeight;
  }
}

// A picture larger than the button is placed from its corner (negative here) and clipped.
TEST(DrawPicturePlacement, APictureLargerThanTheButtonIsClippedBySurface) {
  LayerBench bench(20, 10);
  ButtonProbe& p = bench.probe;
  // Red encodes the column and green the row, so a pixel on the surface tells which source pixel
  // it came from. The largest values, 29 * 8 = 232 and 15 * 8 = 120, still fit a byte.
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 30; ++x) pixels.push_back(RGB(uint8_t(x * 8), uint8_t(y * 8), 100));
  p.Picture() = BitmapPicture(30, 16, pixels);
  p.RgbMask() = kMagenta;
  p.PicturePosition() = alignment::kMiddleCenter;  // x R(10 - 15) = -5, y R(5 - 8) = -3
  p.DrawPicture();
  // With the corner at (-5, -3), surface pixel (0, 0) shows source pixel (5, 3) and pixel (19, 9)
  // shows source pixel (24, 12).
  EXPECT_EQ(bench.surface.Pixel(0, 0), RGB(5 * 8, 3 * 8, 100));
  EXPECT_EQ(bench.surface.Pixel(19, 9), RGB(24 * 8, 12 * 8, 100));
  // The areas are not limited to the button. They are cut at the picture's real edges, -5 and -5 +
  // 30 = 25 across, -3 and -3 + 16 = 13 down, so here the left and top areas end before they
  // begin.
  EXPECT_EQ(p.AreaLeft().right, -5);
  EXPECT_EQ(p.AreaTop().bottom, -3);
  EXPECT_EQ(p.AreaRight().left, 25);
  EXPECT_EQ(p.AreaBottom().top, 13);
}

// ---------------------------------------------------------------------------------------------
// Margins and the layout without a picture
// ---------------------------------------------------------------------------------------------
TEST(DrawPictureLayout, MarginsFollowTheBorderAndTheXPStyles) {
  struct Row {
    int32_t appearance;
    int32_t borderDrawEvent;
    int16_t borderWidth;
    int32_t margin;
  };
  // The margin is BorderWidth + 1 unless the event is Never, which gives 0. A negative width is
  // not raised to 0, so -3 gives -2. XPStandard and XPStrong take 3 whatever the event and width
  // say, while XPOffice follows the border like the other styles. The sum is 16-bit, so 32767 + 1
  // is not stored and the margin stays 0.
  constexpr Row kRows[] = {
      {appearance::k3d, events::kAlways, 2, 3},
      {appearance::k3d, events::kOnFocus, 0, 1},
      {appearance::k3d, 7, 4, 5},  // any value but Never insets
      {appearance::k3d, events::kNever, 5, 0},
      {appearance::kFlat, events::kAlways, -1, 0},
      {appearance::kMac, events::kAlways, -3, -2},
      {appearance::kXPStandard, events::kAlways, 9, 3},
      {appearance::kXPStandard, events::kNever, 9, 3},
      {appearance::kXPStrong, events::kNever, 0, 3},
      {appearance::kXPOffice, events::kAlways, 9, 10},
      {appearance::k3d, events::kAlways, 32767, 0},  // BorderWidth + 1 overflows
  };
  for (const Row& row : kRows) {
    LayerBench bench(60, 30);
    ButtonProbe& p = bench.probe;
    p.Appearance() = row.appearance;
    p.BorderDrawEvent() = row.borderDrawEvent;
    p.BorderWidth() = row.borderWidth;
    p.DrawPicture();
    const int32_t m = row.margin;
    // The margin is taken off on all four sides. The negative one makes the rectangle larger than
    // the button: (-2, -2, 62, 32).
    EXPECT_EQ(p.CaptionRect(), (RECT{m, m, 60 - m, 30 - m}))
        << "appearance " << row.appearance << " event " << row.borderDrawEvent << " width "
        << row.borderWidth;
  }
}

TEST(DrawPictureLayout, WithoutAnyPictureObjectTheFiveRectanglesAreTheInnerAreaWithOffsets) {
  LayerBench bench(80, 30);
  ButtonProbe& p = bench.probe;
  p.BorderDrawEvent() = events::kAlways;
  p.BorderWidth() = 1;
  p.CaptionOffsetX() = 4;
  p.CaptionOffsetY() = -3;
  p.DrawPicture();
  // The caption offsets move the left and top edges, while right and bottom stay at 80 - 2 and 30
  // - 2. The areas include the caption offsets in this case; with a picture they do not.
  const RECT inner{2 + 4, 2 - 3, 78, 28};
  EXPECT_EQ(p.CaptionRect(), inner);
  EXPECT_EQ(p.AreaTop(), inner);
  EXPECT_EQ(p.AreaLeft(), inner);
  EXPECT_EQ(p.AreaRight(), inner);
  EXPECT_EQ(p.AreaBottom(), inner);
  // The whole surface still has its fill colour, so the layout ran without painting anything.
  EXPECT_EQ(bench.surface.Count(LayerBench::kFill), 80 * 30);
}

// A new instance holds five empty pictures: one is chosen and laid out as 0 x 0.
TEST(DrawPictureLayout, AnEmptyPictureIsLaidOutAsZeroByZeroAndPaintsNothing) {
  LayerBench bench(80, 30);
  ButtonProbe& p = bench.probe;
  p.BorderDrawEvent() = events::kAlways;
  p.BorderWidth() = 1;
  // All five slots are filled, so whichever one the button's state selects, an empty picture is
  // what it finds.
  p.Picture() = MakeEmptyPicture();
  p.PictureDisabled() = MakeEmptyPicture();
  p.PictureDown() = MakeEmptyPicture();
  p.PictureOver() = MakeEmptyPicture();
  p.PictureFocus() = MakeEmptyPicture();
  p.PicturePosition() = alignment::kMiddleLeft;
  p.PictureOffsetX() = 5;
  p.CaptionOffsetX() = 4;
  p.DrawPicture();
  // AreaLeft is a copy of AreaRight = (MarginX + PictureOffsetX, MarginY, BW - M, BH - M).
  EXPECT_EQ(p.AreaRight(), (RECT{2 + 5, 2, 78, 28}));
  EXPECT_EQ(p.AreaLeft(), p.AreaRight());
  EXPECT_EQ(p.AreaTop(), (RECT{2, 2, 78, 15}));      // band above, PicY R(15 - 0)
  EXPECT_EQ(p.AreaBottom(), (RECT{2, 15, 78, 28}));  // band below
  // The two offsets stay apart. The caption offset 4 reaches this rectangle but none of the areas,
  // and the picture offset 5 moves AreaLeft and AreaRight but not this.
  EXPECT_EQ(p.CaptionRect(), (RECT{2 + 4, 2, 78, 28}));
  EXPECT_EQ(bench.surface.Count(LayerBench::kFill), 80 * 30);
}

// ---------------------------------------------------------------------------------------------
// The picture of the current state
// ---------------------------------------------------------------------------------------------
enum Slot : unsigned {
  // One bit per slot, so a row can give the set it holds as a mask: kAll & ~kDown is every slot
  // but PictureDown.
  kNone = 0,
  kDisabled = 1,
  kDown = 2,
  kOver = 4,
  kFocus = 8,
  kNormal = 16,
  kAll = 31,
};

// The first state that applies picks the chain, in this order: disabled, pressed or toggled on,
// pointer over, focus, normal. Disabled tries PictureDisabled, then Picture. Pressed tries
// PictureDown, PictureOver, then Picture. Over and focus try their own slot, then Picture. A chain
// does not pass on to the next state, so a button with pointer and focus but no PictureOver shows
// Picture, not PictureFocus.
struct ChainRow {
  const char* name;
  Bool16 enabled;
  Bool16 pressed, toggleMode, toggleValue, over, focus;
  unsigned held;  // slots holding an object
  Slot shown;     // kNone: nothing painted
};

// clang-format off
constexpr ChainRow kChainRows[] = {
    {"normal", kTrue, kFalse, kFalse, kFalse, kFalse, kFalse, kAll, kNormal},
    {"normal without Picture", kTrue, kFalse, kFalse, kFalse, kFalse, kFalse, kAll & ~kNormal, kNone},
    {"disabled", kFalse, kFalse, kFalse, kFalse, kFalse, kFalse, kAll, kDisabled},
    {"disabled beats every state", kFalse, kTrue, kTrue, kTrue, kTrue, kTrue, kAll, kDisabled},
    {"disabled without PictureDisabled", kFalse, kTrue, kFalse, kFalse, kTrue, kFalse, kAll & ~kDisabled, kNormal},
    {"disabled with neither", kFalse, kFalse, kFalse, kFalse, kFalse, kFalse, kDown | kOver | kFocus, kNone},
    {"pressed", kTrue, kTrue, kFalse, kFalse, kFalse, kFalse, kAll, kDown},
    {"pressed without PictureDown shows PictureOver", kTrue, kTrue, kFalse, kFalse, kFalse, kFalse, kAll & ~kDown, kOver},
    {"pressed with Picture only", kTrue, kTrue, kFalse, kFalse, kTrue, kTrue, kNormal | kFocus, kNormal},
    {"toggled on while released", kTrue, kFalse, kTrue, kTrue, kFalse, kFalse, kAll, kDown},
    {"toggle value without toggle mode", kTrue, kFalse, kFalse, kTrue, kFalse, kFalse, kAll, kNormal},
    {"toggle mode 1 is not true", kTrue, kFalse, 1, kTrue, kFalse, kFalse, kAll, kNormal},
    {"pressed beats over and focus", kTrue, kTrue, kFalse, kFalse, kTrue, kTrue, kAll, kDown},
    {"over", kTrue, kFalse, kFalse, kFalse, kTrue, kFalse, kAll, kOver},
    {"over beats focus", kTrue, kFalse, kFalse, kFalse, kTrue, kTrue, kAll, kOver},
    {"over without PictureOver", kTrue, kFalse, kFalse, kFalse, kTrue, kTrue, kAll & ~kOver, kNormal},
    {"focus", kTrue, kFalse, kFalse, kFalse, kFalse, kTrue, kAll, kFocus},
    {"focus without PictureFocus", kTrue, kFalse, kFalse, kFalse, kFalse, kTrue, kAll & ~kFocus, kNormal},
};
// clang-format on

TEST(DrawPictureChoice, EachStateTakesTheFirstHeldSlotOfItsChain) {
  // One colour per slot, so the colour that reaches the surface names the slot that was chosen.
  struct SlotColour {
    Slot slot;
    COLORREF color;
  };
  constexpr SlotColour kColours[] = {{kDisabled, RGB(128, 128, 128)},
                                     {kDown, RGB(0, 0, 200)},
                                     {kOver, RGB(0, 200, 0)},
                                     {kFocus, RGB(200, 200, 0)},
                                     {kNormal, RGB(200, 0, 0)}};
  for (const ChainRow& row : kChainRows) {
    SCOPED_TRACE(row.name);
    LayerBench bench(20, 20);
    ButtonProbe& p = bench.probe;
    bench.host.enabled = row.enabled;
    p.IsPressed() = row.pressed;
    p.ToggleMode() = row.toggleMode;
    p.ToggleValue() = row.toggleValue;
    p.MouseIsOver() = row.over;
    p.HasFocus() = row.focus;
    p.PicturePosition() = alignment::kTopLeft;
    p.RgbMask() = kMagenta;
    // Must stay in the order of kColours, because the loop below pairs the two arrays by index.
    PictureRef* slots[] = {&p.PictureDisabled(), &p.PictureDown(), &p.PictureOver(),
                           &p.PictureFocus(), &p.Picture()};
    for (size_t i = 0; i < 5; ++i)
      if (row.held & kColours[i].slot) *slots[i] = SolidPicture(6, 6, kColours[i].color);

    p.DrawPicture();

    // kNone matches no entry of kColours, so for such a row the fill colour remains the expected
    // one.
    COLORREF expected = LayerBench::kFill;
    for (const SlotColour& c : kColours)
      if (c.slot == row.shown) expected = c.color;
    // The picture covers (0, 0) to (6, 6) at the top left with no margin or drop, so this point
    // lies inside it whichever slot was used.
    EXPECT_EQ(bench.surface.Pixel(2, 2), expected);
  }
}

// An empty PictureOver counts as present: hovering shows no picture at all.
TEST(DrawPictureChoice, AnEmptySlotIsChosenAndShowsNothing) {
  LayerBench bench(20, 20);
  ButtonProbe& p = bench.probe;
  // Picture is filled to show that it does not step in. It would if PictureOver were null, as the
  // row "over without PictureOver" has it.
  p.Picture() = SolidPicture(6, 6, kPic);
  p.PictureOver() = MakeEmptyPicture();
  p.MouseIsOver() = kTrue;
  p.RgbMask() = kMagenta;
  p.DrawPicture();
  EXPECT_EQ(bench.surface.Count(kPic), 0);
  // Laid out as 0 x 0 at the top left corner.
  EXPECT_EQ(p.AreaRight(), (RECT{0, 0, 20, 20}));
  EXPECT_EQ(p.AreaBottom(), (RECT{0, 0, 20, 20}));
}

// A host that cannot tell whether it is enabled gets the disabled chain, as the caption gets the
// disabled colour.
TEST(DrawPictureChoice, AnUnreadableEnabledTakesTheDisabledChain) {
  LayerBench bench(20, 20);
  ButtonProbe& p = bench.probe;
  p.Picture() = SolidPicture(6, 6, kPic);
  // Both slots of the chain are held, in different colours. With Picture alone the enabled and the
  // disabled chain would look the same.
  p.PictureDisabled() = SolidPicture(6, 6, RGB(128, 128, 128));
  p.PicturePosition() = alignment::kTopLeft;
  bench.host.failing.insert("Enabled");
  p.DrawPicture();
  EXPECT_EQ(bench.surface.Pixel(0, 0), RGB(128, 128, 128));
}

// ---------------------------------------------------------------------------------------------
// Failures and overflow
// ---------------------------------------------------------------------------------------------
TEST(DrawPictureFailures, AnUnconvertibleSizeIsZero) {
  // The picture's size is converted through the host, one call for each axis. A failed call makes
  // that dimension 0 and leaves the other as it was.
  for (const char* failing : {"ScaleX", "ScaleY"}) {
    SCOPED_TRACE(failing);
    LayerBench bench(40, 20);
    ButtonProbe& p = bench.probe;
    p.Picture() = SolidPicture(8, 6, kPic);
    p.PicturePosition() = alignment::kTopLeft;
    bench.host.failing.insert(failing);
    p.DrawPicture();
    EXPECT_EQ(bench.surface.Count(kPic), 0);  // a 0-wide or 0-high paint
    // The comparison goes through string_view because == on two char pointers would compare
    // addresses, not text. If the width is lost, the right area starts at 0 and the bottom one
    // still at 6; if the height is lost, they start at 8 and 0.
    const bool widthLost = std::string_view(failing) == "ScaleX";
    EXPECT_EQ(p.AreaRight().left, widthLost ? 0 : 8);
    EXPECT_EQ(p.AreaBottom().top, widthLost ? 6 : 0);
  }
}

TEST(DrawPictureFailures, AnOverflowingSixteenBitSumSkipsItsAssignment) {
  {
    SCOPED_TRACE("MarginX + PictureOffsetX");
    LayerBench bench(40, 20);
    ButtonProbe& p = bench.probe;
    p.BorderDrawEvent() = events::kAlways;
    p.BorderWidth() = 2;
    p.Picture() = SolidPicture(8, 6, kPic);
    p.PicturePosition() = alignment::kTopLeft;
    // 3 + 32767 = 32770 does not fit 16 bits. The assignment is skipped as a whole, so PicX falls
    // back neither to the margin of 3 nor to a wrapped negative value. PicY is computed separately
    // and still becomes 3.
    p.PictureOffsetX() = 32767;
    p.DrawPicture();
    EXPECT_EQ(bench.surface.BoundsOf(kPic), (RECT{0, 3, 8, 9}));  // PicX keeps 0
  }
  {
    SCOPED_TRACE("BW - MarginX - W + OX narrowed to 16 bits");
    LayerBench bench(40, 20);
    ButtonProbe& p = bench.probe;
    p.Picture() = SolidPicture(8, 6, kPic);
    p.PicturePosition() = alignment::kTopRight;
    p.PictureOffsetX() = 32767;  // 40 - 0 - 8 + 32767 does not fit
    p.DrawPicture();
    // Y is 0 because the margin is 0. X is 0 because the sum, 32799, was not stored.
    EXPECT_EQ(bench.surface.BoundsOf(kPic), (RECT{0, 0, 8, 6}));
  }
  {
    SCOPED_TRACE("PicY + DropDepth");
    LayerBench bench(40, 20);
    ButtonProbe& p = bench.probe;
    p.BorderDrawEvent() = events::kAlways;
    p.BorderWidth() = 2;
    p.Picture() = SolidPicture(8, 6, kPic);
    p.PicturePosition() = alignment::kTopLeft;
    // One depth serves both axes. X starts far below zero so that adding 32767 stays in range
    // there, which leaves Y as the one sum that overflows.
    p.PictureOffsetX() = -32760;  // PicX 3 - 32760 = -32757, dropped to 10
    p.DropEvent() = events::kAlways;
    p.DropDepth() = 32767;  // PicY 3 + 32767 does not fit: stays 3
    p.DrawPicture();
    EXPECT_EQ(bench.surface.BoundsOf(kPic), (RECT{10, 3, 18, 9}));
  }
  {
    SCOPED_TRACE("MarginX + CaptionOffsetX");
    LayerBench bench(40, 20);
    ButtonProbe& p = bench.probe;
    p.BorderDrawEvent() = events::kAlways;
    p.BorderWidth() = 2;
    p.CaptionOffsetX() = 32767;
    // A recognisable old value. It shows that the skipped edge keeps what the rectangle held
    // before the call, rather than being reset to 0 or to the margin.
    p.CaptionRect() = RECT{77, 77, 77, 77};
    p.DrawPicture();
    EXPECT_EQ(p.CaptionRect(), (RECT{77, 3, 37, 17}));  // only the left edge is skipped
  }
}

TEST(DrawPictureFailures, LeavesNoDrawingObjectBehind) {
  LayerBench bench(40, 20);
  ButtonProbe& p = bench.probe;
  p.Picture() = SolidPicture(8, 6, kPic);
  // Counted after the picture is made, because its bitmap lives on past the call. Equal counts
  // then mean that whatever DrawPicture created for painting was released again.
  const platform::ObjectCounts before = platform::LiveObjects();
  p.DrawPicture();
  EXPECT_EQ(platform::LiveObjects(), before);
}

}  // namespace
}  // namespace larkspur::layers
