// Shared set-up of the picture and caption layer tests: a drawing surface standing in for the
// off-screen surface of a repaint, picture objects made from pixel rows, and a button on a
// fake host with that surface as its DrawDC.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/gdi.h"
#include "platform/objects.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur::layers {

// A memory context holding a 32-bit bitmap, every pixel `fill` to begin with, so that pixels a
// layer leaves alone show.
class Surface {
 public:
  Surface(int width, int height, COLORREF fill) : width_(width), height_(height) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), fill);
    dc_ = gdi::CreateCompatibleDC(gdi::HDC{});
    bitmap_ = platform::CreateBitmap32(width, height, pixels.data());
    old_ = gdi::SelectObject(dc_, bitmap_);
  }
  ~Surface() {
    gdi::SelectObject(dc_, old_);
    gdi::DeleteDC(dc_);
    gdi::DeleteObject(bitmap_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  gdi::HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF Pixel(int x, int y) const { return gdi::GetPixel(dc_, x, y) & 0xFFFFFF; }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out.push_back(Pixel(x, y));
    return out;
  }
  // The smallest rectangle holding every pixel of `color`; empty (all 0) when there is none.
  RECT BoundsOf(COLORREF color) const {
    RECT r{width_, height_, 0, 0};
    bool any = false;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (Pixel(x, y) == color) {
          any = true;
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
        }
    return any ? r : RECT{};
  }
  int Count(COLORREF color) const {
    int n = 0;
    for (COLORREF c : Pixels()) n += c == color;
    return n;
  }
  void Fill(COLORREF color) {
    const RECT all{0, 0, width_, height_};
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
    gdi::FillRect(dc_, &all, brush);
    gdi::DeleteObject(brush);
  }
  // Settled, for tests that read and write its pixels directly.
  platform::Bitmap* Bitmap() const { return &platform::Resolve(bitmap_)->ForEditing(); }

 private:
  int width_, height_;
  gdi::HDC dc_;
  gdi::HBITMAP bitmap_, old_;
};

// Pixel rows as characters, each a key of `palette`: {"ab", "ba"} with {{'a', red}, {'b', blue}}.
struct PaletteEntry {
  char key;
  COLORREF color;
};
inline std::vector<uint32_t> FromRows(const std::vector<std::string_view>& rows,
                                      std::initializer_list<PaletteEntry> palette) {
  std::vector<uint32_t> out;
  for (std::string_view row : rows)
    for (char c : row) {
      uint32_t color = 0;
      bool found = false;
      for (const auto& e : palette)
        if (e.key == c) color = e.color, found = true;
      EXPECT_TRUE(found) << "no colour for '" << c << "'";
      out.push_back(color);
    }
  return out;
}

inline PictureRef BitmapPicture(int width, int height, const std::vector<uint32_t>& pixels) {
  return Picture::FromBitmap(platform::CreateBitmap32(width, height, pixels.data()), width, height);
}
inline PictureRef SolidPicture(int width, int height, COLORREF color) {
  return BitmapPicture(width, height, std::vector<uint32_t>(size_t(width) * height, color));
}
// `andMask`: 1 keeps the destination (outside the icon's shape).
inline PictureRef IconPicture(int width, int height, const std::vector<uint32_t>& pixels,
                              const std::vector<uint8_t>& andMask) {
  return Picture::FromIcon(
      platform::CreateIcon32(width, height, pixels.data(), andMask.data(), false), width, height);
}

// A button on a fake host, drawing into a surface of its own size as a repaint would.
struct LayerBench {
  LayerBench(int width, int height, COLORREF fill = kFill)
      : host(width, height), button(host), probe{button}, surface(width, height, fill) {
    probe.ButtonWidth() = int16_t(width);
    probe.ButtonHeight() = int16_t(height);
    probe.DrawDC() = surface.dc();
    probe.BorderDrawEvent() = 1;  // Never: no margins unless a test asks for them
    probe.DropEvent() = 1;        // Never
    probe.CaptionEffectEvent() = 1;
    probe.ForeHighlightEvent() = 1;
  }
  // A colour no layer draws by itself.
  static constexpr COLORREF kFill = RGB(0, 128, 128);

  testing::FakeHost host;
  Button button;
  ButtonProbe probe;
  Surface surface;
};

}  // namespace larkspur::layers

namespace larkspur {
// For gtest messages on RECT comparisons.
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace larkspur
