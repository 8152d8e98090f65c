// Bitmaps whose contents wait (a new bitmap not yet written, a fill not yet made, a copy that
// shares its source's block) against plain bitmaps whose pixels are always in place: the same
// random drawing on both must leave the same pixels everywhere, whatever reads, overwrites,
// copies and deletions come in between.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"

namespace larkspur {
namespace {

using namespace gdi;

constexpr int kSlots = 4;

// Slots of bitmaps, each selected into a context of its own. Deferred slots are made the way a
// repaint and the host's Image make them; plain slots hold fully written pixels.
class World {
 public:
  World(bool deferred, int w, int h) : deferred_(deferred), w_(w), h_(h) {
    LOGFONTA logFont{};
    logFont.lfHeight = -11;
    font_ = CreateFontIndirectA(&logFont);
    const uint8_t mask[] = {0, 1, 1, 0};
    const uint32_t colours[] = {0xFF0000FF, 0x8000FF00, 0x00FF0000, 0x40FFFFFF};
    icon_ = platform::CreateIcon32(2, 2, colours, mask, false);
    iconWithAlpha_ = platform::CreateIcon32(2, 2, colours, mask, true);
    for (Slot& s : slots_) {
      s.dc = CreateCompatibleDC(HDC{});
      s.bitmap = MakeBlack();
      s.kept = SelectObject(s.dc, s.bitmap);
      s.keptFont = SelectObject(s.dc, font_);
      SetBkMode(s.dc, TRANSPARENT);
    }
  }
  ~World() {
    for (Slot& s : slots_) {
      SelectObject(s.dc, s.keptFont);
      DeleteObject(SelectObject(s.dc, s.kept));
      DeleteDC(s.dc);
    }
    DeleteObject(font_);
    DestroyIcon(icon_);
    DestroyIcon(iconWithAlpha_);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  HDC dc(int slot) const { return slots_[size_t(slot)].dc; }
  HICON icon(bool alpha) const { return alpha ? iconWithAlpha_ : icon_; }

  void NewBlack(int slot) { Replace(slot, MakeBlack()); }

  void CopyOf(int slot, int from) {
    const HBITMAP source = Current(from);
    HBITMAP copy;
    if (deferred_) {
      copy = platform::CopyBitmapDeferred(source);
    } else {
      const platform::Bitmap& b = platform::Resolve(source)->ForReading();
      copy = platform::CreateBitmap32(b.width, b.height, b.Data());
    }
    Replace(slot, copy);
  }

  // What a reader sees without disturbing anything, then what a bitmap holds once settled.
  std::vector<uint32_t> Peek(int slot) const {
    return platform::Resolve(Current(slot))->ForReading().Pixels();
  }
  std::vector<uint32_t> Settled(int slot) const {
    return platform::Resolve(Current(slot))->ForEditing().Pixels();
  }

 private:
  struct Slot {
    HDC dc;
    HBITMAP kept, bitmap;
    HFONT keptFont;
  };

  HBITMAP MakeBlack() const {
    if (deferred_) return CreateCompatibleBitmap(HDC{}, w_, h_);
    const std::vector<uint32_t> black(size_t(w_) * size_t(h_), 0);
    return CreateBitmap(w_, h_, 1, 32, black.data());
  }
  HBITMAP Current(int slot) const { return slots_[size_t(slot)].bitmap; }
  void Replace(int slot, HBITMAP incoming) {
    ASSERT_TRUE(incoming);
    Slot& s = slots_[size_t(slot)];
    SelectObject(s.dc, incoming);
    ASSERT_TRUE(DeleteObject(s.bitmap));
    s.bitmap = incoming;
  }

  bool deferred_;
  int w_, h_;
  HFONT font_;
  HICON icon_, iconWithAlpha_;
  std::array<Slot, kSlots> slots_;
};

// One random step, the same on both worlds.
struct Step {
  int kind, slot, other;
  RECT rect;
  int dx, dy;
  COLORREF color;
  DWORD rop;
};

Step RandomStep(std::mt19937& rng, int w, int h) {
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  Step s{};
  s.kind = pick(14);
  s.slot = pick(kSlots);
  s.other = pick(kSlots);
  // The whole bitmap and whole rows, the cases the waiting contents are for, come up often.
  switch (pick(4)) {
    case 0:
      s.rect = RECT{0, 0, w, h};
      break;
    case 1: {
      const int top = pick(h + 1) - 1;
      s.rect = RECT{0, top, w, top + 1 + pick(3)};
      break;
    }
    default:
      s.rect = RECT{pick(w + 2) - 1, pick(h + 2) - 1, pick(w + 2), pick(h + 2)};
      break;
  }
  s.dx = pick(3) == 0 ? 0 : pick(5) - 2;
  s.dy = pick(3) == 0 ? 0 : pick(5) - 2;
  // A whole bitmap copied in place onto another shares the buffer; make that common too.
  if (s.rect.right - s.rect.left == w && s.rect.bottom - s.rect.top == h && pick(2) == 0)
    s.dx = s.dy = 0;
  s.color = RGB(pick(256), pick(256), pick(256));
  const DWORD rops[] = {SRCCOPY, SRCCOPY, SRCINVERT, SRCAND, NOTSRCCOPY, DSTINVERT, BLACKNESS};
  s.rop = rops[pick(7)];
  return s;
}

void Apply(World& w, const Step& s) {
  const HDC dc = w.dc(s.slot);
  const RECT& r = s.rect;
  switch (s.kind) {
    case 0:
      w.NewBlack(s.slot);
      break;
    case 1:
      w.CopyOf(s.slot, s.other);
      break;
    case 2:
    case 10: {
      const HBRUSH brush = CreateSolidBrush(s.color);
      (s.kind == 2 ? FillRect : FrameRect)(dc, &r, brush);
      DeleteObject(brush);
      break;
    }
    case 3: {
      // Pen and brush of one colour: the square figure is filled as one block.
      const HPEN pen = CreatePen(PS_INSIDEFRAME, 1, s.color);
      const HBRUSH brush = CreateSolidBrush(s.color);
      const HPEN oldPen = SelectObject(dc, pen);
      const HBRUSH oldBrush = SelectObject(dc, brush);
      RoundRect(dc, r.left, r.top, r.right, r.bottom, 0, 0);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(pen);
      DeleteObject(brush);
      break;
    }
    case 4:
      SetPixelV(dc, r.left, r.top, s.color);
      break;
    case 5:
    case 6:
      BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, w.dc(s.other), r.left + s.dx,
             r.top + s.dy, s.rop);
      break;
    case 7:
      GetPixel(dc, r.left, r.top);  // a read on its own
      break;
    case 8: {
      // A line along the top of the rectangle (one row, as gradients draw them), or from its
      // corner to the opposite one.
      const HPEN pen = CreatePen(PS_SOLID, s.dx == 2 ? 2 : 1, s.color);
      const HPEN old = SelectObject(dc, pen);
      MoveToEx(dc, r.left, r.top, nullptr);
      LineTo(dc, r.right, s.dy == 0 ? r.top : r.bottom);
      SelectObject(dc, old);
      DeleteObject(pen);
      break;
    }
    case 9: {
      // Measuring draws nothing; drawing blends glyphs into what is there.
      SetTextColor(dc, s.color);
      RECT box = r;
      DrawTextA(dc, u"Wg&h", -1, &box, s.dx == 0 ? DT_CALCRECT : DT_CENTER | DT_VCENTER);
      break;
    }
    case 11:
      DrawFocusRect(dc, &r);
      break;
    case 13: {
      // A figure of two colours, rounded or square, its pen thin or wide, inside the frame or
      // centred on it.
      const HPEN pen = CreatePen(s.dy > 0 ? PS_SOLID : PS_INSIDEFRAME, 1 + std::abs(s.dx) * 2,
                                 s.color);
      const HBRUSH brush = CreateSolidBrush(s.color ^ 0x5A5A5A);
      const HPEN oldPen = SelectObject(dc, pen);
      const HBRUSH oldBrush = SelectObject(dc, brush);
      const int ellipse = (s.rop & 0xF) + s.dx * 3;
      RoundRect(dc, r.left, r.top, r.right, r.bottom, ellipse, ellipse + s.dy);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(pen);
      DeleteObject(brush);
      break;
    }
    case 12: {
      // With and without a brush to fill first, blended, masked or copied.
      const HBRUSH brush = s.dx > 0 ? CreateSolidBrush(s.color) : HBRUSH{};
      const uint32_t flags = s.dy == 0 ? DI_IMAGE : s.dy > 0 ? DI_NORMAL : DI_MASK;
      DrawIconEx(dc, r.left, r.top, w.icon(s.dx < 0), r.right - r.left, r.bottom - r.top, 0, brush,
                 flags);
      if (brush) DeleteObject(brush);
      break;
    }
  }
}

// Runs `steps` random steps on both worlds for each seed; with `readEachStep` every bitmap is
// read after each step (which settles it, and finds the first step that differs), else only at
// the end, so that steps meet bitmaps that still hold their rows back (a whole copy of one above
// all, which works the rows out straight into the copy).
void RunRandomDrawing(bool readEachStep, int steps) {
  // Small bitmaps settle whole; large ones keep track of their rows and hold figures back (here
  // from the smallest size that keeps track of rows).
  struct HeldFromSmallSizes {
    HeldFromSmallSizes() { platform::HoldFiguresFrom(0); }
    ~HeldFromSmallSizes() { platform::HoldFiguresFrom(platform::kHoldFiguresFrom); }
  } held;
  const struct {
    int w, h;
    uint32_t seeds;
  } sizes[] = {{7, 5, 200}, {130, 128, 25}};
  const platform::ObjectCounts before = platform::LiveObjects();
  for (const auto& size : sizes) {
    for (uint32_t seed = 1; seed <= size.seeds * (readEachStep ? 1 : 4); ++seed) {
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " seed " << seed);
      std::mt19937 rng(seed);
      World deferred(true, size.w, size.h), plain(false, size.w, size.h);
      for (int i = 0; i < steps; ++i) {
        const Step step = RandomStep(rng, size.w, size.h);
        SCOPED_TRACE(i);
        Apply(deferred, step);
        Apply(plain, step);
        if (!readEachStep) continue;
        for (int slot = 0; slot < kSlots; ++slot) {
          ASSERT_EQ(deferred.Peek(slot), plain.Peek(slot))
              << "slot " << slot << " step " << step.kind;
          if (step.kind == 7) {
            EXPECT_EQ(GetPixel(deferred.dc(slot), step.rect.left, step.rect.top),
                      GetPixel(plain.dc(slot), step.rect.left, step.rect.top));
          }
        }
      }
      for (int slot = 0; slot < kSlots; ++slot)
        ASSERT_EQ(deferred.Settled(slot), plain.Settled(slot)) << "slot " << slot;
    }
  }
  EXPECT_EQ(platform::LiveObjects(), before);
}

// A whole copy of a bitmap that still holds rows back (a repaint's off-screen surface copied to
// the host) works them out straight into the copy; afterwards each of the two is drawn on alone.
TEST(DeferredContents, AWholeCopyOfHeldBackRowsLeavesTwoIndependentBitmaps) {
  const auto whole = [](int w, int h) { return RECT{0, 0, w, h}; };
  for (const bool figures : {false, true}) {
    platform::HoldFiguresFrom(figures ? 0 : platform::kHoldFiguresFrom);
    for (const auto& [w, h] : {std::pair{7, 5}, std::pair{130, 128}}) {
      SCOPED_TRACE(testing::Message() << w << "x" << h << (figures ? " holding figures" : ""));
      World deferred(true, w, h), plain(false, w, h);
      // Each step: kind, slot, other slot, rectangle, dx, dy, colour, raster operation.
      const Step before[] = {
          {2, 0, 0, whole(w, h), 0, 0, RGB(10, 20, 30), 0},         // the whole surface filled
          {8, 0, 0, RECT{0, 3, w, 3}, 0, 0, RGB(200, 0, 0), 0},     // a whole row
          {2, 0, 0, RECT{0, h - 2, w, h}, 0, 0, RGB(0, 90, 0), 0},  // whole rows
      };
      // Held figures keep the rows around a block or a caption pending; without them, writing
      // part of a row settles every row.
      const Step held[] = {
          {2, 0, 0, RECT{2, 1, 5, h - 1}, 0, 0, RGB(0, 90, 0), 0},       // a block
          {9, 0, 0, RECT{0, h / 3, w, h / 2}, 1, 0, RGB(0, 0, 250), 0},  // text settles its rows
      };
      const Step after[] = {
          {5, 1, 0, whole(w, h), 0, 0, 0, SRCCOPY},                    // the whole copy
          {2, 0, 0, RECT{1, 0, w, 2}, 0, 0, RGB(99, 99, 99), 0},       // the source drawn on
          {4, 1, 0, RECT{w - 1, h - 1, w, h}, 0, 0, RGB(1, 2, 3), 0},  // the copy drawn on
      };
      auto run = [&](const auto& steps) {
        for (const Step& step : steps) {
          Apply(deferred, step);
          Apply(plain, step);
        }
      };
      run(before);
      if (figures) run(held);
      run(after);
      for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(deferred.Peek(slot), plain.Peek(slot)) << "slot " << slot;
        EXPECT_EQ(deferred.Settled(slot), plain.Settled(slot)) << "slot " << slot;
      }
    }
  }
  platform::HoldFiguresFrom(platform::kHoldFiguresFrom);
}

