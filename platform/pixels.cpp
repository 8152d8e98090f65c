// The pixel work hosts need (larkspur/pixels.h): surfaces read, filled and written in place,
// deferred copies, the shape of a mask picture, the window systems' pixel order and PNG files.
//
// [SECTION] Surfaces
// [SECTION] The window systems' pixel order
// [SECTION] The shape of a mask picture
// [SECTION] Files
#include "larkspur/pixels.h"

#include <algorithm>

#include "platform/objects.h"
#include "platform/png.h"
#include "platform/raster.h"

namespace larkspur {

// =============================================================================================
// [SECTION] Surfaces
// =============================================================================================
SurfacePixels ReadSurface(gdi::HDC dc) {
  if (!dc) return {};
  // Reading leaves a copy made by Image sharing the surface's pixels.
  platform::Bitmap* found = platform::SurfaceOf(dc);
  if (!found || found->Mono() || found->Count() == 0) return {};
  const platform::Bitmap& b = found->ForReading();
  return {b.Data(), b.width, b.height};
}

bool FillSurface(gdi::HDC dc, COLORREF color) {
  platform::Bitmap* b = dc ? platform::SurfaceOf(dc) : nullptr;
  if (!b || b->Mono()) return false;
  b->HoldBackFill(color);
  return true;
}

bool WriteSurface(gdi::HDC dc, const uint32_t* pixels, int width, int height) {
  platform::Bitmap* found = dc ? platform::SurfaceOf(dc) : nullptr;
  if (!found || found->Mono()) return false;
  const int w = std::min(width, found->width), h = std::min(height, found->height);
  if (w <= 0 || h <= 0) return true;
  platform::Bitmap& b = found->ForPainting(platform::Clip{0, 0, w, h});
  for (int y = 0; y < h; ++y) std::copy_n(pixels + size_t(y) * size_t(width), w, b.Row(y));
  return true;
}

gdi::HBITMAP CopyBitmapDeferred(gdi::HBITMAP source) {
  return platform::CopyBitmapDeferred(source);
}

bool CopyBitmapRgb(gdi::HBITMAP bitmap, uint32_t* out, int width, int height, size_t stride) {
  platform::Bitmap* found = platform::Resolve(bitmap);
  if (!found) return false;
  const platform::Bitmap* b = found->Mono() ? found : &found->ForReading();
  const int w = std::min(b->width, width), h = std::min(b->height, height);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = out + size_t(y) * stride;
    if (b->Mono()) {
      const uint8_t* src = b->MonoRow(y);
      for (int x = 0; x < w; ++x) row[x] = src[x] ? 0xFFFFFF : 0;
    } else {
      const uint32_t* src = b->Row(y);
      for (int x = 0; x < w; ++x) row[x] = src[x] & 0xFFFFFF;
    }
  }
  return true;
}

// =============================================================================================
// [SECTION] The window systems' pixel order
// =============================================================================================
void CopySwappingRedBlue(const uint32_t* in, uint32_t* out, size_t count) {
  platform::SwapRedBlue(in, out, count);
}

void CopyToRgba(const uint32_t* in, uint32_t* out, size_t count) {
  platform::ToRgba(in, out, count);
}

// =============================================================================================
// [SECTION] The shape of a mask picture
// =============================================================================================
namespace {

// The pixels of a 32-bit bitmap picture, for reading; null for any other picture.
const platform::Bitmap* ColourPixels(const Picture& picture) {
  if (picture.Type() != PICTYPE_BITMAP) return nullptr;
  platform::Bitmap* found = platform::Resolve(gdi::HBITMAP{picture.Handle()});
  if (!found || found->Mono() || found->Count() == 0) return nullptr;
  return &found->ForReading();
}

// The runs of the covered part, by `included(x, y)`.
template <typename Included>
void RunsByPixel(int width, int height, int coverWidth, int coverHeight, Included included,
                 std::vector<ShapeRun>& runs) {
  const int cw = std::min(coverWidth, width), ch = std::min(coverHeight, height);
  for (int y = 0; y < ch; ++y) {
    for (int x = 0; x < cw;) {
      if (!included(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < cw && included(x, y)) ++x;
      runs.push_back({y, start, x});
    }
  }
}

// A 32-bit mask, edge by edge: only a key can leave a pixel out.
void RunsOfColour(const platform::Bitmap& mask, int width, int height, bool hasKey, COLORREF key,
                  std::vector<ShapeRun>& runs) {
  const int cw = std::min(mask.width, width), ch = std::min(mask.height, height);
  if (cw <= 0 || ch <= 0) return;
  const size_t n = size_t(cw);
  for (int y = 0; y < ch; ++y) {
    if (!hasKey) {
      runs.push_back({y, 0, cw});
      continue;
    }
    const uint32_t* row = mask.Row(y);
    size_t end = 0;
    for (size_t x = platform::NextKeyEdge(row, 0, n, key, false); x < n;
         x = platform::NextKeyEdge(row, end, n, key, false)) {
      end = platform::NextKeyEdge(row, x, n, key, true);
      runs.push_back({y, int(x), int(end)});
    }
  }
}

}  // namespace

MaskExtent ExtentOfMask(const Picture& picture) {
  if (const platform::Bitmap* colour = ColourPixels(picture))
    return {colour->width, colour->height, true};
  if (picture.Type() == PICTYPE_BITMAP) {
    if (const platform::Bitmap* b = platform::Resolve(gdi::HBITMAP{picture.Handle()}))
      return {b->width, b->height, false};
  } else if (picture.Type() == PICTYPE_ICON) {
    if (const platform::Icon* icon = platform::Resolve(gdi::HICON{picture.Handle()}))
      return {icon->width, icon->height, false};
  }
  return {};
}

void ShapeOfPicture(const Picture& picture, bool hasKey, COLORREF key, int width, int height,
                    std::vector<ShapeRun>& runs) {
  runs.clear();
  if (picture.Type() == PICTYPE_BITMAP) {
    // The common case: a transparent button's mask is a copy of its surface.
    if (const platform::Bitmap* colour = ColourPixels(picture))
      return RunsOfColour(*colour, width, height, hasKey, key, runs);
    const platform::Bitmap* b = platform::Resolve(gdi::HBITMAP{picture.Handle()});
    if (!b || !b->Mono()) return;  // a mono bitmap holds nothing back
    RunsByPixel(
        width, height, b->width, b->height,
        [&](int x, int y) {
          const COLORREF c = b->MonoRow(y)[x] ? 0xFFFFFF : 0;
          return !hasKey || c != key;
        },
        runs);
    return;
  }
  if (picture.Type() == PICTYPE_ICON) {
    const platform::Icon* icon = platform::Resolve(gdi::HICON{picture.Handle()});
    if (!icon) return;
    RunsByPixel(
        width, height, icon->width, icon->height,
        [&](int x, int y) {
          const size_t i = size_t(y) * size_t(icon->width) + size_t(x);
          const bool opaque = icon->hasAlpha ? (icon->color[i] >> 24) != 0
                                             : (icon->mask.empty() || icon->mask[i] == 0);
          return opaque && (!hasKey || (icon->color[i] & 0xFFFFFF) != key);
        },
        runs);
  }
}

// =============================================================================================
// [SECTION] Files
// =============================================================================================
bool WritePngFile(const std::string& path, int width, int height, const uint32_t* pixels,
                  std::string* error) {
  return platform::WritePngFile(path, width, height, pixels, error);
}

}  // namespace larkspur
