// Primitive drawing of the software platform: lines, rounded rectangles, frames, fills, pixels
// and the focus rectangle.
//
// [SECTION] Integer helpers
// [SECTION] Rounded corners
// [SECTION] Lines
// [SECTION] MoveToEx, LineTo
// [SECTION] RoundRect
// [SECTION] FrameRect, FillRect
// [SECTION] SetPixelV, GetPixel
// [SECTION] DrawFocusRect
//
// The rules, stated once:
//  - A pixel (x, y) is the integer point (x, y); figures cover columns left .. right - 1 and rows
//    top .. bottom - 1.
//  - A one-pixel line paints every point from its start up to, not including, its end point: one
//    pixel per step along the major axis, the minor coordinate rounded to nearest with exact
//    halves going to the smaller coordinate.
//  - A wide line is the parallelogram of its path shifted by the pen's half-width either side
//    (offsets rounded to whole pixels), filled with half-open spans, plus a round cap (the pen's
//    disc) on both end points.
//  - A rounded corner of ellipse width w and height h is a quarter of the ellipse centred on
//    ((w - 1) / 2, (h - 1) / 2): each column of the corner starts at the row whose point lies
//    nearest the ellipse (smallest |F| of its implicit equation, ties to the outer row), each row
//    at the column found likewise, and a pixel is in the figure when either says so.
//  - With PS_INSIDEFRAME the outline of a closed figure lies inside its bounding rectangle and is
//    as thick as the pen on every side; a wide pen rounds the corners by its own disc.
//  - Clipping happens per span, after the geometry: clipped figures keep their shape.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "larkspur/gdi.h"
#include "platform/figures.h"
#include "platform/objects.h"
#include "platform/raster.h"

