// BitBlt against a plain per-pixel model: every raster operation, clipping, overlapping copies,
// the colour <-> monochrome rules and the failure values.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"

namespace larkspur {
namespace {

using namespace gdi;

// A memory context holding a bitmap of its own, filled with pseudo-random pixels.
class Surface {
 public:
  Surface(int w, int h, bool mono, uint32_t seed) : w_(w), h_(h) {
    dc_ = CreateCompatibleDC(HDC{});
    bitmap_ = mono ? CreateBitmap(w, h, 1, 1, nullptr) : platform::CreateBitmap32(w, h, nullptr);
    old_ = SelectObject(dc_, bitmap_);
    std::mt19937 rng(seed);
    platform::Bitmap& b = Bits();
    for (size_t i = 0; i < b.Count(); ++i) {
      if (mono) {
        b.MonoData()[i] = uint8_t(rng() & 1);
      } else {
        b.Data()[i] = rng();  // top bytes too: operations must carry all 32 bits
      }
    }
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC dc() const { return dc_; }
  platform::Bitmap& Bits() const { return platform::Resolve(bitmap_)->ForEditing(); }
  void Set(const std::vector<uint32_t>& pixels) {
    platform::Bitmap& b = Bits();
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (b.Mono()) {
        b.MonoData()[i] = uint8_t(pixels[i]);
      } else {
        b.Data()[i] = pixels[i];
      }
    }
  }
  // A pixel as a 32-bit word; a monochrome pixel as 0 or 1.
  uint32_t At(int x, int y) const {
    platform::Bitmap& b = Bits();
    return b.Mono() ? b.MonoRow(y)[x] : b.Row(y)[x];
  }
  std::vector<uint32_t> Snapshot() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) out.push_back(At(x, y));
    return out;
  }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_, old_;
};

// The raster operation bit by bit from its truth table: bit (4P + 2S + D) of the code's third
// byte. The plain model every fast row loop is checked against.
uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d, int bits) {
  const unsigned code = (rop >> 16) & 0xFF;
  uint32_t out = 0;
  for (int i = 0; i < bits; ++i) {
    const unsigned index = (((p >> i) & 1) << 2) | (((s >> i) & 1) << 1) | ((d >> i) & 1);
    out |= uint32_t((code >> index) & 1) << i;
  }
  return out;
}

DWORD RopWithCode(unsigned code) {
  return DWORD(code) << 16;
}

TEST(BitBlt, EveryRasterOperationFollowsItsTruthTable) {
  // Colour and monochrome, with a pattern brush selected so pattern operations are covered too.
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    Surface src(9, 7, mono, 1);
    const COLORREF brushColour = mono ? RGB(255, 255, 255) : RGB(0x5A, 0xC3, 0x0F);
    const HBRUSH brush = CreateSolidBrush(brushColour);
    for (unsigned code = 0; code < 256; ++code) {
      Surface dest(9, 7, mono, 100 + code);
      const HBRUSH oldBrush = SelectObject(dest.dc(), brush);
      const std::vector<uint32_t> before = dest.Snapshot();
      ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 9, 7, src.dc(), 0, 0, RopWithCode(code)));
      const uint32_t pattern = mono ? 1 : brushColour;
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
          const uint32_t want = Rop3(RopWithCode(code), pattern, src.At(x, y),
                                     before[size_t(y) * 9 + size_t(x)], mono ? 1 : 32);
          ASSERT_EQ(dest.At(x, y), want)
              << "code 0x" << std::hex << code << " at " << std::dec << x << ", " << y;
        }
      SelectObject(dest.dc(), oldBrush);
    }
    DeleteObject(brush);
  }
}

TEST(BitBlt, OperationsWithoutSourceNeedNone) {
  Surface dest(4, 3, false, 7);
  for (const DWORD rop : {BLACKNESS, WHITENESS, DSTINVERT}) {
    EXPECT_TRUE(BitBlt(dest.dc(), 0, 0, 4, 3, HDC{}, 0, 0, rop)) << std::hex << rop;
  }
  EXPECT_EQ(dest.At(0, 0), 0u);  // BLACKNESS, WHITENESS, DSTINVERT: 0 -> ~0 -> 0
  EXPECT_FALSE(BitBlt(dest.dc(), 0, 0, 4, 3, HDC{}, 0, 0, SRCCOPY));
}

