// The cursor table and the pictures of the cursors a window system has none of.
#include "larkspur/cursors.h"

#include <algorithm>
#include <cmath>

#include "larkspur/gdi.h"
#include "larkspur/pixels.h"

namespace larkspur {

// Turns pointer numbers into cursors and pictures into ARGB cursor images. CursorImageOf has Drawn
// paint the picture on a temporary surface for its colours, and for an icon once more for its
// mask, which decides the see-through pixels. FitCursorImage shrinks an image that is larger than
// a given limit. A picture that is missing, has no size or cannot be drawn gives an empty image.
Cursor CursorOf(int16_t value) {
  if (value >= 0 && value <= 15) return Cursor(value);
  return value == 99 ? Cursor::Custom : Cursor::Default;
}

CursorImage IconCursorImage() {
  constexpr int kSize = 16;
  CursorImage image{kSize, kSize, kSize / 2, kSize / 2, {}};
  image.argb.assign(kSize * kSize, 0);
  // A black frame round a white one, one pixel each, the inside see-through.
  const auto frame = [](int x, int y, int from, int to) {
    const bool inside = x >= from && x <= to && y >= from && y <= to;
    return inside && (x == from || x == to || y == from || y == to);
  };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      uint32_t& p = image.argb[size_t(y) * kSize + size_t(x)];
      // The two rings lie side by side: in row 5, x = 2 turns black, x = 3 turns white and x = 4
      // keeps the 0 it was filled with.
      if (frame(x, y, 2, 13)) p = 0xFF000000;
      if (frame(x, y, 3, 12)) p = 0xFFFFFFFF;
    }
  return image;
}

namespace {

// A picture drawn onto a fresh 32-bit surface of its size: its COLORREF pixels, or none.
std::vector<uint32_t> Drawn(const Picture& picture, int width, int height, bool maskOnly) {
  std::vector<uint32_t> out;
  const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
  const gdi::HBITMAP surface = gdi::CreateCompatibleBitmap(gdi::HDC{}, width, height);
  if (!dc || !surface) {
    if (surface) gdi::DeleteObject(surface);
    if (dc) gdi::DeleteDC(dc);
    return out;
  }
  const gdi::HBITMAP kept = gdi::SelectObject(dc, surface);
  bool drawn = false;
  if (picture.Type() == PICTYPE_ICON) {
    drawn = gdi::DrawIconEx(dc, 0, 0, gdi::HICON{picture.Handle()}, width, height, 0,
                            gdi::HBRUSH{}, maskOnly ? gdi::DI_MASK : gdi::DI_IMAGE);
  } else if (picture.Type() == PICTYPE_BITMAP) {
    const gdi::HDC source = gdi::CreateCompatibleDC(gdi::HDC{});
    const gdi::HBITMAP old = gdi::SelectObject(source, gdi::HBITMAP{picture.Handle()});
    // The copy is tried only if the picture's bitmap could be selected; otherwise drawn stays
    // false and the result is empty.
    drawn = old && gdi::BitBlt(dc, 0, 0, width, height, source, 0, 0, gdi::SRCCOPY);
    if (old) gdi::SelectObject(source, old);
    gdi::DeleteDC(source);
  }
  if (const SurfacePixels p = ReadSurface(dc); drawn && p)
    out.assign(p.data, p.data + size_t(p.width) * size_t(p.height));
  // The surface must leave the context before it is deleted, as GDI does not delete a bitmap that
  // is still selected.
  gdi::SelectObject(dc, kept);
  gdi::DeleteObject(surface);
  gdi::DeleteDC(dc);
  return out;
}

}  // namespace

