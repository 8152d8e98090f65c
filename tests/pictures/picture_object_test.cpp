// Picture objects: their HIMETRIC size, the empty picture, and ownership of the image.
#include <gtest/gtest.h>

#include "larkspur/gdi.h"
#include "larkspur/ole.h"
#include "platform/objects.h"

namespace larkspur {
namespace {

// Builds pictures from freshly created platform images and checks what they report, what they keep
// alive and what they reject. The factories take over the handle they are given, so no test
// deletes an image that a picture accepted. Live object counts taken before and after show when
// the images are freed.
TEST(PictureObjects, SizeInHimetricIsMulDivOfThePixels) {
  struct Row {
    int pixels;
    // 32 pixels give 846.67 and must become 847, while 1 pixel gives 26.46 and must become 26, so
    // neither truncation nor rounding up passes.
    int32_t himetric;
  };
  // w * 2540 / 96, rounded to nearest: 26.46, 79.38, 423.33, 846.67, 1270, 423333.33.
  const Row rows[] = {{1, 26}, {3, 79}, {16, 423}, {32, 847}, {48, 1270}, {16000, 423333}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pixels);
    const PictureRef bitmap =
        Picture::FromBitmap(platform::CreateBitmap32(row.pixels, 2, nullptr), row.pixels, 2);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Type(), PICTYPE_BITMAP);
    EXPECT_EQ(bitmap->Width(), row.himetric);
    EXPECT_EQ(bitmap->Height(), 53);  // 2 pixels: 52.92
    // The varying length is the height here and the width above, so both axes go through the
    // conversion.
    const PictureRef icon =
        Picture::FromIcon(platform::CreateIcon32(2, row.pixels, nullptr, nullptr, false), 0, 0);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Type(), PICTYPE_ICON);
    EXPECT_EQ(icon->PixelWidth(), 2);  // a size of 0 is taken from the image
    EXPECT_EQ(icon->Height(), row.himetric);
  }
}

TEST(PictureObjects, EmptyPictureHasNoImage) {
  const PictureRef empty = MakeEmptyPicture();
  EXPECT_EQ(empty->Type(), PICTYPE_NONE);
  EXPECT_EQ(empty->Handle(), 0u);
  EXPECT_EQ(empty->Width(), 0);
  EXPECT_EQ(empty->Height(), 0);
}

TEST(PictureObjects, OwnTheirImageAndRefuseWhatIsNotOne) {
  // Later counts are compared with this snapshot, so objects that already exist do not matter.
  const platform::ObjectCounts start = platform::LiveObjects();
  {
    const PictureRef bitmap = Picture::FromBitmap(platform::CreateBitmap32(4, 4, nullptr), 4, 4);
    const PictureRef icon =
        Picture::FromIcon(platform::CreateIcon32(4, 4, nullptr, nullptr, false), 4, 4);
    ASSERT_TRUE(bitmap && icon);
    EXPECT_EQ(platform::LiveObjects().bitmaps, start.bitmaps + 1);
    EXPECT_EQ(platform::LiveObjects().icons, start.icons + 1);
    const PictureRef shared = bitmap;  // shared by reference: one image
    EXPECT_EQ(shared->Handle(), bitmap->Handle());
  }
  // The scope has dropped all three references, and the last one to each image frees it.
  EXPECT_EQ(platform::LiveObjects(), start);

  EXPECT_FALSE(Picture::FromBitmap(gdi::HBITMAP{}, 4, 4));
  EXPECT_FALSE(Picture::FromIcon(gdi::HICON{}, 4, 4));
  const gdi::HBITMAP gone = platform::CreateBitmap32(2, 2, nullptr);
  gdi::DeleteObject(gone);
  EXPECT_FALSE(Picture::FromBitmap(gone, 2, 2));
  // The stock bitmap of a fresh context belongs to every context, never to a picture.
  const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
  // Selecting returns the previously selected bitmap, which in a new context is the stock one.
  const gdi::HBITMAP stock = gdi::SelectObject(dc, platform::CreateBitmap32(1, 1, nullptr));
  EXPECT_FALSE(Picture::FromBitmap(stock, 1, 1));
  // Putting the stock bitmap back returns the 1 x 1 bitmap, whose handle was not kept, so it can
  // be deleted before the final count.
  gdi::DeleteObject(gdi::SelectObject(dc, stock));
  gdi::DeleteDC(dc);
  EXPECT_EQ(platform::LiveObjects(), start);
}

}  // namespace
}  // namespace larkspur
