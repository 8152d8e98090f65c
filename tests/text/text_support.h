// Helpers for the text tests: a 32-bit (or monochrome) surface in a memory context with a font
// selected, and ways to look at its ink.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"
#include "platform/text.h"

namespace larkspur::texttest {

using namespace larkspur::gdi;  // NOLINT(google-build-using-namespace)

// A distinctive colour, so that unpainted pixels show.
inline constexpr COLORREF kFill = RGB(10, 200, 90);

// The height follows the LOGFONT rule, negative for the em size and positive for the cell. The
// three style flags are bytes where any non-zero value counts as set, which is why tests pass 1 as
// well as 255.
inline LOGFONTA MakeFont(const char* face, int32_t height, int32_t weight = FW_NORMAL,
                         uint8_t italic = 0, uint8_t underline = 0, uint8_t strikeOut = 0) {
  LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  // A longer name is cut to LF_FACESIZE - 1 characters; after a shorter one strncpy fills the rest
  // of that length with zeros.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

inline LOGFONTA Sans11() {
  return MakeFont("MS Sans Serif", -11);
}

// The instance a LOGFONT draws with (at the screen resolution).
inline std::shared_ptr<const platform::text::FontInstance> InstanceOf(const LOGFONTA& lf) {
  // The resolution only has an effect when lfHeight is 0.
  return platform::text::InstanceFor(lf, gdi::kDefaultDpi);
}

// Owns its context, bitmap and font for its lifetime. Tests draw on it, then read it back; ink is
// whatever differs from the fill colour.
class Canvas {
 public:
  // The fill is painted only on a 32-bit surface. With mono it is merely remembered as the value
  // that counts as blank, so the caller has to pass one that suits a monochrome pixel.
  Canvas(int width, int height, const LOGFONTA& font = Sans11(), COLORREF fill = kFill,
         bool mono = false)
      : width_(width), height_(height), fill_(fill) {
    dc_ = CreateCompatibleDC(HDC{});
    if (mono) {
      bitmap_ = CreateBitmap(width, height, 1, 1, nullptr);
    } else {
      std::vector<uint32_t> pixels(size_t(width) * size_t(height), fill);
      bitmap_ = platform::CreateBitmap32(width, height, pixels.data());
    }
    oldBitmap_ = SelectObject(dc_, bitmap_);
    font_ = CreateFontIndirectA(&font);
    oldFont_ = SelectObject(dc_, font_);
    // With an opaque background the text's whole cell would be painted and counted as ink.
    SetBkMode(dc_, TRANSPARENT);
  }
  // The earlier objects go back in first, because GDI wants an object out of the context before it
  // is deleted; the context itself goes last.
  ~Canvas() {
    SelectObject(dc_, oldFont_);
    DeleteObject(font_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would delete the same handles a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The rectangle is a copy, so changes DrawTextA makes to it are lost to the caller; use Measure
  // to get them.
  int Draw(std::u16string_view text, RECT rect, uint32_t format, int count = -1) {
    return DrawTextA(dc_, text, count, &rect, format);
  }
  int Draw(std::u16string_view text, uint32_t format = DT_LEFT) {
    return Draw(text, RECT{0, 0, width_, height_}, format);
  }

  // The coordinates are not checked: x and y must lie inside the canvas.
  uint32_t At(int x, int y) const {
    const platform::Bitmap* b = &platform::Resolve(bitmap_)->ForReading();
    if (b->Mono()) return b->MonoRow(y)[x];
    return b->Row(y)[x];
  }
  // Rows follow one another from the top: on a canvas 10 wide, pixel (3, 2) is element 23.
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out.push_back(At(x, y));
    return out;
  }
  bool Inked(int x, int y) const { return At(x, y) != fill_; }

  // Bounding box of the pixels that no longer hold the fill colour; empty when none changed.
  RECT Ink(RECT within) const {
    // The box starts inside out, so the first inked pixel sets all four sides. Right and bottom
    // are exclusive: a single pixel at (4, 7) gives {4, 7, 5, 8}.
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = std::max(0, within.top); y < std::min(height_, within.bottom); ++y)
      for (int x = std::max(0, within.left); x < std::min(width_, within.right); ++x)
        if (Inked(x, y)) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
    // Left still at its starting value means that no pixel was inked.
    if (box.left == INT32_MAX) return RECT{};
    return box;
  }
  RECT Ink() const { return Ink(RECT{0, 0, width_, height_}); }
  int InkCount(RECT within) const {
    int n = 0;
    for (int y = std::max(0, within.top); y < std::min(height_, within.bottom); ++y)
      for (int x = std::max(0, within.left); x < std::min(width_, within.right); ++x)
        n += Inked(x, y) ? 1 : 0;
    return n;
  }
  int InkCount() const { return InkCount(RECT{0, 0, width_, height_}); }

 private:
  int width_, height_;
  COLORREF fill_;
  HDC dc_;
  HBITMAP bitmap_, oldBitmap_;
  HFONT font_, oldFont_;
};

// The CALCRECT measurement of a text from the origin.
inline RECT Measure(const LOGFONTA& font, std::u16string_view text, uint32_t format = 0,
                    int width = 1000) {
  // One pixel is enough, since DT_CALCRECT measures without drawing.
  Canvas canvas(1, 1, font);
  RECT r{0, 0, width, 0};
  DrawTextA(canvas.dc(), text, -1, &r, format | DT_CALCRECT);
  return r;
}

inline bool Empty(const RECT& r) {
  return r.left >= r.right || r.top >= r.bottom;
}

}  // namespace larkspur::texttest
