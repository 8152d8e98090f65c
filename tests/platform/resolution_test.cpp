// Resolution per context: what each kind of context and bitmap reports, how it passes from one
// to the next, the text it sizes, and form geometry at every resolution.
#include <gtest/gtest.h>

#include <cstring>

#include "larkspur/gdi.h"
#include "larkspur/resolution.h"
#include "platform/objects.h"

namespace larkspur::gdi {
namespace {

struct Caps {
  int x, y;
  friend bool operator==(const Caps&, const Caps&) = default;
};
Caps CapsOf(HDC dc) {
  return {GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
}

TEST(Resolution, PassesFromContextToContextAndThroughBitmaps) {
  const HDC screen = CreateCompatibleDC({});
  const HDC host = CreateCompatibleDCAt(192, 144);
  ASSERT_TRUE(screen && host);
  EXPECT_EQ(CapsOf(screen), (Caps{96, 96}));
  EXPECT_EQ(CapsOf(host), (Caps{192, 144}));

  // A host surface: a screen bitmap draws at the resolution of its context.
  const HBITMAP surface = CreateCompatibleBitmap({}, 8, 8);
  const HBITMAP keptHost = SelectObject(host, surface);
  EXPECT_EQ(CapsOf(host), (Caps{192, 144}));

  // What a repaint does: a screen context with a bitmap compatible with the host's surface.
  const HDC memory = CreateCompatibleDC({});
  const HBITMAP offscreen = CreateCompatibleBitmap(host, 8, 8);
  const HBITMAP keptMemory = SelectObject(memory, offscreen);
  EXPECT_EQ(CapsOf(memory), (Caps{192, 144})) << "the bitmap was made for the host's device";
  EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 32);
  SelectObject(memory, keptMemory);
  EXPECT_EQ(CapsOf(memory), (Caps{96, 96})) << "without it, the context's own";

  const HDC child = CreateCompatibleDC(host);
  EXPECT_EQ(CapsOf(child), (Caps{192, 144}));

  // The host's window moves to another screen: its surface follows, earlier bitmaps do not.
  EXPECT_TRUE(SetDCResolution(host, 120, 120));
  EXPECT_EQ(CapsOf(host), (Caps{120, 120}));
  SelectObject(memory, offscreen);
  EXPECT_EQ(CapsOf(memory), (Caps{192, 144}));
  SelectObject(memory, keptMemory);

  for (const Caps bad : {Caps{47, 96}, Caps{96, 481}, Caps{0, 0}, Caps{-96, 96}}) {
    EXPECT_FALSE(CreateCompatibleDCAt(bad.x, bad.y)) << bad.x << " x " << bad.y;
    EXPECT_FALSE(SetDCResolution(host, bad.x, bad.y)) << bad.x << " x " << bad.y;
  }
  EXPECT_EQ(CapsOf(host), (Caps{120, 120})) << "a refused change changes nothing";
  EXPECT_TRUE(SetDCResolution(host, kMinDpi, kMaxDpi));

  SelectObject(host, keptHost);
  for (HDC dc : {screen, host, memory, child}) DeleteDC(dc);
  DeleteObject(surface);
  DeleteObject(offscreen);
  EXPECT_FALSE(SetDCResolution(host, 96, 96)) << "a deleted context";
  EXPECT_EQ(GetDeviceCaps(host, LOGPIXELSY), 0);
}

// A font of default height is sized by the context it draws through, so two contexts of
// different resolutions sharing one font object each measure at their own, turn by turn.
TEST(Resolution, DefaultHeightTextFollowsTheContext) {
  LOGFONTA lf{};
  std::memcpy(lf.lfFaceName, "Arial", 6);
  const HFONT font = CreateFontIndirectA(&lf);
  const auto measure = [&](HDC dc) {
    const HFONT kept = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, u"Cancel", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, kept);
    return r;
  };
  const HDC low = CreateCompatibleDCAt(96, 96);
  const HDC high = CreateCompatibleDCAt(192, 192);
  const RECT atLow = measure(low), atHigh = measure(high);
  EXPECT_GT(atHigh.bottom, atLow.bottom * 3 / 2);
  EXPECT_GT(atHigh.right, atLow.right * 3 / 2);
  for (int turn = 0; turn < 3; ++turn) {
    EXPECT_EQ(measure(low), atLow);
    EXPECT_EQ(measure(high), atHigh);
  }
  DeleteDC(low);
  DeleteDC(high);
  DeleteObject(font);
}

}  // namespace
}  // namespace larkspur::gdi

namespace larkspur {
namespace {

TEST(FormGeometry, ScalesAsTwipsScaleRoundingHalvesToEven) {
  struct Row {
    int at96, dpi, scaled;
  };
  const Row rows[] = {
      {84, 96, 84},
      {84, 192, 168},
      {240, 120, 300},
      {25, 144, 38},  // 37.5 rounds up to even
      {27, 144, 40},  // 40.5 rounds down
      {1, 72, 1},
      {2, 72, 2},
      {3, 72, 2},
      {-30, 144, -45},
      {0, 480, 0},
      {32767, 480, 163835},
      {7, 100, 7},     // 7.29
      {84, 1000, 84},  // outside the range: 96 dpi
  };
  for (const Row& r : rows)
    EXPECT_EQ(ScaleDesignLength(r.at96, r.dpi), r.scaled) << r.at96 << " at " << r.dpi;
}

TEST(FormGeometry, ConvertsBackExactlyAtAndAbove96AndKeepsWhatWasReadBelow) {
  for (int dpi = gdi::kMinDpi; dpi <= gdi::kMaxDpi; ++dpi) {
    int lost = 0;
    for (int length = -200; length <= 4000; ++length) {
      const int scaled = ScaleDesignLength(length, dpi);
      if (DesignLengthOf(scaled, dpi) != length) ++lost;
      ASSERT_EQ(DesignLengthOf(scaled, dpi, length), length) << length << " at " << dpi;
    }
    if (dpi >= gdi::kDefaultDpi) {
      EXPECT_EQ(lost, 0) << "at " << dpi;
    }
  }
  // A length that changed is converted, not replaced by what was read.
  EXPECT_EQ(DesignLengthOf(100, 192, 84), 50);
}

}  // namespace
}  // namespace larkspur