namespace larkspur::platform {
namespace {

// =============================================================================================
// [SECTION] Integer helpers
// =============================================================================================
// Coordinates are 32-bit, so products of two differences need more than 64 bits.
__extension__ typedef __int128 Wide;

// floor(a / b) and ceil(a / b) for b > 0.
Wide FloorDiv(Wide a, Wide b) {
  Wide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}
Wide CeilDiv(Wide a, Wide b) {
  return -FloorDiv(-a, b);
}

// Columns [x0, x1) of row y, clipped to the surface; nothing when the span is empty or off it.
inline void PaintSpan(Bitmap& surface, int64_t y, int64_t x0, int64_t x1, Ink ink) {
  if (y < 0 || y >= surface.height) return;
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, surface.width);
  if (x0 < x1) FillSpan(surface, int(y), int(x0), int(x1), ink);
}

// Row y (on the surface) of a closed figure: pen on [left, innerLeft) and [innerRight, right),
// brush between; each part clipped to the surface.
inline void PaintFigureRow(Bitmap& surface, int64_t y, int64_t left, int64_t innerLeft,
                           int64_t innerRight, int64_t right, Ink pen, Ink brush) {
  const int64_t w = surface.width;
  auto clip = [w](int64_t v) { return std::clamp<int64_t>(v, 0, w); };
  const int64_t a = clip(left), b = clip(innerLeft), c = clip(innerRight), d = clip(right);
  if (surface.Mono()) {
    uint8_t* row = surface.MonoRow(int(y));
    if (a < b) std::fill(row + a, row + b, pen.bit);
    if (b < c) std::fill(row + b, row + c, brush.bit);
    if (c < d) std::fill(row + c, row + d, pen.bit);
    return;
  }
  uint32_t* row = surface.Row(int(y));
  if (a < b) FillPixels(row + a, size_t(b - a), pen.pixel);
  if (b < c) FillPixels(row + b, size_t(c - b), brush.pixel);
  if (c < d) FillPixels(row + c, size_t(d - c), pen.pixel);
}

// The pen's disc: what a wide pen paints on a single point. Its box starts half the width
// before the point.
void PaintDisc(Bitmap& surface, int64_t x, int64_t y, int64_t width, Ink ink) {
  const RoundedBox disc(width, width, width, width);
  const int64_t left = x - width / 2, top = y - width / 2;
  const int64_t j0 = std::max<int64_t>(0, -top);
  const int64_t j1 = std::min<int64_t>(width, surface.height - top);
  for (int64_t j = j0; j < j1; ++j) {
    const int64_t inset = disc.Inset(j);
    PaintSpan(surface, top + j, left + inset, left + width - inset, ink);
  }
}

// =============================================================================================
// [SECTION] Lines
// =============================================================================================
// `count` pixels of a line from `p`: each step moves along the major axis, and along the minor
// axis whenever the rounding remainder r (0 <= r < den) wraps. No branch depends on the pixels.
template <typename T>
void StepLine(T* p, ptrdiff_t majorStride, ptrdiff_t minorStride, int64_t count, int64_t r,
              int64_t den, int64_t rise, T value) {
  if (rise >= 0) {
    for (int64_t k = 0; k < count; ++k, p += majorStride) {
      *p = value;
      r -= rise;
      const int64_t wrap = r >> 63;  // -1 when the minor coordinate grows
      r += den & wrap;
      p += minorStride & wrap;
    }
  } else {
    for (int64_t k = 0; k < count; ++k, p += majorStride) {
      *p = value;
      r -= rise;
      const int64_t wrap = -int64_t(r >= den);  // -1 when the minor coordinate shrinks
      r -= den & wrap;
      p -= minorStride & wrap;
    }
  }
}

void ThinLine(Bitmap& surface, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Ink ink) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return;
  // Straight lines, the ones buttons draw: one span, or one pixel per row.
  if (dy == 0) {
    if (dx > 0) {
      PaintSpan(surface, y0, x0, x1, ink);
    } else {
      PaintSpan(surface, y0, x1 + 1, x0 + 1, ink);
    }
    return;
  }
  if (dx == 0) {
    if (x0 < 0 || x0 >= surface.width) return;
    const int64_t top = std::max<int64_t>(dy > 0 ? y0 : y1 + 1, 0);
    const int64_t bottom = std::min<int64_t>(dy > 0 ? y1 : y0 + 1, surface.height);
    for (int64_t y = top; y < bottom; ++y) SetPixelAt(surface, int(x0), int(y), ink);
    return;
  }
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // Work in (major, minor) coordinates; the surface's extent along each.
  const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
  const int64_t majorSize = xMajor ? surface.width : surface.height;
  const int64_t minorSize = xMajor ? surface.height : surface.width;
  const int64_t n = std::llabs(dMajor);
  const int64_t step = dMajor > 0 ? 1 : -1;
  // Minor offset of step k: round(k * dMinor / n), exact halves down.
  const bool small = n < (int64_t(1) << 30);  // then 2 k dMinor fits 64 bits
  auto ceilDiv = [small](Wide a, int64_t b) {
    if (small) {
      const int64_t a64 = int64_t(a);
      return a64 / b + (a64 % b > 0 ? 1 : 0);
    }
    return int64_t(CeilDiv(a, b));
  };
  auto minorAt = [&](int64_t k) { return minor0 + ceilDiv(Wide(2) * k * dMinor - n, 2 * n); };
  // Steps whose major coordinate is on the surface.
  int64_t k0 = 0, k1 = n - 1;
  if (step > 0) {
    k0 = std::max(k0, -major0);
    k1 = std::min(k1, majorSize - 1 - major0);
  } else {
    k0 = std::max(k0, major0 - majorSize + 1);
    k1 = std::min(k1, major0);
  }
  if (k0 > k1) return;
  // The minor coordinate is monotone in k, so the steps on the surface form one range.
  const int64_t minorFirst = minorAt(k0), minorLast = minorAt(k1);
  if (std::min(minorFirst, minorLast) < 0 || std::max(minorFirst, minorLast) >= minorSize) {
    if (dMinor >= 0) {
      k0 = FirstTrue(k0, k1, [&](int64_t k) { return minorAt(k) >= 0; });
      k1 = FirstTrue(k0, k1, [&](int64_t k) { return minorAt(k) >= minorSize; }) - 1;
    } else {
      k0 = FirstTrue(k0, k1, [&](int64_t k) { return minorAt(k) < minorSize; });
      k1 = FirstTrue(k0, k1, [&](int64_t k) { return minorAt(k) < 0; }) - 1;
    }
    if (k0 > k1) return;
  }
  // Step along with the remainder of the rounding division instead of dividing per pixel:
  // 2 k dMinor - n = q (2n) - r with 0 <= r < 2n, and the minor coordinate is minor0 + q.
  const int64_t den = 2 * n, rise = 2 * dMinor;
  const Wide start = Wide(2) * k0 * dMinor - n;
  const int64_t q = ceilDiv(start, den);
  int64_t r = int64_t(Wide(q) * den - start);
  const int64_t minor = minor0 + q, major = major0 + step * k0;
  const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
  const ptrdiff_t majorStride = xMajor ? step : step * surface.width;
  const ptrdiff_t minorStride = xMajor ? surface.width : 1;
  const int64_t count = k1 - k0 + 1;
  if (surface.Mono()) {
    StepLine(surface.MonoRow(int(y)) + x, majorStride, minorStride, count, r, den, rise, ink.bit);
  } else {
    StepLine(surface.Row(int(y)) + x, majorStride, minorStride, count, r, den, rise, ink.pixel);
  }
}

