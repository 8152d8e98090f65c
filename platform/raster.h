// Per-format pixel functions of the software drawing platform.
//
// Every drawing operation resolves its handles once, clips its figure to the surface and then
// paints horizontal spans through these few functions; nothing here checks bounds, and nothing
// below a span knows about handles.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/objects.h"

namespace larkspur::platform {

// Whether the processor has 32-byte vectors (AVX2), which the baseline build leaves out; the
// platform's wide loops are chosen by it. Asked of the processor once, here and nowhere else:
// the wide kernels live in raster.cpp (and blit.cpp's transfer table), and hosts reach them
// only through plain functions (larkspur/pixels.h).
inline bool HasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

// A colour as a monochrome surface stores it: the nearer of black and white.
constexpr uint8_t MonoBit(COLORREF color) {
  return GetRValue(color) + GetGValue(color) + GetBValue(color) > 382 ? 1 : 0;
}

// A colour ready to be written to one surface: both encodings, so a span needs no conversion.
struct Ink {
  uint32_t pixel;  // 32-bit surfaces: COLORREF, top byte 0
  uint8_t bit;     // monochrome surfaces
};
constexpr Ink InkOf(COLORREF color) {
  return Ink{color & 0xFFFFFF, MonoBit(color)};
}

// `count` copies of a 32-bit value, as fast as memset writes the same bytes: long runs go to a
// routine picked once for the processor's widest stores.
void FillPixelsLong(uint32_t* pixels, size_t count, uint32_t value);
inline void FillPixels(uint32_t* pixels, size_t count, uint32_t value) {
  if (count < 16) {
    for (size_t i = 0; i < count; ++i) pixels[i] = value;
    return;
  }
  FillPixelsLong(pixels, count, value);
}

// dst + (src - dst) * a / 255 per channel, rounded to nearest, top byte 0. Red and blue share
// one word and green has its own, each channel in a 16-bit lane: a lane's sum stays below
// 65536, and (v + (v >> 8) + 1) >> 8 equals v / 255 over that whole range.
inline uint32_t BlendPixel(uint32_t dst, uint32_t src, uint32_t a) {
  const uint32_t na = 255 - a;
  constexpr uint32_t kLanes = 0x00FF00FF;
  auto divide = [](uint32_t v) { return ((v + ((v >> 8) & kLanes) + 0x00010001) >> 8) & kLanes; };
  const uint32_t rb = (dst & kLanes) * na + (src & kLanes) * a + 0x007F007F;
  const uint32_t g = ((dst >> 8) & 0xFF) * na + ((src >> 8) & 0xFF) * a + 0x7F;
  return divide(rb) | (divide(g) << 8);
}

// `src` (top byte 0) over `count` pixels by their 8-bit coverage: BlendPixel where the coverage
// is above 0 (at 255 that is `src` itself), the pixel untouched where it is 0. Several pixels at
// a time, since an antialiased caption is mostly partial coverage.
void BlendCoverage(uint32_t* row, const uint8_t* coverage, size_t count, uint32_t src);
// The same over `rows` rows, destination rows `stride` pixels apart and coverage rows
// `coverageStride` bytes apart, as a glyph is painted. Pixels past a row's end, up to `end`
// (the end of the destination buffer), may be read and written back as they are, so that the
// few pixels of a glyph's row take one wide step.
void BlendCoverageRows(uint32_t* row, size_t stride, const uint8_t* coverage,
                       size_t coverageStride, size_t count, size_t rows, uint32_t src,
                       const uint32_t* end);

// The first of the 32-bit pixels `from` .. `count` - 1 whose colour (the top byte left out) is
// `key` (with `findKey`) or is not (without); `count` when there is none. A row's runs of
// pixels other than the key are found edge by edge, eight pixels a step where the processor can.
size_t NextKeyEdge(const uint32_t* in, size_t from, size_t count, COLORREF key, bool findKey);

// `count` COLORREF pixels as opaque 0xFFRRGGBB (red and blue swapped, the top byte set).
void SwapRedBlue(const uint32_t* in, uint32_t* out, size_t count);
// `count` COLORREF pixels with the top byte 0xFF (the bytes R, G, B, A of a canvas).
void ToRgba(const uint32_t* in, uint32_t* out, size_t count);

// Columns x0 .. x1 - 1 of row y, already clipped to the surface (x0 < x1).
inline void FillSpan(Bitmap& surface, int y, int x0, int x1, Ink ink) {
  if (surface.Mono()) {
    std::fill_n(surface.MonoRow(y) + x0, x1 - x0, ink.bit);
  } else {
    FillPixels(surface.Row(y) + x0, size_t(x1 - x0), ink.pixel);
  }
}

// Rows y0 .. y1 - 1 of column x of a 32-bit surface, already clipped.
inline void FillColumn(Bitmap& surface, int64_t x, int64_t y0, int64_t y1, uint32_t pixel) {
  if (y0 >= y1) return;
  const size_t stride = size_t(surface.width);
  uint32_t* at = surface.Rows(int(y0), int(y1)) + size_t(x);
  for (int64_t y = y0; y < y1; ++y, at += stride) *at = pixel;
}

// Rows y0 .. y1 - 1, columns x0 .. x1 - 1, already clipped; a full-width block is one run, a
// one-pixel column (a frame's side) a run down the rows.
inline void FillBlock(Bitmap& surface, int x0, int y0, int x1, int y1, Ink ink) {
  if (x1 - x0 == 1 && !surface.Mono()) {
    FillColumn(surface, x0, y0, y1, ink.pixel);
    return;
  }
  if (x0 == 0 && x1 == surface.width) {
    const size_t count = size_t(y1 - y0) * size_t(surface.width);
    if (surface.Mono()) {
      std::fill_n(surface.MonoRows(y0, y1), count, ink.bit);
    } else {
      FillPixels(surface.Rows(y0, y1), count, ink.pixel);
    }
    return;
  }
  for (int y = y0; y < y1; ++y) FillSpan(surface, y, x0, x1, ink);
}

inline void SetPixelAt(Bitmap& surface, int x, int y, Ink ink) {
  if (surface.Mono()) {
    surface.MonoRow(y)[x] = ink.bit;
  } else {
    surface.Row(y)[x] = ink.pixel;
  }
}

// Inverts the colour bits of one pixel (the top byte of a 32-bit pixel is kept).
inline void InvertPixelAt(Bitmap& surface, int x, int y) {
  if (surface.Mono()) {
    surface.MonoRow(y)[x] ^= 1;
  } else {
    surface.Row(y)[x] ^= 0xFFFFFF;
  }
}

inline COLORREF PixelAt(const Bitmap& surface, int x, int y) {
  if (surface.Mono()) return surface.MonoRow(y)[x] ? 0xFFFFFF : 0x000000;
  return surface.Row(y)[x] & 0xFFFFFF;
}

inline Clip ClipToSurface(const Bitmap& surface, int64_t left, int64_t top, int64_t right,
                          int64_t bottom) {
  return ClipToSurface(surface.width, surface.height, left, top, right, bottom);
}

// A block of one colour (`c` clipped, not empty). One that covers a 32-bit surface whole is
// only held back, and so is any block over the pending rows of a large one: the rows later
// figures paint over are then never written twice.
inline void PaintBlock(Bitmap& surface, const Clip& c, Ink ink) {
  if (!surface.Mono()) {
    if (surface.Covers(c)) {
      surface.HoldBackFill(ink.pixel);
      return;
    }
    if (surface.HoldBackBlock(c, ink.pixel)) return;
  }
  FillBlock(surface.ForPainting(c), c.left, c.top, c.right, c.bottom, ink);
}

}  // namespace larkspur::platform
