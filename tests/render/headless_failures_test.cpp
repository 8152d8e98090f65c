// The repaint's failure rules on the headless host: a surface that cannot be made ends the
// repaint cleanly, and no failure of the host or the platform reaches the caller of Redraw.
#include <gtest/gtest.h>

#include <string>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "larkspur/testing/failures.h"
#include "platform/objects.h"
#include "tests/support/button_probe.h"

namespace larkspur {
namespace {

constexpr COLORREF kBefore = RGB(0, 160, 0);

// A new XP Standard button (transparent, so every repaint ends with the mask step).
struct Rig {
  Rig() : form(60, 24), site(form.AddControl<Button>("Command1", 0, 0, 60, 24)) {
    site.InitNew();
    button().put_Appearance(2);
    button().put_Caption(u"&Open");
    probe.ShadeTable().clear();
    site.FillSurface(kBefore);
    mask = site.Props().maskPicture;
  }
  ~Rig() { platform::FailCreations(gdi::ObjType::Null); }
  Button& button() { return site.As<Button>(); }
  bool SurfaceUntouched() {
    for (uint32_t p : site.SurfacePixels())
      if ((p & 0xFFFFFF) != kBefore) return false;
    return true;
  }

  headless::Form form;
  headless::Site& site;
  ButtonProbe probe{site.As<Button>()};
  PictureRef mask;
};

// Without a bitmap (the platform refuses it, or the host has no context to take its format
// from) the memory context is deleted again, no layer runs and the mask step is left out.
TEST(RedrawOnHeadlessHost, WithoutABitmapNothingRunsAndNothingLeaks) {
  for (bool hostFails : {false, true}) {
    Rig rig;
    const auto before = platform::LiveObjects();
    if (hostFails) {
      testing::Failures(rig.site).Fail("hDC");
    } else {
      platform::FailCreations(gdi::ObjType::Bitmap);
    }
    EXPECT_NO_THROW(rig.button().Refresh());
    platform::FailCreations(gdi::ObjType::Null);
    EXPECT_EQ(platform::LiveObjects(), before) << "host fails " << hostFails;
    EXPECT_TRUE(rig.probe.ShadeTable().empty()) << "no layer may run";
    EXPECT_EQ(rig.site.Props().maskPicture, rig.mask) << "no mask step";
    EXPECT_TRUE(rig.SurfaceUntouched());
  }
}

TEST(RedrawOnHeadlessHost, WithoutAMemoryContextNothingHappens) {
  Rig rig;
  const auto before = platform::LiveObjects();
  platform::FailCreations(gdi::ObjType::DC);
  EXPECT_NO_THROW(rig.button().Refresh());
  platform::FailCreations(gdi::ObjType::Null);
  EXPECT_EQ(platform::LiveObjects(), before);
  EXPECT_TRUE(rig.probe.ShadeTable().empty());
  EXPECT_EQ(rig.site.Props().maskPicture, rig.mask);
  EXPECT_TRUE(rig.SurfaceUntouched());
}

// Every host call a repaint makes, failing on its own and all together: the repaint goes on
// with its other steps and the caller hears nothing.
TEST(RedrawOnHeadlessHost, HostFailuresInsideTheRepaintNeverReachTheCaller) {
  const std::string calls[] = {"ScaleWidth",
                               "ScaleHeight",
                               "Enabled",
                               "ScaleX",
                               "ScaleY",
                               "AmbientDisplayAsDefault",
                               "timerFading.Enabled",
                               "Image",
                               "SetMaskPicture"};
  for (const std::string& call : calls) {
    Rig rig;
    rig.button().putref_Picture(MakeEmptyPicture());
    testing::Failures(rig.site).Fail(call);
    const auto before = platform::LiveObjects();
    EXPECT_NO_THROW(rig.button().Refresh()) << call;
    EXPECT_EQ(platform::LiveObjects(), before) << call;
    EXPECT_FALSE(rig.SurfaceUntouched()) << "the button is still painted when " << call << " fails";
  }
  Rig rig;
  for (const std::string& call : calls) testing::Failures(rig.site).Fail(call);
  EXPECT_NO_THROW(rig.button().Refresh());
  EXPECT_FALSE(rig.SurfaceUntouched()) << "painted at the size of the last repaint";
}

// Pens, brushes, fonts and palettes that cannot be created at any point of a repaint of any
// style: each figure goes on with what is selected, and every object made is released.
TEST(RedrawOnHeadlessHost, FailedCreationsAnywhereLeakNothing) {
  const gdi::ObjType types[] = {gdi::ObjType::Pen,     gdi::ObjType::Brush,  gdi::ObjType::Font,
                                gdi::ObjType::Palette, gdi::ObjType::Bitmap, gdi::ObjType::DC};
  for (int32_t style : {0, 2, 4, 6}) {
    for (gdi::ObjType type : types) {
      for (int skip : {0, 1, 2, 5}) {
        Rig rig;
        rig.button().put_Appearance(style);
        std::vector<uint32_t> pixels(256, RGB(200, 40, 40));
        rig.button().putref_Picture(
            Picture::FromBitmap(platform::CreateBitmap32(16, 16, pixels.data()), 16, 16));
        rig.mask = nullptr;
        const auto before = platform::LiveObjects();
        platform::FailCreations(type, 1, skip);
        EXPECT_NO_THROW(rig.button().Refresh());
        platform::FailCreations(gdi::ObjType::Null);
        // A host image that could not be made leaves no mask picture, so the old one is gone.
        auto expected = before;
        if (IsTrue(rig.probe.BeTransparent()) && !rig.site.Props().maskPicture) --expected.bitmaps;
        EXPECT_EQ(platform::LiveObjects(), expected)
            << "style " << style << " type " << int(type) << " skip " << skip;
      }
    }
  }
}

}  // namespace
}  // namespace larkspur
