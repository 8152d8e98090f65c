// A MouseIcon of any size a form may hold becomes a cursor of the size a window system shows.
#include <gtest/gtest.h>

#include <string>

#include "larkspur/cursors.h"
#include "platform/picture_io.h"
#include "platform/png.h"

namespace larkspur::host_test {
namespace {

CursorImage Filled(int w, int h, uint32_t argb, int hotX = 0, int hotY = 0) {
  return {w, h, hotX, hotY, std::vector<uint32_t>(size_t(w) * size_t(h), argb)};
}

TEST(FitCursorImage, ScalesALargerPictureDownKeepingItsProportionsAndHotSpot) {
  struct Row {
    int width, height, hotX, hotY, largest;
    int fittedWidth, fittedHeight, fittedHotX, fittedHotY;
  };
  const Row rows[] = {
      {2048, 2048, 1024, 512, 32, 32, 32, 16, 8},  // a huge square
      {64, 16, 63, 15, 32, 32, 8, 31, 7},          // wide: the long side fits
      {10, 300, 0, 299, 24, 1, 24, 0, 23},         // narrow: never less than a pixel
      {32, 32, 5, 6, 32, 32, 32, 5, 6},            // fits already: as it is
      {16, 16, 8, 8, 48, 16, 16, 8, 8},            // smaller: not enlarged
      {4096, 4096, 0, 0, 1000, 256, 256, 0, 0},    // never above the largest cursor
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height) + " into " +
                 std::to_string(r.largest));
    const CursorImage fitted =
        FitCursorImage(Filled(r.width, r.height, 0xFF2060A0, r.hotX, r.hotY), r.largest);
    EXPECT_EQ(fitted.width, r.fittedWidth);
    EXPECT_EQ(fitted.height, r.fittedHeight);
    EXPECT_EQ(fitted.hotX, r.fittedHotX);
    EXPECT_EQ(fitted.hotY, r.fittedHotY);
    ASSERT_EQ(fitted.argb.size(), size_t(fitted.width) * size_t(fitted.height));
    for (uint32_t p : fitted.argb) ASSERT_EQ(p, 0xFF2060A0u) << "an even colour stays even";
  }
  EXPECT_FALSE(FitCursorImage(CursorImage{}, 32)) << "no picture stays none";
}

TEST(FitCursorImage, AveragesWhatEachPixelCoversWithoutTheColourOfSeeThroughPixels) {
  // Left half opaque red, right half see-through blue; each 2 x 2 block becomes one pixel.
  CursorImage image = Filled(8, 2, 0x000000FF);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) image.argb[size_t(y) * 8 + size_t(x)] = 0xFFFF0000;
  image.argb[size_t(3)] = 0x000000FF;  // one see-through pixel in the red half's last block
  const CursorImage fitted = FitCursorImage(image, 4);
  ASSERT_EQ(fitted.width, 4);
  ASSERT_EQ(fitted.height, 1);
  EXPECT_EQ(fitted.argb[0], 0xFFFF0000u);
  EXPECT_EQ(fitted.argb[1], 0xBFFF0000u) << "three of four opaque, still red";
  EXPECT_EQ(fitted.argb[2], 0x00000000u);
  EXPECT_EQ(fitted.argb[3], 0x00000000u);
}

// A picture of 2,048 x 2,048 pixels (a few kilobytes of PNG) as a MouseIcon.
TEST(FitCursorImage, AMouseIconOfThePicturesLargestSizeBecomesAThemeSizedCursor) {
  std::vector<uint32_t> pixels(size_t(2048) * 2048, 0x00FF8000);
  std::string png;
  ASSERT_TRUE(platform::EncodePng(2048, 2048, pixels.data(), png));
  std::string error;
  const PictureRef picture = platform::LoadPictureFromMemory(png, &error);
  ASSERT_TRUE(picture) << error;
  const CursorImage whole = CursorImageOf(picture);
  ASSERT_EQ(whole.width, 2048);
  const CursorImage cursor = FitCursorImage(whole, 24);
  EXPECT_EQ(cursor.width, 24);
  EXPECT_EQ(cursor.height, 24);
  EXPECT_EQ(cursor.argb[0], 0xFF0080FFu) << "the picture's colour, red and blue in place";
}

}  // namespace
}  // namespace larkspur::host_test
