// The pixel copies a window system takes, against the one-pixel rule each is written from, for
// every length across the vector loops' steps and tails.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "larkspur/pixels.h"

namespace larkspur {
namespace {

// COLORREF pixels with every byte different and the top byte set, which neither copy may keep.
std::vector<uint32_t> Pixels(size_t count) {
  std::vector<uint32_t> in(count);
  for (size_t i = 0; i < count; ++i) in[i] = 0xA5000000u | uint32_t(i * 0x010307u + 0x102030u);
  return in;
}

// Each copy, and the pixel it must make of one COLORREF pixel: Qt's opaque 0xFFRRGGBB, and a
// canvas's bytes R, G, B, A (the colour with alpha 255).
struct Copy {
  const char* name;
  void (*copy)(const uint32_t*, uint32_t*, size_t);
  uint32_t (*pixel)(uint32_t);
};
const Copy kCopies[] = {
    {"CopySwappingRedBlue", CopySwappingRedBlue,
     [](uint32_t c) { return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }},
    {"CopyToRgba", CopyToRgba, [](uint32_t c) { return (c & 0xFFFFFF) | 0xFF000000u; }},
};

TEST(WindowSystemPixels, EachCopyMakesOpaquePixelsAndWritesNothingPastTheEnd) {
  for (const Copy& c : kCopies) {
    for (size_t count = 0; count <= 80; ++count) {
      const std::vector<uint32_t> in = Pixels(count);
      std::vector<uint32_t> out(count + 1, 0x12345678u);
      c.copy(in.data(), out.data(), count);
      for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(out[i], c.pixel(in[i])) << c.name << ", pixel " << i << " of " << count;
      EXPECT_EQ(out[count], 0x12345678u) << c.name << " wrote past the end at " << count;
    }
  }
}

}  // namespace
}  // namespace larkspur
