// The object model: defaults of a new context, accounting, selection and deletion rules, stale
// and wrong-type handles, and the sizes a bitmap may have.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"

namespace larkspur::gdi {
namespace {

using platform::LiveObjects;
using platform::ObjectCounts;

TEST(MemoryContext, StartsWithThePlatformDefaults) {
  const HDC dc = CreateCompatibleDC({});
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);  // a 1 x 1 monochrome bitmap
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1);
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  POINT position{-1, -1};
  EXPECT_TRUE(MoveToEx(dc, 3, 4, &position));
  EXPECT_EQ(position, (POINT{0, 0}));

  // The pen is black and the brush white: a box drawn on a 32-bit surface shows both.
  const HBITMAP bitmap = CreateBitmap(6, 5, 1, 32, nullptr);
  const HBITMAP original = SelectObject(dc, bitmap);
  ASSERT_TRUE(original);
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT all{0, 0, 6, 5};
  FillRect(dc, &all, red);
  EXPECT_TRUE(RoundRect(dc, 0, 0, 6, 5, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));
  SelectObject(dc, original);
  DeleteObject(red);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// Each creation and deletion shows in the count of its type, and nothing else moves.
TEST(Accounting, CountsEveryTypeOfObject) {
  const ObjectCounts start = LiveObjects();
  auto expectChange = [&](auto field, int delta) {
    ObjectCounts want = start;
    want.*field += delta;
    EXPECT_EQ(LiveObjects(), want);
  };
  const HDC dc = CreateCompatibleDC({});
  expectChange(&ObjectCounts::dcs, 1);
  EXPECT_TRUE(DeleteDC(dc));
  const HDC screen = GetDC({});
  expectChange(&ObjectCounts::screenDcs, 1);
  EXPECT_EQ(ReleaseDC({}, screen), 1);
  const HBITMAP bitmap = CreateCompatibleBitmap(HDC{}, 4, 4);
  expectChange(&ObjectCounts::bitmaps, 1);
  EXPECT_TRUE(DeleteObject(bitmap));
  const HPEN pen = CreatePen(PS_INSIDEFRAME, 3, 0);
  expectChange(&ObjectCounts::pens, 1);
  EXPECT_TRUE(DeleteObject(pen));
  const HBRUSH brush = CreateSolidBrush(0);
  expectChange(&ObjectCounts::brushes, 1);
  EXPECT_TRUE(DeleteObject(brush));
  LOGFONTA lf;
  lf.lfHeight = -11;
  const HFONT font = CreateFontIndirectA(&lf);
  expectChange(&ObjectCounts::fonts, 1);
  EXPECT_TRUE(DeleteObject(font));
  const HPALETTE palette = CreateHalftonePalette({});
  expectChange(&ObjectCounts::palettes, 1);
  EXPECT_TRUE(DeleteObject(palette));
  EXPECT_EQ(LiveObjects(), start);
}

// A context and a screen context each go back only the way they came.
TEST(Accounting, ContextsAreReleasedTheirOwnWay) {
  const ObjectCounts start = LiveObjects();
  const HDC memory = CreateCompatibleDC({});
  const HDC screen = GetDC({});
  EXPECT_EQ(ReleaseDC({}, memory), 0);
  EXPECT_FALSE(DeleteDC(screen));
  EXPECT_FALSE(DeleteObject(memory));  // contexts go with DeleteDC
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_EQ(ReleaseDC({}, screen), 1);
  EXPECT_FALSE(DeleteDC(memory));       // twice
  EXPECT_EQ(ReleaseDC({}, screen), 0);  // twice
  EXPECT_EQ(LiveObjects(), start);
}

// Deleting what is still selected fails and leaves the object usable; once it is no longer
// selected the same call succeeds.
TEST(Selection, DeletingASelectedObjectFails) {
  const HDC dc = CreateCompatibleDC({});
  const HPEN pen = CreatePen(PS_SOLID, 1, 0);
  const HBRUSH brush = CreateSolidBrush(0);
  LOGFONTA lf;
  const HFONT font = CreateFontIndirectA(&lf);
  const HPALETTE palette = CreateHalftonePalette(dc);
  const HBITMAP bitmap = CreateCompatibleBitmap(HDC{}, 3, 3);
  const HPEN oldPen = SelectObject(dc, pen);
  const HBRUSH oldBrush = SelectObject(dc, brush);
  const HFONT oldFont = SelectObject(dc, font);
  const HPALETTE oldPalette = SelectPalette(dc, palette, false);
  const HBITMAP oldBitmap = SelectObject(dc, bitmap);
  for (const HGDIOBJ o :
       {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(font), HGDIOBJ(palette), HGDIOBJ(bitmap)})
    EXPECT_FALSE(DeleteObject(o));
  // The stock objects a context starts with are never deleted.
  for (const HGDIOBJ o : {HGDIOBJ(oldPen), HGDIOBJ(oldBrush), HGDIOBJ(oldFont), HGDIOBJ(oldPalette),
                          HGDIOBJ(oldBitmap)})
    EXPECT_FALSE(DeleteObject(o));
  // A bitmap lives in one context at a time.
  const HDC other = CreateCompatibleDC({});
  EXPECT_FALSE(SelectObject(other, bitmap));
  DeleteDC(other);
  // Selecting returns what it replaces.
  EXPECT_EQ(SelectObject(dc, oldPen), pen);
  EXPECT_EQ(SelectObject(dc, oldBrush), brush);
  EXPECT_EQ(SelectObject(dc, oldFont), font);
  EXPECT_EQ(SelectPalette(dc, oldPalette, false), palette);
  EXPECT_EQ(SelectObject(dc, oldBitmap), bitmap);
  for (const HGDIOBJ o :
       {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(font), HGDIOBJ(palette), HGDIOBJ(bitmap)})
    EXPECT_TRUE(DeleteObject(o));
  DeleteDC(dc);
}

// A handle outlives its object: every later use fails, even after the slot is reused.
TEST(StaleHandles, FailAfterDeletionAndReuse) {
  const HDC dc = CreateCompatibleDC({});
  const HPEN first = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  ASSERT_TRUE(DeleteObject(first));
  const HPEN second = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));  // most likely the same slot
  EXPECT_NE(first, second);
  EXPECT_FALSE(SelectObject(dc, first));
  EXPECT_FALSE(DeleteObject(first));
  EXPECT_EQ(platform::Resolve(first), nullptr);
  ASSERT_NE(platform::Resolve(second), nullptr);
  EXPECT_EQ(platform::Resolve(second)->color, RGB(4, 5, 6));
  // The same bits under another type's name resolve to nothing.
  EXPECT_EQ(platform::Resolve(HBRUSH(second.value)), nullptr);
  EXPECT_FALSE(SelectObject(dc, HBRUSH(second.value)));
  EXPECT_FALSE(SelectObject(dc, HFONT(second.value)));
  EXPECT_FALSE(SelectObject(dc, HBITMAP(second.value)));
  EXPECT_FALSE(SelectPalette(dc, HPALETTE(second.value), false));
  // Garbage values.
  for (uint32_t v : {0u, 1u, 0xFFFFFFFFu, 0x3FFFFFFFu, 0x30000000u})
    EXPECT_FALSE(SelectObject(dc, HPEN(v))) << v;
  EXPECT_TRUE(DeleteObject(second));
  DeleteDC(dc);
  // A null handle names no object, even where the first slot of its table is free again.
  EXPECT_EQ(platform::Resolve(HDC{}), nullptr);
  EXPECT_EQ(platform::Resolve(HICON{}), nullptr);
  EXPECT_FALSE(DeleteDC(HDC{}));
}

