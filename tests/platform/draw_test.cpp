// Drawing primitives beyond the reference pictures: clipping against an unclipped drawing, fast
// paths against plain per-pixel versions, the figure rules over a sweep of pens and corners,
// extreme coordinates, monochrome surfaces and failing handles.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"
#include "platform/raster.h"

namespace larkspur::gdi {
namespace {

constexpr COLORREF kPaper = RGB(245, 235, 200);  // shows every pixel a call leaves alone
constexpr COLORREF kInk = RGB(200, 30, 60);
constexpr COLORREF kFill = RGB(40, 110, 220);

// A memory context with a bitmap of its own, every pixel kPaper (or white/black when mono).
class Canvas {
 public:
  Canvas(int width, int height, bool mono = false) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC({});
    bitmap_ = CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
    old_ = SelectObject(dc_, bitmap_);
    const HBRUSH paper = CreateSolidBrush(mono ? RGB(0, 0, 0) : kPaper);
    const RECT all{0, 0, width, height};
    FillRect(dc_, &all, paper);
    DeleteObject(paper);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out.push_back(At(x, y));
    return out;
  }

  // Draws with a pen and brush of its own, selected for the call and deleted after it.
  void Box(int l, int t, int r, int b, int penWidth, int ew, int eh, int style = PS_INSIDEFRAME,
           COLORREF pen = kInk, COLORREF fill = kFill) {
    const HPEN p = CreatePen(style, penWidth, pen);
    const HBRUSH br = CreateSolidBrush(fill);
    const HPEN oldPen = SelectObject(dc_, p);
    const HBRUSH oldBrush = SelectObject(dc_, br);
    EXPECT_TRUE(RoundRect(dc_, l, t, r, b, ew, eh));
    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    EXPECT_TRUE(DeleteObject(p));
    EXPECT_TRUE(DeleteObject(br));
  }
  void Line(int x0, int y0, int x1, int y1, int penWidth, COLORREF color = kInk) {
    const HPEN p = CreatePen(PS_SOLID, penWidth, color);
    const HPEN oldPen = SelectObject(dc_, p);
    EXPECT_TRUE(MoveToEx(dc_, x0, y0, nullptr));
    EXPECT_TRUE(LineTo(dc_, x1, y1));
    SelectObject(dc_, oldPen);
    EXPECT_TRUE(DeleteObject(p));
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_, old_;
};

// ---------------------------------------------------------------------------------------------
// Clipping keeps a figure's shape: drawing through a small window onto a larger drawing gives
// the window's part of that drawing, for windows cutting the figure on every side.
// ---------------------------------------------------------------------------------------------
struct Figure {
  const char* name;
  std::function<void(Canvas&, int dx, int dy)> draw;  // draws shifted by (dx, dy)
};

TEST(Clipping, AWindowShowsThePartOfTheUnclippedDrawing) {
  const Figure figures[] = {
      {"box pen 1 corner 9",
       [](Canvas& c, int dx, int dy) { c.Box(dx, dy, dx + 50, dy + 30, 1, 9, 9); }},
      {"box pen 3 corner 12x7",
       [](Canvas& c, int dx, int dy) { c.Box(dx, dy, dx + 50, dy + 30, 3, 12, 7); }},
      {"box pen 4 square",
       [](Canvas& c, int dx, int dy) { c.Box(dx, dy, dx + 50, dy + 30, 4, 0, 0); }},
      {"solid wide box",
       [](Canvas& c, int dx, int dy) { c.Box(dx, dy, dx + 50, dy + 30, 5, 8, 8, PS_SOLID); }},
      {"lines",
       [](Canvas& c, int dx, int dy) {
         c.Line(dx, dy, dx + 50, dy + 29, 1);
         c.Line(dx + 49, dy, dx + 3, dy + 30, 1);
         c.Line(dx + 5, dy + 30, dx + 20, dy - 1, 1);
         c.Line(dx + 2, dy + 14, dx + 48, dy + 14, 1);
         c.Line(dx + 30, dy + 29, dx + 30, dy, 1);
       }},
      {"wide lines",
       [](Canvas& c, int dx, int dy) {
         c.Line(dx + 2, dy + 3, dx + 47, dy + 26, 2);
         c.Line(dx + 40, dy + 2, dx + 40, dy + 28, 2);
         c.Line(dx + 45, dy + 5, dx + 5, dy + 5, 3);
         c.Line(dx + 10, dy + 25, dx + 30, dy + 10, 3);
       }},
      {"focus",
       [](Canvas& c, int dx, int dy) {
         const RECT r{dx, dy, dx + 50, dy + 30};
         EXPECT_TRUE(DrawFocusRect(c.dc(), &r));
         const RECT s{dx + 7, dy + 4, dx + 43, dy + 25};
         EXPECT_TRUE(DrawFocusRect(c.dc(), &s));
       }},
      {"frame",
       [](Canvas& c, int dx, int dy) {
         const HBRUSH b = CreateSolidBrush(kInk);
         const RECT r{dx, dy, dx + 50, dy + 30};
         EXPECT_TRUE(FrameRect(c.dc(), &r, b));
         DeleteObject(b);
       }},
  };
  constexpr int kMargin = 20, kW = 50, kH = 30;
  for (const Figure& f : figures) {
    Canvas whole(kW + 2 * kMargin, kH + 2 * kMargin);
    f.draw(whole, kMargin, kMargin);
    // Windows of 24 x 14 pixels whose top-left corner walks across the figure.
    for (int wy = 0; wy <= kH + kMargin; wy += 7) {
      for (int wx = 0; wx <= kW + kMargin; wx += 9) {
        Canvas window(24, 14);
        f.draw(window, kMargin - wx, kMargin - wy);
        int differ = 0;
        for (int y = 0; y < 14; ++y)
          for (int x = 0; x < 24; ++x)
            if (window.At(x, y) != whole.At(wx + x, wy + y)) ++differ;
        EXPECT_EQ(differ, 0) << f.name << ", window at " << wx << "," << wy;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Fast paths against plain versions
// ---------------------------------------------------------------------------------------------
TEST(FastPaths, FillRectMatchesPixelByPixel) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(-20, 60);
  for (int round = 0; round < 200; ++round) {
    Canvas fast(41, 23), plain(41, 23);
    const RECT r{coord(random), coord(random), coord(random), coord(random)};
    const HBRUSH brush = CreateSolidBrush(kFill);
    EXPECT_EQ(FillRect(fast.dc(), &r, brush), 1);
    DeleteObject(brush);
    for (int y = std::min(r.top, r.bottom); y < std::max(r.top, r.bottom); ++y)
      for (int x = std::min(r.left, r.right); x < std::max(r.left, r.right); ++x)
        SetPixelV(plain.dc(), x, y, kFill);  // fails quietly off the surface
    ASSERT_EQ(fast.Pixels(), plain.Pixels())
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// A one-pixel line by the stated rule, one pixel per major step with the minor coordinate
// rounded (halves down), the end point left out; computed without the platform's stepping.
void PlainLine(Canvas& c, int x0, int y0, int x1, int y1) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
  for (int64_t k = 0; k < n; ++k) {
    auto roundDown = [&](int64_t num) {  // round(num / n), halves toward minus infinity
      const double exact = double(num) / double(n);
      const double below = std::floor(exact);
      return int64_t(exact - below > 0.5 ? below + 1 : below);
    };
    const int64_t x = xMajor ? x0 + (dx > 0 ? k : -k) : x0 + roundDown(k * dx);
    const int64_t y = xMajor ? y0 + roundDown(k * dy) : y0 + (dy > 0 ? k : -k);
    SetPixelV(c.dc(), int(x), int(y), kInk);
  }
}

TEST(FastPaths, LinesMatchThePlainRule) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coord(-30, 70);
  for (int round = 0; round < 400; ++round) {
    const int x0 = coord(random), y0 = coord(random) / 2, x1 = coord(random),
              y1 = coord(random) / 2;
    Canvas fast(40, 20), plain(40, 20);
    fast.Line(x0, y0, x1, y1, round % 2);  // width 0 and 1 alike
    PlainLine(plain, x0, y0, x1, y1);
    ASSERT_EQ(fast.Pixels(), plain.Pixels()) << x0 << "," << y0 << " to " << x1 << "," << y1;
  }
}

// Straight lines, the ones buttons draw most, in both directions and partly or wholly off the
// surface; the second line on a canvas finds its pixels in place, the first does not.
TEST(FastPaths, StraightLinesMatchThePlainRule) {
  std::mt19937 random(12);
  std::uniform_int_distribution<int> coord(-30, 70);
  for (int round = 0; round < 400; ++round) {
    Canvas fast(40, 20), plain(40, 20);
    for (int line = 0; line < 2; ++line) {
      const int a = coord(random), b = coord(random), at = coord(random) / 2 - 5;
      const bool horizontal = (round + line) % 3 != 0;
      const int x0 = horizontal ? a : at, y0 = horizontal ? at : a / 2;
      const int x1 = horizontal ? b : at, y1 = horizontal ? at : b / 2;
      fast.Line(x0, y0, x1, y1, round % 2);
      PlainLine(plain, x0, y0, x1, y1);
      ASSERT_EQ(fast.Pixels(), plain.Pixels())
          << "line " << line << ": " << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
  }
}

// Coverage as glyphs have it: mostly empty or full, the rest partial; pixels with top bytes set,
// since a pixel the coverage leaves alone keeps its top byte.
TEST(FastPaths, BlendCoverageMatchesBlendingPixelByPixel) {
  std::mt19937 random(14);
  auto byte = [&] { return uint8_t(random() & 0xFF); };
  for (int round = 0; round < 4000; ++round) {
    const size_t count = random() % 41;
    const uint32_t src = random() & 0xFFFFFF;
    std::vector<uint8_t> coverage(count);
    std::vector<uint32_t> row(count + 2);
    for (uint8_t& a : coverage) {
      const uint32_t kind = random() % 4;
      a = kind == 0 ? 0 : kind == 1 ? 255 : byte();
    }
    for (uint32_t& p : row) p = uint32_t(random());
    std::vector<uint32_t> expected = row;
    for (size_t i = 0; i < count; ++i)
      if (coverage[i] != 0) expected[i + 1] = platform::BlendPixel(row[i + 1], src, coverage[i]);
    platform::BlendCoverage(row.data() + 1, coverage.data(), count, src);
    ASSERT_EQ(row, expected) << "round " << round << ", " << count << " pixels";
  }
}

// A glyph painted as a block of narrow rows into a wider surface: every covered pixel blended,
// every other pixel of the surface (top byte included) as it was, whether the block's rows can
// take a whole wide step past their end or stop short of the buffer's end.
TEST(FastPaths, BlendCoverageRowsTouchesOnlyTheCoveredPixels) {
  std::mt19937 random(15);
  for (int round = 0; round < 3000; ++round) {
    const size_t count = 1 + random() % 20, rows = 1 + random() % 6;
    const size_t stride = count + random() % 12;
    const size_t coverageStride = count + random() % 3;
    const uint32_t src = random() & 0xFFFFFF;
    std::vector<uint8_t> coverage(coverageStride * rows);
    for (uint8_t& a : coverage) {
      const uint32_t kind = random() % 4;
      a = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
    }
    // The block ends at the buffer's end or a few pixels before it.
    std::vector<uint32_t> surface(stride * (rows - 1) + count + random() % 10);
    for (uint32_t& p : surface) p = uint32_t(random());
    std::vector<uint32_t> expected = surface;
    for (size_t r = 0; r < rows; ++r)
      for (size_t i = 0; i < count; ++i)
        if (const uint8_t a = coverage[r * coverageStride + i])
          expected[r * stride + i] = platform::BlendPixel(surface[r * stride + i], src, a);
    platform::BlendCoverageRows(surface.data(), stride, coverage.data(), coverageStride, count,
                                rows, src, surface.data() + surface.size());
    ASSERT_EQ(surface, expected) << "round " << round << ", " << rows << " rows of " << count;
  }
}

// Every colour and coverage at the extremes of the rounding: the fully covered pixel is the
// text colour itself, and the blend stays between the two colours.
TEST(FastPaths, BlendPixelIsExactAtItsEnds) {
  for (uint32_t d = 0; d < 256; d += 15)
    for (uint32_t s = 0; s < 256; s += 17) {
      const uint32_t dst = 0xAB000000 | d << 16 | d << 8 | d, src = s << 16 | (255 - s) << 8 | s;
      EXPECT_EQ(platform::BlendPixel(dst, src, 255), src);
      EXPECT_EQ(platform::BlendPixel(dst, src, 0), dst & 0xFFFFFF);
    }
}

// ---------------------------------------------------------------------------------------------
// Closed figures over a sweep of pens, corners and boxes
// ---------------------------------------------------------------------------------------------
TEST(RoundRect, InsideFrameRulesHoldForEveryPenAndCorner) {
  struct Box {
    int l, t, r, b;
  };
  for (const Box box : {Box{0, 0, 20, 10}, Box{3, 2, 117, 30}, Box{1, 1, 8, 6}, Box{2, 3, 9, 40}})
    for (int pen = 0; pen <= 12; ++pen)
      for (int ellipse : {0, 3, 6, 15, 40, 200}) {
        SCOPED_TRACE(::testing::Message() << "box " << box.l << "," << box.t << "," << box.r << ","
                                          << box.b << " pen " << pen << " ellipse " << ellipse);
        Canvas c(box.r + 3, box.b + 3);
        c.Box(box.l, box.t, box.r, box.b, pen, ellipse, ellipse);
        const int w = std::max(pen, 1), width = box.r - box.l, height = box.b - box.t;
        const bool noFill = 2 * w >= width || 2 * w >= height;
        int outside = 0, asymmetric = 0;
        for (int y = 0; y < c.height(); ++y)
          for (int x = 0; x < c.width(); ++x) {
            const bool in = x >= box.l && x < box.r && y >= box.t && y < box.b;
            if (!in) {
              outside += c.At(x, y) != kPaper;
              continue;
            }
            asymmetric += c.At(x, y) != c.At(box.l + box.r - 1 - x, y);
            asymmetric += c.At(x, y) != c.At(x, box.t + box.b - 1 - y);
          }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(asymmetric, 0);
        // The middle of each side: exactly w pixels of pen, then the fill.
        const int mx = (box.l + box.r) / 2, my = (box.t + box.b) / 2;
        for (int k = 0; k < (noFill ? height : w); ++k) {
          EXPECT_EQ(c.At(mx, box.t + k), kInk) << "top, depth " << k;
          EXPECT_EQ(c.At(mx, box.b - 1 - k), kInk) << "bottom, depth " << k;
        }
        for (int k = 0; k < (noFill ? width : w); ++k) {
          EXPECT_EQ(c.At(box.l + k, my), kInk) << "left, depth " << k;
          EXPECT_EQ(c.At(box.r - 1 - k, my), kInk) << "right, depth " << k;
        }
        if (!noFill) {
          EXPECT_EQ(c.At(mx, box.t + w), kFill);
          EXPECT_EQ(c.At(box.l + w, my), kFill);
        }
      }
}

TEST(RoundRect, PenWidthsZeroAndOneAndBothStylesAgree) {
  for (int ellipse : {0, 2, 5, 6, 11, 30}) {
    Canvas a(30, 16), b(30, 16), c(30, 16);
    a.Box(1, 2, 28, 15, 0, ellipse, ellipse);
    b.Box(1, 2, 28, 15, 1, ellipse, ellipse);
    c.Box(1, 2, 28, 15, 1, ellipse, ellipse, PS_SOLID);
    EXPECT_EQ(a.Pixels(), b.Pixels()) << ellipse;
    EXPECT_EQ(b.Pixels(), c.Pixels()) << ellipse;
  }
}

TEST(RoundRect, EqualPenAndFillGiveASolidBox) {
  Canvas c(22, 12);
  c.Box(1, 1, 21, 11, 3, 0, 0, PS_INSIDEFRAME, kFill, kFill);
  for (int y = 1; y < 11; ++y)
    for (int x = 1; x < 21; ++x) {
      const bool corner = (x == 1 || x == 20) && (y == 1 || y == 10);  // the pen's round join
      EXPECT_EQ(c.At(x, y), corner ? kPaper : kFill) << x << "," << y;
    }
}

TEST(RoundRect, InvertedBoxDrawsItsNormalForm) {
  Canvas a(24, 14), b(24, 14);
  a.Box(2, 1, 21, 12, 1, 6, 6);
  b.Box(21, 12, 2, 1, 1, 6, 6);
  EXPECT_EQ(a.Pixels(), b.Pixels());
}

// ---------------------------------------------------------------------------------------------
// Extreme coordinates: clipped in constant time per visible row, no overflow
// ---------------------------------------------------------------------------------------------
TEST(ExtremeCoordinates, FiguresFarOffTheSurfaceAreClipped) {
  {
    Canvas c(16, 10);
    c.Box(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3, INT_MAX, INT_MAX);  // only the fill is visible
    for (COLORREF p : c.Pixels()) EXPECT_EQ(p, kFill);
  }
  {
    Canvas c(16, 10);
    c.Line(-1000000000, -1000000000, 1000000000, 1000000000, 1);  // the diagonal x == y
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 16; ++x) EXPECT_EQ(c.At(x, y), x == y ? kInk : kPaper) << x << "," << y;
  }
  {
    Canvas c(16, 10);
    c.Line(INT_MIN, 4, INT_MAX, 4, 1);
    c.Line(INT_MAX, INT_MIN, INT_MIN, INT_MAX, 1);
    c.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3);
    c.Line(7, INT_MIN, 7, INT_MAX, 2);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(c.At(x, 4), kInk) << x;
    for (int y = 0; y < 10; ++y) EXPECT_EQ(c.At(6, y), kInk) << y;  // a width-2 pen: x - 1, x
  }
  {
    Canvas c(16, 10);
    const RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_TRUE(DrawFocusRect(c.dc(), &huge));
    const HBRUSH b = CreateSolidBrush(kInk);
    EXPECT_EQ(FrameRect(c.dc(), &huge, b), 1);
    EXPECT_EQ(FillRect(c.dc(), &huge, b), 1);
    DeleteObject(b);
    for (COLORREF p : c.Pixels()) EXPECT_EQ(p, kInk);
  }
}

// ---------------------------------------------------------------------------------------------
// Focus rectangle, lines and the current position
// ---------------------------------------------------------------------------------------------
TEST(DrawFocusRect, TwiceRestoresAnyContent) {
  for (bool mono : {false, true}) {
    Canvas c(37, 21, mono);
    std::mt19937 random(3);
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 37; ++x) SetPixelV(c.dc(), x, y, random() & 0xFFFFFF);
    const auto before = c.Pixels();
    for (const RECT r : {RECT{0, 0, 37, 21}, RECT{3, 2, 30, 19}, RECT{5, 5, 6, 18},
                         RECT{-4, 7, 30, 8}, RECT{30, 20, 2, 1}}) {
      EXPECT_TRUE(DrawFocusRect(c.dc(), &r));
      EXPECT_NE(c.Pixels(), before) << mono;
      EXPECT_TRUE(DrawFocusRect(c.dc(), &r));
      EXPECT_EQ(c.Pixels(), before) << mono;
    }
  }
}

TEST(LineTo, MovesTheCurrentPositionAlongAPolyline) {
  Canvas c(12, 8);
  const HPEN pen = CreatePen(PS_SOLID, 1, kInk);
  const HPEN old = SelectObject(c.dc(), pen);
  POINT previous{-1, -1};
  EXPECT_TRUE(MoveToEx(c.dc(), 1, 1, &previous));
  EXPECT_EQ(previous, (POINT{0, 0}));  // a new context starts at the origin
  EXPECT_TRUE(LineTo(c.dc(), 10, 1));
  EXPECT_TRUE(LineTo(c.dc(), 10, 6));
  EXPECT_TRUE(LineTo(c.dc(), 1, 6));
  EXPECT_TRUE(LineTo(c.dc(), 1, 1));
  EXPECT_TRUE(MoveToEx(c.dc(), 0, 0, &previous));
  EXPECT_EQ(previous, (POINT{1, 1}));
  SelectObject(c.dc(), old);
  DeleteObject(pen);
  // A closed ring: every end point is painted by the next segment.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool ring =
          x >= 1 && x <= 10 && y >= 1 && y <= 6 && (x == 1 || x == 10 || y == 1 || y == 6);
      EXPECT_EQ(c.At(x, y), ring ? kInk : kPaper) << x << "," << y;
    }
}

TEST(DrawLine, AFullRowPaintsThatRowOnly) {
  Canvas c(33, 5);
  c.Line(0, 1, 33, 1, 1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 33; ++x) EXPECT_EQ(c.At(x, y), y == 1 ? kInk : kPaper);
}

TEST(DrawFrame, TheWholeSurfacePaintsTheOuterRing) {
  Canvas c(9, 6);
  const HBRUSH b = CreateSolidBrush(kInk);
  const RECT all{0, 0, 9, 6};
  EXPECT_EQ(FrameRect(c.dc(), &all, b), 1);
  DeleteObject(b);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool ring = x == 0 || x == 8 || y == 0 || y == 5;
      EXPECT_EQ(c.At(x, y), ring ? kInk : kPaper) << x << "," << y;
    }
}

// ---------------------------------------------------------------------------------------------
// Monochrome surfaces: a colour becomes the nearer of black and white
// ---------------------------------------------------------------------------------------------
TEST(Monochrome, FiguresPaintBits) {
  Canvas c(20, 10, true);
  c.Box(0, 0, 20, 10, 1, 6, 6, PS_INSIDEFRAME, RGB(255, 255, 255), RGB(0, 0, 0));
  c.Line(3, 5, 17, 5, 1, RGB(250, 250, 250));
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));         // the rounded corner
  EXPECT_EQ(c.At(10, 0), RGB(255, 255, 255));  // the outline
  EXPECT_EQ(c.At(10, 3), RGB(0, 0, 0));        // the fill
  EXPECT_EQ(c.At(10, 5), RGB(255, 255, 255));  // the line
  // A fresh memory context draws into its 1 x 1 monochrome bitmap.
  const HDC fresh = CreateCompatibleDC({});
  EXPECT_TRUE(RoundRect(fresh, 0, 0, 1, 1, 0, 0));
  EXPECT_TRUE(LineTo(fresh, 5, 5));
  EXPECT_EQ(GetPixel(fresh, 0, 0), RGB(0, 0, 0));  // the black pen
  DeleteDC(fresh);
}

