// Bitmaps whose contents wait (a new bitmap not yet written, a fill not yet made, a copy that
// borrows its source's buffer) against plain bitmaps whose pixels are always in place: the same
// random drawing on both must leave the same pixels everywhere, whatever reads, overwrites,
// copies and deletions come in between.
#include <gtest/gtest.h>

#include <array>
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
    for (Slot& s : slots_) {
      s.dc = CreateCompatibleDC(HDC{});
      s.bitmap = MakeBlack();
      s.kept = SelectObject(s.dc, s.bitmap);
    }
  }
  ~World() {
    for (Slot& s : slots_) {
      DeleteObject(SelectObject(s.dc, s.kept));
      DeleteDC(s.dc);
    }
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  HDC dc(int slot) const { return slots_[size_t(slot)].dc; }

  void NewBlack(int slot) { Replace(slot, MakeBlack()); }

  void CopyOf(int slot, int from) {
    const HBITMAP source = Current(from);
    HBITMAP copy;
    if (deferred_) {
      copy = platform::CopyBitmapDeferred(source);
    } else {
      const platform::Bitmap* b = platform::Resolve(source);
      copy = platform::CreateBitmap32(b->width, b->height, b->pixels.data());
    }
    Replace(slot, copy);
  }

  // What a reader sees without disturbing anything, then what Resolve hands out.
  std::vector<uint32_t> Peek(int slot) const {
    platform::Bitmap* b = platform::ResolveAsIs(Current(slot));
    return platform::PixelsToRead(*b).pixels;
  }
  std::vector<uint32_t> Settled(int slot) const { return platform::Resolve(Current(slot))->pixels; }

 private:
  struct Slot {
    HDC dc;
    HBITMAP kept, bitmap;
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
  s.kind = pick(9);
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
    case 2: {
      const HBRUSH brush = CreateSolidBrush(s.color);
      FillRect(dc, &r, brush);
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
  }
}

TEST(DeferredContents, RandomDrawingMatchesPlainBitmaps) {
  // Small bitmaps settle whole; large ones keep track of their rows.
  const struct {
    int w, h;
    uint32_t seeds;
  } sizes[] = {{7, 5, 200}, {130, 128, 25}};
  const platform::ObjectCounts before = platform::LiveObjects();
  for (const auto& size : sizes) {
    for (uint32_t seed = 1; seed <= size.seeds; ++seed) {
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " seed " << seed);
      std::mt19937 rng(seed);
      World deferred(true, size.w, size.h), plain(false, size.w, size.h);
      for (int i = 0; i < 40; ++i) {
        const Step step = RandomStep(rng, size.w, size.h);
        SCOPED_TRACE(i);
        Apply(deferred, step);
        Apply(plain, step);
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
  const std::vector<uint32_t>& out = platform::Resolve(target)->pixels;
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

}  // namespace
}  // namespace larkspur