// Half-open spans of a convex polygon with integer vertices.
void FillPolygon(Bitmap& surface, const int64_t (&xs)[4], const int64_t (&ys)[4], Ink ink) {
  const int64_t minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
  const int64_t minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
  const int64_t top = std::max<int64_t>(minY, 0);
  const int64_t bottom = std::min<int64_t>(maxY, surface.height);
  bool axisAligned = true;
  for (int e = 0; e < 4; ++e)
    axisAligned = axisAligned && (xs[e] == xs[(e + 1) % 4] || ys[e] == ys[(e + 1) % 4]);
  if (axisAligned) {  // the wide lines buttons draw: a plain block
    for (int64_t y = top; y < bottom; ++y) PaintSpan(surface, y, minX, maxX, ink);
    return;
  }
  // Products of two coordinate differences fit 64 bits while the coordinates stay small.
  constexpr int64_t kSmall = int64_t(1) << 30;
  const bool small =
      std::max({std::llabs(minX), std::llabs(maxX), std::llabs(minY), std::llabs(maxY)}) < kSmall;
  for (int64_t y = top; y < bottom; ++y) {
    int64_t crossings[4];
    int count = 0;
    for (int e = 0; e < 4; ++e) {
      int64_t ax = xs[e], ay = ys[e], bx = xs[(e + 1) % 4], by = ys[(e + 1) % 4];
      if (ay == by) continue;
      if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
      }
      if (y < ay || y >= by) continue;
      if (small) {
        const int64_t num = ax * (by - ay) + (y - ay) * (bx - ax), den = by - ay;
        crossings[count++] = num / den + (num % den > 0 ? 1 : 0);
      } else {
        crossings[count++] =
            int64_t(CeilDiv(Wide(ax) * (by - ay) + Wide(y - ay) * (bx - ax), by - ay));
      }
    }
    // At most four crossings: an insertion sort (std::sort on a four-element array also trips
    // a false array-bounds warning of GCC 12 at -O2).
    for (int i = 1; i < count; ++i)
      for (int j = i; j > 0 && crossings[j] < crossings[j - 1]; --j)
        std::swap(crossings[j], crossings[j - 1]);
    for (int c = 0; c + 1 < count; c += 2)
      PaintSpan(surface, y, crossings[c], crossings[c + 1], ink);
  }
}

void WideLine(Bitmap& surface, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t width,
              Ink ink) {
  const double dx = double(x1 - x0), dy = double(y1 - y0);
  const double length = std::hypot(dx, dy);
  if (length > 0) {
    const double ox = -dy / length * double(width) / 2, oy = dx / length * double(width) / 2;
    auto round = [](double v) { return int64_t(std::floor(v + 0.5)); };
    const int64_t px = round(ox), py = round(oy), qx = round(-ox), qy = round(-oy);
    const int64_t xs[4] = {x0 + px, x1 + px, x1 + qx, x0 + qx};
    const int64_t ys[4] = {y0 + py, y1 + py, y1 + qy, y0 + qy};
    FillPolygon(surface, xs, ys, ink);
  }
  PaintDisc(surface, x0, y0, width, ink);
  PaintDisc(surface, x1, y1, width, ink);
}

// Any line from `from` to (x, y) with `pen`: the general road, out of line so that the straight
// one-pixel lines buttons draw stay a short call.
[[gnu::noinline]] void AnyLine(Bitmap& surface, const Pen& pen, POINT from, int x, int y) {
  // A line leaves most pixels of the rows it crosses as they were; a wide one reaches its
  // width beyond its ends.
  const int64_t reach = pen.width;
  const Clip rows = ClipToSurface(surface.width, surface.height, 0,
                                  int64_t(std::min(from.y, y)) - reach, surface.width,
                                  int64_t(std::max(from.y, y)) + reach + 1);
  Bitmap& target = surface.ForEditing(rows);
  const Ink ink = InkOf(pen.color);
  if (pen.width <= 1) {
    ThinLine(target, from.x, from.y, x, y, ink);
  } else {
    WideLine(target, from.x, from.y, x, y, pen.width, ink);
  }
}

}  // namespace
}  // namespace larkspur::platform