// ---------------------------------------------------------------------------------------------
// Stale, deleted and wrong-type handles fail with the failure value
// ---------------------------------------------------------------------------------------------
TEST(BadHandles, DrawingCallsFailWithoutDrawing) {
  Canvas c(8, 8);
  const auto before = c.Pixels();
  const HDC gone = CreateCompatibleDC({});
  ASSERT_TRUE(DeleteDC(gone));
  const HBRUSH brush = CreateSolidBrush(kInk);
  const HPEN pen = CreatePen(PS_SOLID, 1, kInk);
  const RECT r{0, 0, 8, 8};
  for (const HDC dc : {HDC{}, gone, HDC(pen.value), HDC(0xFFFFFFFFu)}) {
    EXPECT_FALSE(MoveToEx(dc, 1, 1, nullptr));
    EXPECT_FALSE(LineTo(dc, 5, 5));
    EXPECT_FALSE(RoundRect(dc, 0, 0, 8, 8, 2, 2));
    EXPECT_EQ(FrameRect(dc, &r, brush), 0);
    EXPECT_EQ(FillRect(dc, &r, brush), 0);
    EXPECT_FALSE(SetPixelV(dc, 1, 1, kInk));
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    EXPECT_FALSE(DrawFocusRect(dc, &r));
  }
  // A brush handle that is stale or names another type.
  const HBRUSH stale = CreateSolidBrush(kInk);
  ASSERT_TRUE(DeleteObject(stale));
  for (const HBRUSH b : {HBRUSH{}, stale, HBRUSH(pen.value)}) {
    EXPECT_EQ(FrameRect(c.dc(), &r, b), 0);
    EXPECT_EQ(FillRect(c.dc(), &r, b), 0);
  }
  EXPECT_EQ(FillRect(c.dc(), nullptr, brush), 0);
  EXPECT_FALSE(DrawFocusRect(c.dc(), nullptr));
  // Off the surface SetPixelV fails, GetPixel gives CLR_INVALID.
  EXPECT_FALSE(SetPixelV(c.dc(), -1, 0, kInk));
  EXPECT_FALSE(SetPixelV(c.dc(), 8, 0, kInk));
  EXPECT_EQ(GetPixel(c.dc(), 0, 8), CLR_INVALID);
  EXPECT_EQ(c.Pixels(), before);
  DeleteObject(brush);
  DeleteObject(pen);
}

// Empty rectangles draw nothing and succeed.
TEST(EmptyFigures, SucceedAndDrawNothing) {
  Canvas c(10, 10);
  const auto before = c.Pixels();
  const HBRUSH b = CreateSolidBrush(kInk);
  for (const RECT r : {RECT{3, 3, 3, 8}, RECT{3, 3, 8, 3}, RECT{5, 5, 5, 5}}) {
    EXPECT_EQ(FillRect(c.dc(), &r, b), 1);
    EXPECT_EQ(FrameRect(c.dc(), &r, b), 1);
    EXPECT_TRUE(DrawFocusRect(c.dc(), &r));
  }
  c.Box(4, 4, 4, 9, 3, 2, 2);
  c.Box(2, 2, 3, 3, 1, 0, 0);  // one pixel: no inside for the outline to enclose
  c.Line(4, 4, 4, 4, 1);
  DeleteObject(b);
  EXPECT_EQ(c.Pixels(), before);
}

}  // namespace
}  // namespace larkspur::gdi
