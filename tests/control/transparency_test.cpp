// Transparency: the host settings of ApplyTransparency and the mask step at the end of Redraw.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "platform/objects.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur {
namespace {

class Transparency : public ::testing::Test {
 protected:
  Transparency() {
    probe.Initialised() = true;
    probe.BeTransparentColor() = 0x80000005;  // a system colour: the host gets it as stored
    probe.UpdateColors();
  }
  void TearDown() override { platform::FailCreations(gdi::ObjType::Null); }

  testing::FakeHost host{40, 20};
  Button button{host};
  ButtonProbe probe{button};
};

TEST_F(Transparency, TransparentShapesTheHostSurfaceAndRepaints) {
  probe.BeTransparent() = kTrue;
  probe.ApplyTransparency();
  EXPECT_EQ(host.autoRedraw, kTrue);
  EXPECT_EQ(host.maskColor, 0x80000005u);
  EXPECT_EQ(host.backStyle, 0);
  EXPECT_EQ(host.redraws, 1);
  EXPECT_EQ(host.maskUpdates, 1);
  ASSERT_NE(host.maskPicture, nullptr);
  EXPECT_EQ(host.maskPicture->PixelWidth(), 40);
}

TEST_F(Transparency, AnyOtherValueIsOpaqueWithoutARepaint) {
  for (Bool16 value : {kFalse, Bool16(1)}) {  // only -1 counts as true
    host.autoRedraw = kTrue;
    host.backStyle = 0;
    host.maskColor = 0x123;
    host.redraws = 0;
    probe.BeTransparent() = value;
    probe.ApplyTransparency();
    EXPECT_EQ(host.backStyle, 1) << value;
    EXPECT_EQ(host.autoRedraw, kFalse) << value;
    EXPECT_EQ(host.maskColor, 0x123u) << value;
    EXPECT_EQ(host.redraws, 0) << value;
  }
}

TEST_F(Transparency, EachRefusedSettingLeavesTheOthersApplied) {
  const char* steps[] = {"SetAutoRedraw", "SetMaskColor", "SetBackStyle", "ScaleWidth"};
  for (const char* failing : steps) {
    testing::FakeHost h(40, 20);
    Button b(h);
    ButtonProbe p{b};
    p.BeTransparent() = kTrue;
    p.BeTransparentColor() = 0xFE00FE;
    h.failing.insert(failing);
    EXPECT_NO_THROW(p.ApplyTransparency()) << failing;
    EXPECT_EQ(h.autoRedraw, std::string(failing) == "SetAutoRedraw" ? kFalse : kTrue) << failing;
    EXPECT_EQ(h.maskColor, std::string(failing) == "SetMaskColor" ? 0u : 0xFE00FEu) << failing;
    EXPECT_EQ(h.backStyle, std::string(failing) == "SetBackStyle" ? 1 : 0) << failing;
  }
}

TEST_F(Transparency, OpaqueRefusalsAreSwallowedOneByOne) {
  host.autoRedraw = kTrue;
  host.backStyle = 0;
  host.failing.insert("SetBackStyle");
  probe.BeTransparent() = kFalse;
  EXPECT_NO_THROW(probe.ApplyTransparency());
  EXPECT_EQ(host.backStyle, 0);
  EXPECT_EQ(host.autoRedraw, kFalse);
}

// The mask step runs only after a surface was actually drawn and copied.
TEST_F(Transparency, MaskStepFollowsOnlyADrawnSurface) {
  struct Row {
    const char* name;
    Bool16 beTransparent;
    bool hidden;
    int width;
    bool bitmapFails;
    int maskUpdates;
  } rows[] = {
      {"transparent", kTrue, false, 40, false, 1}, {"opaque", kFalse, false, 40, false, 0},
      {"hidden", kTrue, true, 40, false, 0},       {"zero width", kTrue, false, 0, false, 0},
      {"no bitmap", kTrue, false, 40, true, 0},
  };
  for (const Row& row : rows) {
    testing::FakeHost h(row.width, 20);
    Button b(h);
    ButtonProbe p{b};
    p.BeTransparent() = row.beTransparent;
    p.IsHidden() = ToBool16(row.hidden);
    const platform::ObjectCounts before = platform::LiveObjects();
    if (row.bitmapFails) platform::FailCreations(gdi::ObjType::Bitmap);
    p.Redraw();
    platform::FailCreations(gdi::ObjType::Null);
    EXPECT_EQ(h.maskUpdates, row.maskUpdates) << row.name;
    h.maskPicture = nullptr;  // the host's copy of the image is the host's to release
    EXPECT_EQ(platform::LiveObjects(), before) << row.name;
  }
}

TEST_F(Transparency, RefusedImageIsSwallowed) {
  probe.BeTransparent() = kTrue;
  host.failing.insert("Image");
  EXPECT_NO_THROW(probe.Redraw());
  EXPECT_EQ(host.maskUpdates, 0);
}

TEST_F(Transparency, ColourChangeWhileOpaqueWaitsForTheNextRepaint) {
  probe.BeTransparent() = kFalse;
  button.put_BeTransparentColor(0x00FF00);
  EXPECT_EQ(host.redraws, 0);
  EXPECT_EQ(probe.RgbTransparent(), 0x00FF00u);  // the next repaint fills with it
}

// ---------------------------------------------------------------------------------------------
// On a form: the host leaves out exactly the pixels in the transparent colour
// ---------------------------------------------------------------------------------------------
class TransparencyOnAForm : public ::testing::Test {
 protected:
  static constexpr int kW = 140, kH = 60, kLeft = 10, kTop = 10;