namespace larkspur::gdi {

using platform::Bitmap;
using platform::Clip;
using platform::ClipToSurface;
using platform::Ink;
using platform::InkOf;
using platform::Resolve;
using platform::SurfaceOf;

// =============================================================================================
// [SECTION] MoveToEx, LineTo
// =============================================================================================
bool MoveToEx(HDC dc, int x, int y, POINT* previous) {
  platform::DeviceContext* context = Resolve(dc);
  if (!context) return false;
  if (previous) *previous = context->position;
  context->position = POINT{x, y};
  return true;
}

// Draws from the current position up to (x, y) with the current pen and moves there.
bool LineTo(HDC dc, int x, int y) {
  platform::DeviceContext* context = Resolve(dc);
  if (!context) return false;
  Bitmap* surface = context->bitmapObject;
  const platform::Pen* pen = context->penObject;
  const POINT from = context->position;
  context->position = POINT{x, y};
  if (pen->width <= 1 && !surface->Mono() && (from.y == y || from.x == x)) {
    // A one-pixel straight line, as buttons draw their bevels and gradients: a block one row
    // high or one column wide, held back over pending rows or painted straight into its row or
    // down its column.
    if (from.y == y) {
      if (from.x != x && y >= 0 && y < surface->height) {
        const int64_t x0 = std::max<int64_t>(from.x < x ? from.x : int64_t(x) + 1, 0);
        const int64_t x1 = std::min<int64_t>(from.x < x ? x : int64_t(from.x) + 1, surface->width);
        const Clip c{int(x0), y, int(x1), y + 1};
        if (x0 < x1 && !surface->HoldBackBlock(c, pen->color))
          platform::FillPixels(surface->ForPainting(c).Row(y) + x0, size_t(x1 - x0), pen->color);
      }
    } else if (x >= 0 && x < surface->width) {
      const int64_t y0 = std::max<int64_t>(from.y < y ? from.y : int64_t(y) + 1, 0);
      const int64_t y1 = std::min<int64_t>(from.y < y ? y : int64_t(from.y) + 1, surface->height);
      const Clip c{x, int(y0), x + 1, int(y1)};
      if (y0 < y1 && !surface->HoldBackBlock(c, pen->color))
        platform::FillColumn(surface->ForPainting(c), x, y0, y1, pen->color);
    }
    return true;
  }
  platform::AnyLine(*surface, *pen, from, x, y);
  return true;
}

// =============================================================================================
// [SECTION] RoundRect
// =============================================================================================
// Fills with the current brush and outlines with the current pen. A box one pixel wide or high
// has no inside for the outline to enclose and paints nothing.
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth,
               int ellipseHeight) {
  platform::DeviceContext* context = Resolve(dc);
  if (!context) return false;
  Bitmap* surface = context->bitmapObject;
  const platform::Pen* pen = context->penObject;
  const platform::Brush* brush = context->brushObject;

  int64_t l = std::min(left, right), r = std::max(left, right);
  int64_t t = std::min(top, bottom), b = std::max(top, bottom);
  const int64_t w = pen->width;
  if (pen->style != PS_INSIDEFRAME && w > 1) {
    // A centred pen reaches half its width outside the path along the outermost pixels.
    l -= w / 2;
    t -= w / 2;
    r += w - 1 - w / 2;
    b += w - 1 - w / 2;
  }
  const int64_t width = r - l, height = b - t;
  if (width <= 1 || height <= 1) return true;
  const Clip box = ClipToSurface(*surface, l, t, r, b);
  const int64_t ew = std::llabs(int64_t(ellipseWidth)), eh = std::llabs(int64_t(ellipseHeight));

  const Ink penInk = InkOf(pen->color), brushInk = InkOf(brush->color);
  if (box.Empty()) return true;

  const platform::RoundFigure figure{l, t, r, platform::RoundRectRows(width, height, ew, eh, w)};
  if (w <= 1 && !figure.rows.Rounded() && penInk.pixel == brushInk.pixel &&
      penInk.bit == brushInk.bit) {
    // Outline and inside in one colour: every pixel of the box, as one block.
    platform::PaintBlock(*surface, box, penInk);
    return true;
  }
  if (!surface->Mono() &&
      surface->HoldBackRoundRect(figure, box.top, box.bottom, penInk.pixel, brushInk.pixel))
    return true;
  // Rounded corners keep what was under them.
  Bitmap& target = surface->ForEditing(box);
  for (int64_t y = box.top; y < box.bottom; ++y) {
    int64_t outer = 0, edge = 0;
    figure.rows.Row(y - t, outer, edge);
    platform::PaintFigureRow(target, y, l + outer, l + edge, r - edge, r - outer, penInk,
                             brushInk);
  }
  return true;
}

