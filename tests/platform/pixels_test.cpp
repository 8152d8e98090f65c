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

TEST(WindowSystemPixels, SwappingRedBlueGivesOpaqueRgb) {
  for (size_t count = 0; count <= 80; ++count) {
    const std::vector<uint32_t> in = Pixels(count);
    std::vector<uint32_t> out(count + 1, 0x12345678u);
    CopySwappingRedBlue(in.data(), out.data(), count);
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(out[i], 0xFF000000u | (in[i] & 0xFF) << 16 | (in[i] & 0xFF00) | (in[i] >> 16 & 0xFF))
          << "pixel " << i << " of " << count;
    EXPECT_EQ(out[count], 0x12345678u) << "written past the end at " << count;
  }
}

// The bytes R, G, B, A of a canvas: the colour with alpha 255, or nothing at all outside the
// shape.
TEST(WindowSystemPixels, ToRgbaIsOpaqueInsideTheShapeAndSeeThroughOutside) {
  for (const bool shaped : {false, true}) {
    for (size_t count = 0; count <= 80; ++count) {
      const std::vector<uint32_t> in = Pixels(count);
      std::vector<uint8_t> shape(count);
      for (size_t i = 0; i < count; ++i) shape[i] = uint8_t((i * 7 + 3) % 5 ? 1 : 0);
      std::vector<uint32_t> out(count + 1, 0x12345678u);
      CopyToRgba(in.data(), shaped ? shape.data() : nullptr, out.data(), count);
      for (size_t i = 0; i < count; ++i) {
        const uint32_t expected = !shaped || shape[i] ? (in[i] & 0xFFFFFF) | 0xFF000000u : 0;
        ASSERT_EQ(out[i], expected) << (shaped ? "shaped, " : "") << "pixel " << i << " of " << count;
      }
      EXPECT_EQ(out[count], 0x12345678u) << "written past the end at " << count;
    }
  }
}

}  // namespace
}  // namespace larkspur