TEST(DeferredContents, RandomDrawingMatchesPlainBitmaps) {
  RunRandomDrawing(/*readEachStep=*/true, 40);
}

TEST(DeferredContents, RandomDrawingReadOnlyAtTheEndMatchesPlainBitmaps) {
  RunRandomDrawing(/*readEachStep=*/false, 12);
}

// A new bitmap is black to every reader, including a transfer that reads it as its source.
TEST(DeferredContents, ANewBitmapReadsBlack) {
  constexpr int kW = 7, kH = 5;
  const HDC dc = CreateCompatibleDC(HDC{});
  const HDC other = CreateCompatibleDC(HDC{});
  const HBITMAP fresh = CreateCompatibleBitmap(HDC{}, kW, kH);
  const std::vector<uint32_t> white(size_t(kW) * kH, 0xFFFFFF);
  const HBITMAP target = CreateBitmap(kW, kH, 1, 32, white.data());
  const HBITMAP kept = SelectObject(dc, fresh);
  const HBITMAP keptOther = SelectObject(other, target);
  EXPECT_EQ(GetPixel(dc, 3, 2), 0x000000u);
  ASSERT_TRUE(BitBlt(other, 1, 1, 3, 3, dc, 0, 0, SRCCOPY));
  const std::vector<uint32_t>& out = platform::Resolve(target)->ForReading().Pixels();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      EXPECT_EQ(out[size_t(y) * kW + size_t(x)] & 0xFFFFFF,
                x >= 1 && x < 4 && y >= 1 && y < 4 ? 0x000000u : 0xFFFFFFu)
          << x << "," << y;
  SelectObject(dc, kept);
  SelectObject(other, keptOther);
  DeleteObject(fresh);
  DeleteObject(target);
  DeleteDC(dc);
  DeleteDC(other);
}