// =============================================================================================
// [SECTION] FrameRect, FillRect
// =============================================================================================
// FrameRect: the one-pixel border of a rectangle, painted with a brush that need not be
// selected.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Bitmap* surface = SurfaceOf(dc);
  const platform::Brush* b = Resolve(brush);
  if (!surface || !b || !rect) return 0;
  const int64_t left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
  if (left >= right || top >= bottom) return 1;  // empty or inverted: nothing to frame
  const auto ink = InkOf(b->color);
  // Top and bottom rows, then the columns between them.
  auto fill = [&](int64_t l, int64_t t, int64_t r, int64_t btm) {
    const Clip c = ClipToSurface(*surface, l, t, r, btm);
    if (!c.Empty()) platform::PaintBlock(*surface, c, ink);
  };
  fill(left, top, right, top + 1);
  fill(left, bottom - 1, right, bottom);
  fill(left, top + 1, left + 1, bottom - 1);
  fill(right - 1, top + 1, right, bottom - 1);
  return 1;
}

// FillRect: a rectangle filled with a brush, right and bottom excluded. An inverted rectangle
// fills its swapped (normalised) form.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Bitmap* surface = SurfaceOf(dc);
  const platform::Brush* b = Resolve(brush);
  if (!surface || !b || !rect) return 0;
  const Clip c =
      ClipToSurface(*surface, std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                    std::max(rect->left, rect->right), std::max(rect->top, rect->bottom));
  if (!c.Empty()) platform::PaintBlock(*surface, c, InkOf(b->color));
  return 1;
}

// =============================================================================================
// [SECTION] SetPixelV, GetPixel
// =============================================================================================
bool SetPixelV(HDC dc, int x, int y, COLORREF color) {
  Bitmap* surface = SurfaceOf(dc);
  if (!surface || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return false;
  const Clip c{x, y, x + 1, y + 1};
  const Ink ink = InkOf(color);
  if (!surface->Mono() && surface->HoldBackBlock(c, ink.pixel)) return true;
  platform::SetPixelAt(surface->ForPainting(c), x, y, ink);
  return true;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Bitmap* surface = SurfaceOf(dc);
  if (!surface || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return CLR_INVALID;
  return platform::PixelAt(surface->ForReading(Clip{x, y, x + 1, y + 1}), x, y);
}

// =============================================================================================
// [SECTION] DrawFocusRect
// =============================================================================================
// The dotted outline along the inside of the rectangle, drawn by inverting every other pixel, so
// that drawing it again restores the surface. The outline is the closed path around the border
// pixels, four segments each stopping one short of the next corner; the dots are the pixels an
// even number of steps from the top-right corner. On a rectangle one pixel high or wide the
// segments overlap and cancel, leaving the end dot.
bool DrawFocusRect(HDC dc, const RECT* rect) {
  Bitmap* found = SurfaceOf(dc);
  if (!found || !rect) return false;
  const int64_t l = std::min(rect->left, rect->right), r = std::max(rect->left, rect->right);
  const int64_t t = std::min(rect->top, rect->bottom), b = std::max(rect->top, rect->bottom);
  if (l >= r || t >= b) return true;
  // Inverts: reads what it writes, in the rows of its outline.
  Bitmap* surface = &found->ForEditing(ClipToSurface(*found, 0, t, found->width, b));
  const int64_t originX = r - 1, originY = t;
  auto dotted = [](int64_t v, int64_t origin) { return ((v - origin) & 1) == 0; };

  // Row y, columns [x0, x1): every other pixel, on the dot phase.
  auto row = [&](int64_t y, int64_t x0, int64_t x1) {
    if (y < 0 || y >= surface->height) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, surface->width);
    if (x0 < x1 && !dotted(x0 + (y - originY), originX)) ++x0;
    for (int64_t x = x0; x < x1; x += 2) platform::InvertPixelAt(*surface, int(x), int(y));
  };
  auto column = [&](int64_t x, int64_t y0, int64_t y1) {
    if (x < 0 || x >= surface->width) return;
    y0 = std::max<int64_t>(y0, 0);
    y1 = std::min<int64_t>(y1, surface->height);
    if (y0 < y1 && !dotted(y0 + (x - originX), originY)) ++y0;
    for (int64_t y = y0; y < y1; y += 2) platform::InvertPixelAt(*surface, int(x), int(y));
  };
  row(t, l, r - 1);         // top, left to right
  column(r - 1, t, b - 1);  // right, top to bottom
  row(b - 1, l + 1, r);     // bottom, right to left
  column(l, t + 1, b);      // left, bottom to top
  return true;
}

}  // namespace larkspur::gdi
