// Primitive drawing of the software platform: lines, rounded rectangles, frames, fills, pixels
// and the focus rectangle.
#include "host/gdi.h"
#include "platform/objects.h"
#include "platform/raster.h"

namespace larkspur::gdi {

using platform::Bitmap;
using platform::Clip;
using platform::ClipToSurface;
using platform::InkOf;
using platform::Resolve;
using platform::SelectedBitmap;

bool MoveToEx(HDC, int, int, POINT*) { return {}; }
bool LineTo(HDC, int, int) { return {}; }
bool RoundRect(HDC, int, int, int, int, int, int) { return {}; }
bool DrawFocusRect(HDC, const RECT*) { return {}; }

// =============================================================================================
// FrameRect: the one-pixel border of a rectangle, painted with a brush
// =============================================================================================
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Bitmap* surface = SelectedBitmap(dc);
  const platform::Brush* b = Resolve(brush);
  if (!surface || !b || !rect) return 0;
  const int64_t left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
  if (left >= right || top >= bottom) return 1;  // empty or inverted: nothing to frame
  const auto ink = InkOf(b->color);
  // Top and bottom rows, then the columns between them.
  auto fill = [&](int64_t l, int64_t t, int64_t r, int64_t btm) {
    const Clip c = ClipToSurface(*surface, l, t, r, btm);
    if (!c.Empty()) platform::FillBlock(*surface, c.left, c.top, c.right, c.bottom, ink);
  };
  fill(left, top, right, top + 1);
  fill(left, bottom - 1, right, bottom);
  fill(left, top + 1, left + 1, bottom - 1);
  fill(right - 1, top + 1, right, bottom - 1);
  return 1;
}

// =============================================================================================
// FillRect: a rectangle filled with a brush, right and bottom excluded
// =============================================================================================
// An inverted rectangle fills its swapped (normalised) form.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Bitmap* surface = SelectedBitmap(dc);
  const platform::Brush* b = Resolve(brush);
  if (!surface || !b || !rect) return 0;
  const Clip c = ClipToSurface(*surface, std::min(rect->left, rect->right),
                               std::min(rect->top, rect->bottom),
                               std::max(rect->left, rect->right),
                               std::max(rect->top, rect->bottom));
  if (!c.Empty()) platform::FillBlock(*surface, c.left, c.top, c.right, c.bottom, InkOf(b->color));
  return 1;
}

// =============================================================================================
// SetPixelV, GetPixel
// =============================================================================================
bool SetPixelV(HDC dc, int x, int y, COLORREF color) {
  Bitmap* surface = SelectedBitmap(dc);
  if (!surface || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return false;
  platform::SetPixelAt(*surface, x, y, InkOf(color));
  return true;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Bitmap* surface = SelectedBitmap(dc);
  if (!surface || x < 0 || y < 0 || x >= surface->width || y >= surface->height) return CLR_INVALID;
  return platform::PixelAt(*surface, x, y);
}

}  // namespace larkspur::gdi
