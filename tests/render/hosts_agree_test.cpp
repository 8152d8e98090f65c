// The repaint depends only on the button's state: the minimal test host and the headless host
// give the same pixels for every style and state, and the first differing pixel is reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur {
namespace {

struct Flags {
  bool pressed, over, focus, toggledOn;
};

// A new instance of `style` in the given state, with a caption and a picture in every slot.
void Prepare(Button& button, int32_t style, const Flags& f) {
  ButtonProbe p{button};
  button.InitProperties();
  button.put_Appearance(style);
  button.put_Caption(u"&Open");
  button.put_ShowFocus(kTrue);
  std::vector<uint32_t> pixels(144, RGB(40, 120, 200));
  for (int i = 0; i < 12; ++i) pixels[size_t(i * 13)] = 0xFFFF00;  // a diagonal of the mask colour
  const PictureRef picture =
      Picture::FromBitmap(platform::CreateBitmap32(12, 12, pixels.data()), 12, 12);
  p.Picture() = picture;
  p.PictureDown() = picture;
  p.PictureOver() = picture;
  p.PictureFocus() = picture;
  p.IsPressed() = ToBool16(f.pressed);
  p.MouseIsOver() = ToBool16(f.over);
  p.HasFocus() = ToBool16(f.focus);
  p.ToggleMode() = ToBool16(f.toggledOn);
  p.ToggleValue() = ToBool16(f.toggledOn);
}

TEST(HostsAgree, EveryStyleAndStatePaintsTheSamePixels) {
  constexpr int W = 90, H = 26;
  const Flags states[] = {{false, false, false, false}, {true, false, false, false},
                          {false, true, false, false},  {true, true, false, false},
                          {false, false, true, false},  {false, false, false, true}};
  for (int32_t style = -1; style <= 10; ++style) {
    for (const Flags& f : states) {
      testing::FakeHost fake(W, H);
      Button a(fake);
      Prepare(a, style, f);
      ButtonProbe{a}.Redraw();

      headless::Form form(W, H);
      headless::Site& site = form.AddControl<Button>("Command1", 0, 0, W, H);
      Prepare(site.As<Button>(), style, f);
      ButtonProbe{site.As<Button>()}.Redraw();

      ASSERT_NE(fake.Pixel(W / 2, H / 2), 0x00FF7F00u) << "the test host's surface was painted";
      const std::vector<uint32_t> pixels = site.SurfacePixels();
      int firstX = -1, firstY = -1;
      for (int y = 0; y < H && firstX < 0; ++y)
        for (int x = 0; x < W; ++x)
          if (fake.Pixel(x, y) != (pixels[size_t(y * W + x)] & 0xFFFFFF)) {
            firstX = x, firstY = y;
            break;
          }
      EXPECT_EQ(firstX, -1) << "style " << style << " pressed " << f.pressed << " over " << f.over
                            << " focus " << f.focus << " toggled " << f.toggledOn
                            << ": first difference at (" << firstX << ", " << firstY << ")";
    }
  }
}

}  // namespace
}  // namespace larkspur