// Two new bitmaps of one size, each selected into a context of its own, large enough to keep
// track of their rows.
struct TwoSurfaces {
  static constexpr int kW = 130, kH = 128;
  TwoSurfaces() {
    for (int i = 0; i < 2; ++i) {
      dcs[i] = CreateCompatibleDC(HDC{});
      bitmaps[i] = CreateCompatibleBitmap(HDC{}, kW, kH);
      kept[i] = SelectObject(dcs[i], bitmaps[i]);
    }
  }
  ~TwoSurfaces() {
    for (int i = 0; i < 2; ++i) {
      SelectObject(dcs[i], kept[i]);
      DeleteObject(bitmaps[i]);
      DeleteDC(dcs[i]);
    }
  }
  platform::Bitmap& Bitmap(int i) const { return *platform::Resolve(bitmaps[i]); }
  // The second becomes a copy of the first, sharing its block: the first is read whole before,
  // since a bitmap still holding rows back works them out into a copy instead.
  bool CopyFirstOntoSecond() const {
    (void)Bitmap(0).ForReading();
    return BitBlt(dcs[1], 0, 0, kW, kH, dcs[0], 0, 0, SRCCOPY) &&
           Bitmap(1).SharesBlockWith(Bitmap(0));
  }
  HDC dcs[2];
  HBITMAP bitmaps[2], kept[2];
};

