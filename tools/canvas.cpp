/*
 * Composes pictures in memory and writes them out as PNG files. The drawing methods share one
 * row-major pixel vector: Paste copies blocks into it row by row, while Label draws on a bitmap
 * made from it and fetches the result back. Scaled leaves its canvas alone and returns an enlarged
 * copy. WritePng takes bare pixels, goes through Scaled for a scale above 1, and turns a failed
 * write into a CommandError.
 */
#include "tools/canvas.h"

#include <algorithm>
#include <cstring>

#include "platform/objects.h"
#include "platform/png.h"
#include "tools/commands.h"

namespace larkspur::cli {

void Canvas::Paste(int x, int y, int w, int h, const uint32_t* source) {
  const int x0 = std::max(0, x), x1 = std::min(width, x + w);
  if (x0 >= x1) return;
  for (int row = std::max(0, y); row < std::min(height, y + h); ++row) {
    // Skips the clipped columns: with x = -3, w = 10 and a canvas 5 wide, x0 is 0 and x1 is 5, so
    // each row copies 5 pixels starting at source column 3.
    std::memcpy(&At(x0, row), source + size_t(row - y) * size_t(w) + size_t(x0 - x),
                size_t(x1 - x0) * sizeof(uint32_t));
  }
}

void Canvas::Label(RECT r, std::string_view text, uint32_t format, uint32_t colour, int pixelHeight,
                   bool bold) {
  gdi::HDC dc = gdi::CreateCompatibleDC({});
  gdi::HBITMAP bitmap = platform::CreateBitmap32(width, height, pixels.data());
  gdi::LOGFONTA lf;
  lf.lfHeight = -pixelHeight;
  lf.lfWeight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
  std::strncpy(lf.lfFaceName, "Tahoma", sizeof lf.lfFaceName - 1);
  gdi::HFONT font = gdi::CreateFontIndirectA(&lf);
  const gdi::HBITMAP oldBitmap = gdi::SelectObject(dc, bitmap);
  const gdi::HFONT oldFont = gdi::SelectObject(dc, font);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::SetTextColor(dc, colour);
  const String wide = FromUtf8(text);
  gdi::DrawTextA(dc, wide, int(wide.size()), &r, format | gdi::DT_NOPREFIX);
  // The old objects go back first, so that the font and the bitmap are out of the DC before they
  // are deleted.
  gdi::SelectObject(dc, oldFont);
  gdi::SelectObject(dc, oldBitmap);
  if (platform::Bitmap* drawn = platform::Resolve(bitmap)) pixels = drawn->ForReading().Pixels();
  gdi::DeleteObject(font);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
}

Canvas Canvas::Scaled(int factor) const {
  if (factor <= 1) return *this;
  Canvas out(width * factor, height * factor);
  for (int y = 0; y < out.height; ++y) {
    const uint32_t* source = pixels.data() + size_t(y / factor) * size_t(width);
    uint32_t* row = &out.At(0, y);
    // At factor 3, output rows 0 to 2 read source row 0, and source column 1 fills output columns
    // 3 to 5.
    for (int x = 0; x < width; ++x) std::fill_n(row + size_t(x) * factor, factor, source[x]);
  }
  return out;
}

void WritePng(const std::string& path, int width, int height, const uint32_t* pixels, int scale) {
  std::string error;
  bool written;
  if (scale > 1) {
    Canvas source;
    source.width = width;
    source.height = height;
    source.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    const Canvas big = source.Scaled(scale);
    written = platform::WritePngFile(path, big.width, big.height, big.pixels.data(), &error);
  } else {
    written = platform::WritePngFile(path, width, height, pixels, &error);
  }
  if (!written) throw CommandError(path + ": cannot write the picture: " + error);
}

}  // namespace larkspur::cli
