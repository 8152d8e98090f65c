// Picture objects: a bitmap or an icon with its size in HIMETRIC, or nothing (the empty picture).
//
// A picture owns its image and deletes it with itself. Its size is reported in hundredths of a
// millimetre at the 96 pixels per inch a picture is measured at: w pixels are MulDiv(w, 2540, 96).
#include "larkspur/gdi.h"
#include "larkspur/ole.h"
#include "platform/objects.h"

namespace larkspur {

namespace {

constexpr int kPictureDpi = 96;
constexpr int kHimetricPerInch = 2540;

int32_t Himetric(int pixels) {
  return gdi::MulDiv(pixels, kHimetricPerInch, kPictureDpi);
}

}  // namespace

Picture::~Picture() {
  // A bitmap still selected into a context cannot be deleted; the platform keeps it then, as it
  // would keep any object deleted while in use.
  if (type_ == PICTYPE_BITMAP) gdi::DeleteObject(gdi::HBITMAP(handle_));
  if (type_ == PICTYPE_ICON) gdi::DestroyIcon(gdi::HICON(handle_));
}

// Takes the bitmap over; null for a handle that names no bitmap. A size that is not positive is
// taken from the bitmap itself.
std::shared_ptr<Picture> Picture::FromBitmap(gdi::HBITMAP bitmap, int widthPx, int heightPx) {
  const platform::Bitmap* b = platform::Resolve(bitmap);  // size only: pixels may wait
  if (!b || b->stock) return nullptr;
  auto picture = std::make_shared<Picture>();
  picture->type_ = PICTYPE_BITMAP;
  picture->handle_ = bitmap.value;
  picture->pixelWidth_ = widthPx > 0 ? widthPx : b->width;
  picture->pixelHeight_ = heightPx > 0 ? heightPx : b->height;
  picture->width_ = Himetric(picture->pixelWidth_);
  picture->height_ = Himetric(picture->pixelHeight_);
  return picture;
}

// Takes the icon over; null for a handle that names no icon.
std::shared_ptr<Picture> Picture::FromIcon(gdi::HICON icon, int widthPx, int heightPx) {
  const platform::Icon* i = platform::Resolve(icon);
  if (!i) return nullptr;
  auto picture = std::make_shared<Picture>();
  picture->type_ = PICTYPE_ICON;
  picture->handle_ = icon.value;
  picture->pixelWidth_ = widthPx > 0 ? widthPx : i->width;
  picture->pixelHeight_ = heightPx > 0 ? heightPx : i->height;
  picture->width_ = Himetric(picture->pixelWidth_);
  picture->height_ = Himetric(picture->pixelHeight_);
  return picture;
}

}  // namespace larkspur