  TransparencyOnAForm() {
    std::vector<uint32_t> checker(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) checker[size_t(y) * kW + x] = (x + y) % 2 ? 0x20C040 : 0x4020C0;
    form.SetBackPicture(
        Picture::FromBitmap(platform::CreateBitmap32(kW, kH, checker.data()), kW, kH));
    background = form.Compose();
    site.InitNew();
    site.Show();
  }

  // Every pixel of the site, composed: the form behind it where the surface holds `seeThrough`
  // (or nowhere, when none is given), the surface everywhere else.
  void ExpectComposed(std::optional<COLORREF> seeThrough) {
    const std::vector<uint32_t> px = form.Compose();
    int wrong = 0;
    for (int y = 0; y < site.Height(); ++y) {
      for (int x = 0; x < site.Width(); ++x) {
        const COLORREF surface = site.SurfacePixel(x, y);
        const COLORREF want = seeThrough && surface == *seeThrough ? Behind(x, y) : surface;
        if (px[At(x, y)] != want && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << px[At(x, y)]
                        << " instead of " << want;
      }
    }
  }
  // Where a pixel of the site lies on the form, and what the form shows there by itself.
  static size_t At(int x, int y) { return size_t(kTop + y) * kW + size_t(kLeft + x); }
  COLORREF Behind(int x, int y) const { return background[At(x, y)]; }
  COLORREF Composed(int x, int y) { return form.Compose()[At(x, y)]; }

  headless::Form form{kW, kH};
  headless::Site& site = form.AddControl<Button>("Command1", kLeft, kTop, 100, 40);
  Button& button = site.As<Button>();
  std::vector<uint32_t> background;
};

TEST_F(TransparencyOnAForm, ANewInstanceShowsTheFormWhereItLeftTheTransparentColour) {
  button.put_CornerRounded(12);  // corners the face does not cover
  ASSERT_EQ(site.SurfacePixel(0, 0), 0xFF00FFu);
  EXPECT_EQ(Composed(0, 0), Behind(0, 0));
  ExpectComposed(0xFF00FF);
}

TEST_F(TransparencyOnAForm, OpaqueShowsTheTransparentColourFromTheNextRepaint) {
  button.put_CornerRounded(12);
  const COLORREF corner = site.SurfacePixel(0, 0);
  ASSERT_EQ(corner, 0xFF00FFu);
  button.put_BeTransparent(kFalse);
  site.Paint();
  EXPECT_EQ(site.SurfacePixel(0, 0), corner);
  ExpectComposed(std::nullopt);
}

TEST_F(TransparencyOnAForm, AFaceInTheTransparentColourIsSeeThroughToo) {
  EXPECT_EQ(Composed(8, 20), site.SurfacePixel(8, 20));  // the face, left of the caption
  button.put_BackColor(0xFF00FF);
  ASSERT_EQ(site.SurfacePixel(8, 20), 0xFF00FFu);
  EXPECT_EQ(Composed(8, 20), Behind(8, 20));
  ExpectComposed(0xFF00FF);
}

}  // namespace
}  // namespace larkspur
