// The resources carried as data: the toolbox image and the version record.
#include "larkspur/resources.h"

#include <gtest/gtest.h>

#include "larkspur/typelib.h"

namespace larkspur {
namespace {

TEST(Resources, ToolboxImageIsAnIndexedButton) {
  const auto& img = resources::ToolboxImage();
  EXPECT_EQ(img.width, 16);
  EXPECT_EQ(img.height, 15);
  EXPECT_EQ(img.bitsPerPixel, 8);
  ASSERT_EQ(img.indices.size(), size_t(16 * 15));
  ASSERT_LE(img.palette.size(), 256u);
  for (uint8_t i : img.indices) EXPECT_LT(i, img.palette.size());

  // The bottom-left pixel gives the key a designer leaves out; the corners are all that key.
  const COLORREF key = img.PixelColor(0, 14);
  EXPECT_EQ(key, RGB(255, 0, 255));
  for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {15, 14}}) EXPECT_EQ(img.PixelColor(x, y), key);
  // A raised button: light top-left edge, dark bottom-right edge, a face, and caption strokes
  // that differ from the face.
  EXPECT_EQ(img.PixelColor(0, 2), RGB(255, 255, 255));
  EXPECT_EQ(img.PixelColor(15, 11), RGB(0, 0, 0));
  EXPECT_EQ(img.PixelColor(2, 4), RGB(192, 192, 192));
  EXPECT_NE(img.PixelColor(7, 5), img.PixelColor(2, 4));
  EXPECT_EQ(img.PixelColor(16, 0), 0u);
  EXPECT_EQ(img.PixelColor(0, -1), 0u);
}

TEST(Resources, VersionRecordNamesTheProduct) {
  const auto& v = resources::Version();
  EXPECT_EQ(v.productName, "Larkspur");
  EXPECT_EQ(v.fileVersion[0], typelib::kLibrary.majorVersion);
  EXPECT_EQ(v.fileVersion[1], typelib::kLibrary.minorVersion);
  EXPECT_EQ(v.productVersion[0], 19);
  EXPECT_EQ(v.productVersion[1], 1);
  EXPECT_EQ(v.productVersionText, "19.1.0.0");
  EXPECT_EQ(v.fileDescription, typelib::kLibrary.helpString);
}

}  // namespace
}  // namespace larkspur