// Measuring text reads the resolution and the font, never the pixels: a surface whose rows wait
// and a copy that shares its source's block both stay so. Drawing text settles them.
TEST(DeferredContents, MeasuringTextSettlesNothing) {
  TwoSurfaces t;
  LOGFONTA logFont{};
  logFont.lfHeight = -11;
  const HFONT font = CreateFontIndirectA(&logFont);
  const HFONT keptFonts[] = {SelectObject(t.dcs[0], font), SelectObject(t.dcs[1], font)};
  auto text = [&](int i, uint32_t format) {
    RECT box{0, 0, t.kW, t.kH};
    return DrawTextA(t.dcs[i], u"Open", -1, &box, format);
  };

  EXPECT_GT(text(0, DT_CALCRECT), 0);
  EXPECT_TRUE(t.Bitmap(0).Deferred()) << "a measurement wrote the surface's rows out";
  ASSERT_TRUE(t.CopyFirstOntoSecond());
  EXPECT_GT(text(1, DT_CALCRECT), 0);
  EXPECT_TRUE(t.Bitmap(1).SharesBlockWith(t.Bitmap(0))) << "a measurement ended the sharing";
  EXPECT_GT(text(1, DT_SINGLELINE), 0);
  EXPECT_FALSE(t.Bitmap(1).SharesBlock());
  EXPECT_FALSE(t.Bitmap(0).SharesBlock());

  SelectObject(t.dcs[0], keptFonts[0]);
  SelectObject(t.dcs[1], keptFonts[1]);
  DeleteObject(font);
}

