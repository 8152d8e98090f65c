// The toolbox image and the version record.
#include "larkspur/resources.h"

namespace larkspur::resources {
namespace {

// Index 0 is the transparent key; the rest draw a raised button: a white top-left edge, a dark
// grey inner and a black outer bottom-right edge, a grey face and two caption strokes.
constexpr PaletteEntry kPalette[] = {
    {255, 0, 255},    // 0 transparent key
    {0, 0, 0},        // 1 outer shadow
    {128, 128, 128},  // 2 inner shadow
    {255, 255, 255},  // 3 highlight
    {192, 192, 192},  // 4 face
    {0, 0, 128},      // 5 caption
};

constexpr int kWidth = 16;
constexpr int kHeight = 15;

// clang-format off
constexpr char kRows[kHeight][kWidth + 1] = {
    "0000000000000000",
    "0000000000000000",
    "3333333333333331",
    "3444444444444421",
    "3444444444444421",
    "3444555555554421",
    "3444444444444421",
    "3444455555444421",
    "3444444444444421",
    "3444444444444421",
    "3222222222222221",
    "1111111111111111",
    "0000000000000000",
    "0000000000000000",
    "0000000000000000",
};
// clang-format on

struct Indices {
  uint8_t data[kWidth * kHeight];
};

constexpr Indices MakeIndices() {
  Indices out{};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) out.data[y * kWidth + x] = uint8_t(kRows[y][x] - '0');
  return out;
}

constexpr Indices kIndices = MakeIndices();

const IndexedImage kToolbox{kWidth, kHeight, 8, kPalette, kIndices.data};

const VersionRecord kVersion{
    .fileVersion = {19, 1, 0, 0},
    .productVersion = {19, 1, 0, 0},
    .fileVersionText = "19.1.0.0",
    .productVersionText = "19.1.0.0",
    .productName = "Larkspur",
    .fileDescription = "Larkspur - Fast graphical button",
    .internalName = "Larkspur",
};

}  // namespace

COLORREF IndexedImage::PixelColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t i = indices[size_t(y) * size_t(width) + size_t(x)];
  if (i >= palette.size()) return 0;
  return RGB(palette[i].red, palette[i].green, palette[i].blue);
}

const IndexedImage& ToolboxImage() {
  return kToolbox;
}
const VersionRecord& Version() {
  return kVersion;
}

}  // namespace larkspur::resources
