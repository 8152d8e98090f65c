// The shared host base as a container sees it: pixels read in place, the copy notification.
#include <gtest/gtest.h>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "larkspur/host_base.h"

namespace larkspur::host_test {
namespace {

// A host that counts the copies the control reports and keeps the areas.
class CountingSite final : public HostBase {
 public:
  // A surface of 40 x 20 pixels, filled with a colour that the test can recognise before anything
  // is painted.
  CountingSite() : HostBase(40, 20, 0x123456) {}
  std::vector<RECT> updates;
  int hookedCalls = 0;

  String AmbientDisplayName() override { return u"Counting"; }
  FontRef AmbientFont() override { return MakeFont(u"MS Sans Serif", 8.25); }
  Bool16 AmbientDisplayAsDefault() override { return kFalse; }
  void PropertyChanged(std::string_view) override {}
  EventSink& Events() override { return sink_; }
  Timer& timerFading() override { return fading_; }
  Timer& timerOver() override { return over_; }
  gdi::HWND hWnd() override { return gdi::HWND{1}; }
  // The pointer is far outside the surface and no window lies under it, so the button finds no
  // hover that could alter its painting.
  POINT GetCursorPos() override { return {-100, -100}; }
  gdi::HWND WindowFromPoint(POINT) override { return {}; }
  void SendKeys(StringView) override {}

 private:
  // Only stores what it is given and never ticks, so every paint in the test comes from a direct
  // call.
  struct IdleTimer final : Timer {
    bool on = false;
    int32_t ms = 0;
    bool Enabled() override { return on; }
    void SetEnabled(bool e) override { on = e; }
    int32_t Interval() override { return ms; }
    void SetInterval(int32_t m) override { ms = m; }
  };
  void BeforeHostCall(std::string_view) override { ++hookedCalls; }
  void SurfaceChanged(const RECT& area) override { updates.push_back(area); }
  EventSink sink_;
  IdleTimer fading_, over_;
};

TEST(HostBase, ReadsTheSurfaceInPlaceAndHearsOfEveryCopy) {
  CountingSite site;
  SurfacePixels before = site.Pixels();
  ASSERT_TRUE(before);
  EXPECT_EQ(before.width, 40);
  EXPECT_EQ(before.height, 20);
  // The top byte is masked off because only the lower 24 bits hold the colour.
  EXPECT_EQ(before.data[0] & 0xFFFFFF, 0x123456u) << "the fill colour shows before any paint";

  Button button(site);
  button.InitProperties();
  button.OnShow();
  // Showing may paint more than once, so the count is kept as a baseline instead of being fixed;
  // OnPaint below must then add exactly one report.
  const size_t afterShow = site.updates.size();
  ASSERT_GE(afterShow, 1u) << "showing paints, and the paint is reported";
  EXPECT_EQ(site.updates.back(), (RECT{0, 0, 40, 20}));
  // Pixels is called again here, so the check does not depend on the view taken before painting.
  EXPECT_NE(site.Pixels().data[0] & 0xFFFFFF, 0x123456u) << "the report follows the copy";
  EXPECT_GT(site.hookedCalls, 0);

  button.OnPaint();
  EXPECT_EQ(site.updates.size(), afterShow + 1);
  button.OnTerminate();
}

TEST(HostBase, ReadSurfaceRefusesWhatIsNoColourSurface) {
  // A null handle gives an empty result, not an exception.
  EXPECT_FALSE(ReadSurface(gdi::HDC{}));
  const gdi::HDC fresh = gdi::CreateCompatibleDC(gdi::HDC{});  // holds a 1x1 monochrome bitmap
  EXPECT_FALSE(ReadSurface(fresh));
  gdi::DeleteDC(fresh);
}

TEST(HostBase, HeadlessSitesShareTheBaseSurface) {
  headless::Form form(100, 40);
  headless::Site& site = form.AddControl<Button>("Command1", 0, 0, 60, 24);
  site.InitNew();
  site.Show();
  const SurfacePixels p = site.Pixels();
  ASSERT_TRUE(p);
  const std::vector<uint32_t> copy = site.SurfacePixels();
  ASSERT_EQ(copy.size(), size_t(60 * 24));
  // One index serves both, so the view in place must have the same row order as the copy and no
  // padding between its rows of 60 pixels.
  for (size_t i = 0; i < copy.size(); ++i) ASSERT_EQ(p.data[i] & 0xFFFFFF, copy[i]) << i;
}

}  // namespace
}  // namespace larkspur::host_test
