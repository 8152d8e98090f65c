// A plain picture the program composes its outputs on: pixels in the platform's layout (red in
// the low byte), labels drawn with the platform's own text rendering, PNG output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "larkspur/gdi.h"
#include "larkspur/types.h"

namespace larkspur::cli {

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Canvas() = default;
  Canvas(int w, int h, uint32_t fill = 0xFFFFFF)
      : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

  uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // Copies a w × h block of pixels with its top-left at (x, y), clipped to the canvas.
  void Paste(int x, int y, int w, int h, const uint32_t* source);
  // Draws `text` (UTF-8) inside `r` with DrawTextA flags `format`, in a sans face `pixelHeight`
  // pixels high, transparently over what is there.
  void Label(RECT r, std::string_view text, uint32_t format, uint32_t colour = 0,
             int pixelHeight = 12, bool bold = false);
  // Each pixel enlarged to a `factor` × `factor` square, without smoothing.
  Canvas Scaled(int factor) const;
};

// Writes a PNG atomically; throws CommandError naming the file when that fails.
void WritePng(const std::string& path, int width, int height, const uint32_t* pixels,
              int scale = 1);

}  // namespace larkspur::cli