TEST(StaleHandles, AttributeCallsFailOnADeletedContext) {
  const HDC dc = CreateCompatibleDC({});
  DeleteDC(dc);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), 0);
  EXPECT_EQ(GetBkMode(dc), 0);
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(GetTextColor(dc), CLR_INVALID);
  EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(GetBkColor(dc), CLR_INVALID);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
  EXPECT_FALSE(CreateCompatibleBitmap(dc, 4, 4));
  EXPECT_FALSE(CreateCompatibleDC(dc));
  EXPECT_FALSE(SelectPalette(dc, HPALETTE{}, false));
  EXPECT_EQ(RealizePalette(dc), 0xFFFFFFFFu);
}

// ---------------------------------------------------------------------------------------------
// Sizes
// ---------------------------------------------------------------------------------------------
TEST(Sizes, ZeroNegativeAndHugeBitmapsFail) {
  const ObjectCounts start = LiveObjects();
  struct Case {
    int width, height;
  } bad[] = {{0, 5},     {5, 0},     {-1, 5},        {5, -1},           {INT_MIN, INT_MIN},
             {16385, 1}, {1, 16385}, {16384, 16384}, {INT_MAX, INT_MAX}};
  for (const Case& c : bad) {
    EXPECT_FALSE(CreateCompatibleBitmap(HDC{}, c.width, c.height)) << c.width << "x" << c.height;
    EXPECT_FALSE(CreateBitmap(c.width, c.height, 1, 1, nullptr)) << c.width << "x" << c.height;
    EXPECT_FALSE(CreateBitmap(c.width, c.height, 1, 32, nullptr)) << c.width << "x" << c.height;
  }
  EXPECT_FALSE(CreateBitmap(4, 4, 2, 1, nullptr));  // planes
  EXPECT_FALSE(CreateBitmap(4, 4, 1, 8, nullptr));  // depth
  EXPECT_EQ(LiveObjects(), start);
  // The largest side, kept thin.
  const HBITMAP wide = CreateBitmap(16384, 1, 1, 32, nullptr);
  EXPECT_TRUE(wide);
  DeleteObject(wide);
}