#ifdef LARKSPUR_CHECKS
// Pixels taken without the accessor their use needs stop the program with the rule they break,
// in the builds that check.
TEST(DeferredContentsDeathTest, PixelsTakenPastTheirAccessorAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TwoSurfaces t;
  platform::Bitmap& s = t.Bitmap(0);
  platform::Bitmap& c = t.Bitmap(1);
  const platform::Bitmap& asIs = s;

  // A new bitmap's rows are all pending black.
  EXPECT_DEATH(asIs.Row(3), "a pending row read");
  EXPECT_EQ(s.ForReading().Row(3)[0], 0u);

  // A shared block is read as it is by either holder, and written by neither.
  ASSERT_TRUE(t.CopyFirstOntoSecond());
  EXPECT_EQ(static_cast<const platform::Bitmap&>(c).Row(0), asIs.Row(0)) << "reading copies";
  EXPECT_DEATH(c.Row(0)[0] = 1, "a shared block written");
  EXPECT_DEATH(s.Row(0)[0] = 1, "a shared block written");
  s.ForPainting(platform::Clip{0, 0, 1, 1}).Row(0)[0] = 1;
  EXPECT_EQ(c.ForReading().Row(0)[0], 0u) << "the copy kept the pixel it had";
  EXPECT_FALSE(c.SharesBlockWith(s));

  // A fresh context's placeholder is every context's: drawing on it needs its accessor, which
  // hands out a stand-in, and the placeholder still reads black.
  const HDC fresh = CreateCompatibleDC(HDC{});
  platform::Bitmap& placeholder = *platform::SurfaceOf(fresh);
  EXPECT_DEATH(placeholder.MonoRow(0)[0] = 1, "a placeholder written");
  placeholder.ForEditing().MonoRow(0)[0] = 1;
  EXPECT_EQ(placeholder.ForReading().MonoRow(0)[0], 0);
  DeleteDC(fresh);
}
#endif

}  // namespace
}  // namespace larkspur
