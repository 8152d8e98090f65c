// Icon objects and DrawIconEx beyond the reference drawings: the flags, failure values, odd
// sizes and surfaces, and the object accounting.
#include <gtest/gtest.h>

#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"

namespace larkspur {
namespace {

using namespace gdi;

constexpr COLORREF kFill = RGB(0, 128, 128);

// A colour surface in a memory context, filled with kFill.
struct Canvas {
  Canvas(int w, int h, bool mono = false) : width(w), height(h) {
    dc = CreateCompatibleDC(HDC{});
    bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : platform::CreateBitmap32(w, h, nullptr);
    old = SelectObject(dc, bitmap);
    const HBRUSH brush = CreateSolidBrush(mono ? RGB(255, 255, 255) : kFill);
    const RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  int width, height;
  HDC dc;
  HBITMAP bitmap, old;
};

// A 2 x 2 icon: red opaque, green opaque, transparent (mask 1, colour black), inverting (mask 1,
// colour white).
HICON SmallIcon() {
  const uint32_t colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), 0, RGB(255, 255, 255)};
  const uint8_t mask[] = {0, 0, 1, 1};
  return platform::CreateIcon32(2, 2, colours, mask, false);
}

TEST(DrawIconEx, FlagsChooseTheHalvesThatAreDrawn) {
  const COLORREF inverted = kFill ^ 0xFFFFFF;
  struct Row {
    uint32_t flags;
    COLORREF want[4];
  };
  const Row rows[] = {
      {DI_NORMAL, {RGB(255, 0, 0), RGB(0, 255, 0), kFill, inverted}},
      {DI_MASK, {0, 0, kFill, kFill}},
      {DI_IMAGE, {RGB(255, 0, 0), RGB(0, 255, 0), 0, RGB(255, 255, 255)}},
      {0, {kFill, kFill, kFill, kFill}},
  };
  const HICON icon = SmallIcon();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    Canvas canvas(2, 2);
    EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, HBRUSH{}, row.flags));
    EXPECT_EQ(canvas.At(0, 0), row.want[0]);
    EXPECT_EQ(canvas.At(1, 0), row.want[1]);
    EXPECT_EQ(canvas.At(0, 1), row.want[2]);
    EXPECT_EQ(canvas.At(1, 1), row.want[3]);
  }
  DestroyIcon(icon);
}

TEST(DrawIconEx, FlickerFreeBrushFillsTheRectangleFirst) {
  const HICON icon = SmallIcon();
  const HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  Canvas canvas(3, 3);
  EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 2, 2, 0, brush, DI_NORMAL));
  EXPECT_EQ(canvas.At(0, 1), RGB(10, 20, 30));
  EXPECT_EQ(canvas.At(1, 1), RGB(10, 20, 30) ^ 0xFFFFFF);
  EXPECT_EQ(canvas.At(2, 2), kFill);
  DeleteObject(brush);
  DestroyIcon(icon);
}

TEST(DrawIconEx, BadArgumentsFailAndHugeSizesAreClipped) {
  const HICON icon = SmallIcon();
  Canvas canvas(4, 4);
  EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, icon, -1, 2, 0, HBRUSH{}, DI_NORMAL));
  EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, icon, 2, -1, 0, HBRUSH{}, DI_NORMAL));
  EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, HICON{}, 2, 2, 0, HBRUSH{}, DI_NORMAL));
  EXPECT_FALSE(DrawIconEx(HDC{}, 0, 0, icon, 2, 2, 0, HBRUSH{}, DI_NORMAL));
  EXPECT_EQ(canvas.At(0, 0), kFill);
  // Stretched to two billion pixels a side, of which the surface shows the top-left quarter.
  EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 2000000000, 2000000000, 0, HBRUSH{}, DI_NORMAL));
  EXPECT_EQ(canvas.At(3, 3), RGB(255, 0, 0));
  EXPECT_TRUE(DrawIconEx(canvas.dc, INT32_MIN, INT32_MAX, icon, 0, 0, 0, HBRUSH{}, DI_NORMAL));
  DestroyIcon(icon);
  EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, icon, 2, 2, 0, HBRUSH{}, DI_NORMAL));
  EXPECT_FALSE(DestroyIcon(icon));
}

TEST(DrawIconEx, OntoAMonochromeSurface) {
  const HICON icon = SmallIcon();
  Canvas canvas(2, 2, /*mono=*/true);
  EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, HBRUSH{}, DI_NORMAL));
  EXPECT_EQ(canvas.At(0, 0), 0u);         // red is nearer black
  EXPECT_EQ(canvas.At(0, 1), 0xFFFFFFu);  // kept
  EXPECT_EQ(canvas.At(1, 1), 0u);         // inverted white
  DestroyIcon(icon);
}