CursorImage CursorImageOf(const PictureRef& picture) {
  if (!picture || picture->PixelWidth() <= 0 || picture->PixelHeight() <= 0) return {};
  const int w = picture->PixelWidth(), h = picture->PixelHeight();
  const std::vector<uint32_t> colours = Drawn(*picture, w, h, false);
  if (colours.empty()) return {};
  CursorImage image{w, h, 0, 0, std::vector<uint32_t>(colours.size())};
  // A COLORREF has red in its lowest byte where ARGB has blue, so the two change places.
  CopySwappingRedBlue(colours.data(), image.argb.data(), colours.size());
  // Only an icon has a hot spot and a mask; other pictures keep the hot spot at 0, 0.
  if (picture->Type() != PICTYPE_ICON) return image;
  gdi::ICONINFO info;
  if (gdi::GetIconInfo(gdi::HICON{picture->Handle()}, &info)) {
    image.hotX = int(info.xHotspot);
    image.hotY = int(info.yHotspot);
    // GetIconInfo makes new bitmaps for the caller, which would leak with each call if they were
    // not deleted here.
    if (info.hbmMask) gdi::DeleteObject(info.hbmMask);
    if (info.hbmColor) gdi::DeleteObject(info.hbmColor);
  }
  // The AND mask drawn alone is black where the icon is opaque.
  const std::vector<uint32_t> mask = Drawn(*picture, w, h, true);
  // If the mask could not be drawn it is empty, the loop does nothing and the colours stay as they
  // are.
  for (size_t i = 0; i < mask.size(); ++i) {
    const uint32_t m = mask[i];
    // The weights add up to 32, so gray stays within 0 to 255: a white mask pixel gives 255 and is
    // cleared, a black one gives 0 and is kept.
    const uint32_t gray = (GetRValue(m) * 11 + GetGValue(m) * 16 + GetBValue(m) * 5) / 32;
    if (gray > 127) image.argb[i] = 0;
  }
  return image;
}

CursorImage FitCursorImage(CursorImage image, int largest) {
  largest = std::clamp(largest, 1, kLargestCursor);
  const int w = image.width, h = image.height;
  if (!image || (w <= largest && h <= largest)) return image;
  // One factor for both sides keeps the proportions: 64 by 16 with a limit of 32 gives 0.5, so 32
  // by 8, and a hot spot at 40, 15 moves to 20, 7. The lower bound of 1 keeps a very thin image
  // from losing a side.
  const double f = double(largest) / double(std::max(w, h));
  const int fw = std::clamp(int(std::lround(w * f)), 1, largest);
  const int fh = std::clamp(int(std::lround(h * f)), 1, largest);
  CursorImage fitted{fw, fh, std::min(int(image.hotX * f), fw - 1),
                     std::min(int(image.hotY * f), fh - 1),
                     std::vector<uint32_t>(size_t(fw) * size_t(fh))};
  // Each new pixel averages the old ones it covers, weighted by their alpha, so that the colour
  // of see-through pixels does not bleed into the edge.
  for (int y = 0; y < fh; ++y) {
    // Each span ends where the next begins, so every old row counts once: 5 rows made into 3 are
    // split as 0, 1 to 2 and 3 to 4. The 64-bit product cannot overflow.
    const int y0 = int(int64_t(y) * h / fh), y1 = std::max(y0 + 1, int(int64_t(y + 1) * h / fh));
    for (int x = 0; x < fw; ++x) {
      const int x0 = int(int64_t(x) * w / fw), x1 = std::max(x0 + 1, int(int64_t(x + 1) * w / fw));
      uint64_t a = 0, r = 0, g = 0, b = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const uint32_t* row = image.argb.data() + size_t(sy) * size_t(w);
        for (int sx = x0; sx < x1; ++sx) {
          const uint32_t p = row[sx], pa = p >> 24;
          a += pa;
          r += pa * ((p >> 16) & 0xFF);
          g += pa * ((p >> 8) & 0xFF);
          b += pa * (p & 0xFF);
        }
      }
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      uint32_t out = 0;
      // Alpha is averaged over all n pixels but colour over the alpha sum, each rounded by adding
      // half the divisor. An opaque red pixel beside a see-through one gives alpha 128 and red
      // still 255. With a sum of 0 the division is skipped and the pixel stays 0.
      if (a != 0)
        out = uint32_t((a + n / 2) / n) << 24 | uint32_t((r + a / 2) / a) << 16 |
              uint32_t((g + a / 2) / a) << 8 | uint32_t((b + a / 2) / a);
      fitted.argb[size_t(y) * size_t(fw) + size_t(x)] = out;
    }
  }
  return fitted;
}

}  // namespace larkspur
