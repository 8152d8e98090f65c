// A button on a headless form of its own, the way the repaint benchmarks draw it: a new
// instance of a style with the caption "&Open" and a 16 x 16 bitmap in every state that shows
// one.
#pragma once

#include <cstdint>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "platform/objects.h"
#include "tests/support/button_probe.h"

namespace larkspur::bench {

// The styles by Appearance value, as the benchmarks name them.
inline const char* const kStyleNames[] = {
    "3d",
    "Flat",
    "XPStandard",
    "XPOffice",
    "Mac",
    "XPStrong",
    "Office2003",
    "Office2003WithBorder",
    "Office2003LeftBorder",
    "Office2003RightBorder",
};

inline PictureRef Bitmap16() {
  std::vector<uint32_t> pixels(256);
  for (int i = 0; i < 256; ++i) pixels[size_t(i)] = (i % 17 == 0) ? 0xFFFF00 : RGB(60, 180, 90);
  return Picture::FromBitmap(platform::CreateBitmap32(16, 16, pixels.data()), 16, 16);
}

// A new-instance button of the given style, size and hover state on a form of its own.
struct Rig {
  Rig(int32_t style, int width, int height, bool hover)
      : form(width, height), site(form.AddControl<Button>("Command1", 0, 0, width, height)) {
    site.InitNew();
    Button& button = site.As<Button>();
    button.put_Appearance(style);
    button.put_Caption(u"&Open");
    // PictureOver and PictureFocus too: a new instance's empty pictures there would be chosen
    // while hovered or focused and show nothing.
    const PictureRef picture = Bitmap16();
    button.putref_Picture(picture);
    button.putref_PictureOver(picture);
    button.putref_PictureFocus(picture);
    probe.MouseIsOver() = ToBool16(hover);
  }
  headless::Form form;
  headless::Site& site;
  ButtonProbe probe{site.As<Button>()};
};

}  // namespace larkspur::bench