TEST(BitBlt, StaleHandlesFailAndEmptySizesSucceed) {
  Surface dest(4, 4, false, 1), src(4, 4, false, 2);
  const HDC gone = CreateCompatibleDC(HDC{});
  DeleteDC(gone);
  EXPECT_FALSE(BitBlt(gone, 0, 0, 4, 4, src.dc(), 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(dest.dc(), 0, 0, 4, 4, gone, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(HDC{0x12345678}, 0, 0, 4, 4, src.dc(), 0, 0, SRCCOPY));
  const std::vector<uint32_t> before = dest.Snapshot();
  for (const auto& [w, h] : {std::pair{0, 4}, {4, 0}, {-3, 4}, {4, -1}, {INT_MIN, INT_MIN}}) {
    EXPECT_TRUE(BitBlt(dest.dc(), 0, 0, w, h, src.dc(), 0, 0, SRCCOPY)) << w << " x " << h;
  }
  EXPECT_EQ(dest.Snapshot(), before);
}

// Destination pixels whose destination or source position lies outside its surface are left
// as they were; every other pixel of the rectangle is copied.
TEST(BitBlt, ClipsToBothSurfaces) {
  struct Case {
    int x, y, w, h, sx, sy;
  };
  const Case cases[] = {
      {2, 1, 5, 4, 0, 0},
      {-3, -2, 8, 6, 0, 0},
      {6, 5, 9, 9, 1, 1},
      {1, 1, 6, 5, -4, -3},
      {0, 0, 10, 8, 3, 2},
      {-20, -20, 5, 5, 0, 0},
      {10, 8, 4, 4, 0, 0},
      {0, 0, 4, 4, 7, 6},
      {0, 0, INT_MAX, INT_MAX, 0, 0},
      {INT_MIN, INT_MIN, 4, 4, 0, 0},
      {INT_MAX, 0, INT_MAX, 4, 0, 0},
      {2, 2, 4, 4, INT_MIN, 0},
      {3, 3, 4, 4, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " from "
                                    << c.sx << "," << c.sy);
    Surface dest(10, 8, false, 3), src(7, 6, false, 4);
    const std::vector<uint32_t> before = dest.Snapshot();
    ASSERT_TRUE(BitBlt(dest.dc(), c.x, c.y, c.w, c.h, src.dc(), c.sx, c.sy, SRCCOPY));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) {
        const int64_t sx = int64_t(x) - c.x + c.sx, sy = int64_t(y) - c.y + c.sy;
        const bool inside = x >= c.x && int64_t(x) < int64_t(c.x) + c.w && y >= c.y &&
                            int64_t(y) < int64_t(c.y) + c.h && sx >= 0 && sx < 7 && sy >= 0 &&
                            sy < 6;
        const uint32_t want = inside ? src.At(int(sx), int(sy)) : before[size_t(y) * 10 + x];
        ASSERT_EQ(dest.At(x, y), want) << "at " << x << ", " << y;
      }
  }
}

// Within one surface the source is read as it was before the transfer, in every direction.
TEST(BitBlt, OverlappingCopyWithinOneSurface) {
  for (const bool mono : {false, true}) {
    for (const auto& [dx, dy] : {std::pair{2, 1}, {-2, -1}, {3, -2}, {-1, 2}, {0, 0}}) {
      SCOPED_TRACE(testing::Message() << (mono ? "mono " : "colour ") << dx << "," << dy);
      Surface s(12, 9, mono, 5);
      const std::vector<uint32_t> before = s.Snapshot();
      ASSERT_TRUE(BitBlt(s.dc(), 2 + dx, 2 + dy, 7, 5, s.dc(), 2, 2, SRCCOPY));
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
          const int sx = x - dx, sy = y - dy;
          const bool inside = x >= 2 + dx && x < 9 + dx && y >= 2 + dy && y < 7 + dy;
          const uint32_t want =
              inside ? before[size_t(sy) * 12 + size_t(sx)] : before[size_t(y) * 12 + size_t(x)];
          ASSERT_EQ(s.At(x, y), want) << "at " << x << ", " << y;
        }
    }
  }
}

// Colour to monochrome: 1 exactly where the source pixel's colour (top byte aside) is the
// source context's background colour; the text colours play no part.
TEST(BitBlt, ColourToMonochromeMatchesTheSourceBackground) {
  Surface src(4, 1, false, 0), dest(4, 1, true, 0);
  platform::Bitmap& pixels = src.Bits();
  pixels.Row(0)[0] = 0x00FF00FF;
  pixels.Row(0)[1] = 0xFFFF00FF;  // same colour, another top byte
  pixels.Row(0)[2] = 0x00FE00FF;  // one step off
  pixels.Row(0)[3] = 0x00FFFFFF;
  SetBkColor(src.dc(), RGB(255, 0, 255));
  SetTextColor(src.dc(), RGB(255, 255, 255));
  SetBkColor(dest.dc(), RGB(1, 2, 3));
  SetTextColor(dest.dc(), RGB(255, 0, 255));
  ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dest.Snapshot(), (std::vector<uint32_t>{1, 1, 0, 0}));

  // The converted source then takes part in the operation like any monochrome source.
  dest.Set({1, 1, 1, 1});
  ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 0x00220326));
  EXPECT_EQ(dest.Snapshot(), (std::vector<uint32_t>{0, 0, 1, 1}));
}

// Monochrome to colour: 0 becomes the destination's text colour and 1 its background colour,
// whatever colours the source context has.
TEST(BitBlt, MonochromeToColourUsesTheDestinationColours) {
  Surface src(2, 1, true, 0), dest(2, 1, false, 0);
  src.Set({0, 1});
  SetTextColor(src.dc(), RGB(9, 9, 9));
  SetBkColor(src.dc(), RGB(8, 8, 8));
  SetTextColor(dest.dc(), RGB(200, 30, 60));
  SetBkColor(dest.dc(), RGB(40, 110, 220));
  ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 2, 1, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dest.Snapshot(), (std::vector<uint32_t>{RGB(200, 30, 60), RGB(40, 110, 220)}));

  // SRCAND with default colours: 0 -> black clears, 1 -> white keeps.
  Surface keep(2, 1, false, 0);
  keep.Set({0x123456, 0x654321});
  ASSERT_TRUE(BitBlt(keep.dc(), 0, 0, 2, 1, src.dc(), 0, 0, SRCAND));
  EXPECT_EQ(keep.Snapshot(), (std::vector<uint32_t>{0, 0x654321}));
}

TEST(BitBlt, ScreenContextTakesPartLikeAnySurface) {
  const HDC screen = GetDC(HWND{});
  Surface dest(3, 3, false, 9);
  EXPECT_TRUE(BitBlt(dest.dc(), 0, 0, 3, 3, screen, 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(screen, 0, 0, 3, 3, dest.dc(), 0, 0, SRCCOPY));
  ReleaseDC(HWND{}, screen);
}

}  // namespace
}  // namespace larkspur