TEST(Sizes, PenWidthsAndStyles) {
  EXPECT_FALSE(CreatePen(3, 1, 0));  // a dashed style we do not have
  for (int width : {0, 1, -3, INT_MAX, INT_MIN}) {
    const HPEN pen = CreatePen(PS_INSIDEFRAME, width, 0);
    ASSERT_TRUE(pen) << width;
    EXPECT_GE(platform::Resolve(pen)->width, 1) << width;
    DeleteObject(pen);
  }
  // A pen of enormous width fills what it covers and stays inside the box.
  const HDC dc = CreateCompatibleDC({});
  const HBITMAP bitmap = CreateBitmap(10, 8, 1, 32, nullptr);
  const HBITMAP oldBitmap = SelectObject(dc, bitmap);
  const HPEN pen = CreatePen(PS_INSIDEFRAME, INT_MAX, RGB(9, 9, 9));
  const HPEN oldPen = SelectObject(dc, pen);
  EXPECT_TRUE(RoundRect(dc, 1, 1, 9, 7, 4, 4));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(9, 9, 9));
  EXPECT_TRUE(MoveToEx(dc, 0, 3, nullptr));
  EXPECT_TRUE(LineTo(dc, 9, 3));  // a line as wide as a planet covers the surface
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(9, 9, 9));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBitmap);
  DeleteObject(pen);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// The slot table fills up: creations beyond it fail cleanly and everything can be deleted.
TEST(Sizes, RunningOutOfSlotsFailsCleanly) {
  const ObjectCounts start = LiveObjects();
  std::vector<HBRUSH> brushes;
  for (int i = 0; i < 70000; ++i) {
    const HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    if (!b) break;
    brushes.push_back(b);
  }
  EXPECT_LT(brushes.size(), 70000u);
  EXPECT_FALSE(CreateSolidBrush(0));
  for (const HBRUSH b : brushes) EXPECT_TRUE(DeleteObject(b));
  EXPECT_EQ(LiveObjects(), start);
  const HBRUSH again = CreateSolidBrush(0);
  EXPECT_TRUE(again);
  DeleteObject(again);
}

}  // namespace
}  // namespace larkspur::gdi