// The icon's own alpha decides, not its mask; alpha 0 leaves the destination untouched.
TEST(DrawIconEx, AlphaIconsBlendAndKeepTheSurfaceTopByte) {
  const uint32_t colours[] = {0xFF0000FF, 0x00FFFFFF, 0x80FFFFFF};
  const uint8_t mask[] = {1, 0, 0};
  const HICON icon = platform::CreateIcon32(3, 1, colours, mask, true);
  Canvas canvas(3, 1);
  EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, HBRUSH{}, DI_NORMAL));
  const platform::Bitmap& b = platform::Resolve(canvas.bitmap)->ForReading();
  EXPECT_EQ(b.Row(0)[0], RGB(255, 0, 0));
  EXPECT_EQ(b.Row(0)[1], kFill);
  // 255 * 128 / 255 + c * 127 / 255, each rounded: 128 + 0, 128 + 64, 128 + 64.
  EXPECT_EQ(b.Row(0)[2], RGB(128, 192, 192));
  DestroyIcon(icon);
}

TEST(IconObjects, MadeFromBitmapsAndGivenBackAsCopies) {
  const platform::ObjectCounts start = platform::LiveObjects();
  // Without a colour bitmap the mask is twice as high: AND rows, then the XOR image.
  const uint8_t rows[] = {0x40, 0, 0x00, 0, 0x80, 0, 0xC0, 0};  // 2 x 4, rows padded to 16 bits
  const HBITMAP doubleMask = CreateBitmap(2, 4, 1, 1, rows);
  ICONINFO info;
  info.hbmMask = doubleMask;
  const HICON mono = CreateIconIndirect(&info);
  ASSERT_TRUE(mono);
  const platform::Icon* icon = platform::Resolve(mono);
  EXPECT_EQ(icon->width, 2);
  EXPECT_EQ(icon->height, 2);
  EXPECT_EQ(icon->mask, (std::vector<uint8_t>{0, 1, 0, 0}));
  EXPECT_EQ(icon->color, (std::vector<uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF}));
  EXPECT_FALSE(icon->hasAlpha);

  ICONINFO copy;
  ASSERT_TRUE(GetIconInfo(mono, &copy));
  EXPECT_EQ(platform::Resolve(copy.hbmMask)->ForReading().Bits(), icon->mask);
  EXPECT_EQ(platform::Resolve(copy.hbmColor)->ForReading().Pixels(), icon->color);
  // The copies make an equal icon again.
  const HICON again = CreateIconIndirect(&copy);
  ASSERT_TRUE(again);
  EXPECT_EQ(platform::Resolve(again)->color, icon->color);
  EXPECT_EQ(platform::Resolve(again)->mask, icon->mask);

  // A 32-bit colour bitmap with any top byte set carries alpha.
  const uint32_t argb[] = {0x80FFFFFF, 0, 0, 0};
  const HBITMAP colour = platform::CreateBitmap32(2, 2, argb);
  ICONINFO alpha;
  alpha.hbmColor = colour;
  alpha.hbmMask = copy.hbmMask;
  const HICON withAlpha = CreateIconIndirect(&alpha);
  ASSERT_TRUE(withAlpha);
  EXPECT_TRUE(platform::Resolve(withAlpha)->hasAlpha);

  // Sizes that do not fit together, a missing mask and stale handles fail.
  ICONINFO bad;
  bad.hbmColor = colour;
  EXPECT_FALSE(CreateIconIndirect(&bad));
  bad.hbmMask = CreateBitmap(3, 2, 1, 1, nullptr);
  EXPECT_FALSE(CreateIconIndirect(&bad));
  EXPECT_FALSE(CreateIconIndirect(nullptr));
  EXPECT_FALSE(GetIconInfo(HICON{}, &copy));

  for (HGDIOBJ o : {HGDIOBJ(doubleMask), HGDIOBJ(copy.hbmMask), HGDIOBJ(copy.hbmColor),
                    HGDIOBJ(colour), HGDIOBJ(bad.hbmMask)})
    EXPECT_TRUE(DeleteObject(o));
  for (HICON i : {mono, again, withAlpha}) EXPECT_TRUE(DestroyIcon(i));
  EXPECT_EQ(platform::LiveObjects(), start);
}

}  // namespace
}  // namespace larkspur
