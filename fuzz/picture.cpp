// Picture files: whatever the bytes, decoding gives a picture within the size limits or a
// reason; a button showing it pressed, hovered and focused leaks no drawing object.
#include <string>
#include <string_view>

#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "platform/picture_io.h"

int LarkspurFuzzPicture(const uint8_t* data, size_t size) {
  using namespace larkspur;
  using fuzz::Require;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fuzz::ObjectsUnchanged objects;
  {
    // The icon size asked for picks among the images of an icon file; vary it with the input.
    platform::PictureLoadOptions options;
    options.iconWidth = options.iconHeight = 16 + int(size % 49);
    std::string error;
    PictureRef picture = platform::LoadPictureFromMemory(bytes, &error, options);
    if (!picture) {
      Require(!error.empty(), "a refused picture without a reason");
      return 0;
    }
    Require(picture->Type() == PICTYPE_BITMAP || picture->Type() == PICTYPE_ICON,
            "a decoded picture that is neither a bitmap nor an icon");
    const int w = picture->PixelWidth(), h = picture->PixelHeight();
    Require(w > 0 && h > 0 && w <= platform::kMaxPictureSide && h <= platform::kMaxPictureSide &&
                int64_t(w) * h <= platform::kMaxPicturePixels,
            "a decoded picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
    Require(picture->Data == bytes, "a decoded picture does not keep its bytes");
    if (int64_t(w) * h > (int64_t(1) << 20)) return 0;  // drawing a huge picture is only slow

    headless::Form form(120, 60);
    headless::Site& site = form.AddControl<Button>("B", 4, 4, 100, 40);
    site.InitNew();
    Button& button = site.As<Button>();
    button.putref_Picture(picture);
    button.putref_PictureOver(picture);
    button.put_Caption(u"&Picture");
    site.Show();
    form.Click(site);       // pressed, then hovered
    form.Advance(30);
    form.MovePointer(119, 59);
    form.Advance(30);       // the hover poll sees the pointer leave
    (void)form.Compose();
  }
  objects.Check("after the picture and its form were gone");
  return 0;
}
