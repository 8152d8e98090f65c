// Caption fades on the headless form's clock: the colour of every tick, in the fade record and in
// the caption's pixels, the end of a counted fade, and teardown while a fade runs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "larkspur/enums.h"
#include "tests/scripts/stage.h"

namespace larkspur {
namespace {

using scripts::Stage;
using Lines = std::vector<std::string>;

// How many pixels of B1's surface have exactly this colour.
int PixelsOf(const headless::Site& site, COLORREF color) {
  int n = 0;
  for (uint32_t p : site.SurfacePixels()) n += (p & 0xFFFFFF) == color;
  return n;
}

// A caption with plenty of fully covered pixels, on a face and with a disabled colour that no
// fade colour below can match.
void PrepareCaption(Stage& s, COLORREF start, COLORREF end, int16_t step) {
  s.probe1.Caption() = u"MMMM";
  s.probe1.Font() = MakeFont(u"Arial", 16, true);
  s.probe1.ForeDisable() = RGB(0, 0, 250);
  s.probe1.BackColor() = RGB(200, 60, 60);
  s.probe1.BackOver() = RGB(200, 60, 60);
  s.probe1.FadeColorStart() = start;
  s.probe1.FadeColorEnd() = end;
  s.probe1.FadeStep() = step;
  s.probe1.FadeCycle() = 1;
  s.probe1.FadeEvent() = fade_events::kByMethods;
  s.Recolour();
}

struct Walk {
  const char* name;
  COLORREF start, end;
  int16_t step;
  std::vector<COLORREF> colours;  // the caption colour after each 50 ms tick
  int stopTick;                   // the tick that ends the fade
};

void PrintTo(const Walk& w, std::ostream* os) {
  *os << w.name;
}

const Walk kWalks[] = {
    // Red 0 -> 100 by 10, green 0 -> 255 by 26 (25.5 rounds to even), blue held at 77.
    {"Step10",
     RGB(0, 0, 77),
     RGB(100, 255, 77),
     10,
     {RGB(10, 26, 77),   RGB(20, 52, 77),   RGB(30, 78, 77),  RGB(40, 104, 77), RGB(50, 130, 77),
      RGB(60, 156, 77),  RGB(70, 182, 77),  RGB(80, 208, 77), RGB(90, 234, 77), RGB(100, 255, 77),
      RGB(110, 255, 77), RGB(100, 229, 77), RGB(90, 203, 77), RGB(80, 177, 77), RGB(70, 151, 77),
      RGB(60, 125, 77),  RGB(50, 99, 77),   RGB(40, 73, 77),  RGB(30, 47, 77),  RGB(20, 21, 77),
      RGB(10, 0, 77),    RGB(0, 0, 77)},
     22},
    // Blue 10 -> 20 by 3; red 120 -> 0 by -40 clamps at 0 and walks back.
    {"Step3",
     RGB(120, 40, 10),
     RGB(0, 40, 20),
     3,
     {RGB(80, 40, 13), RGB(40, 40, 16), RGB(0, 40, 19), RGB(0, 40, 22), RGB(40, 40, 19),
      RGB(80, 40, 16), RGB(120, 40, 13), RGB(160, 40, 10)},
     8},
};

class FadeOnTheClock : public ::testing::TestWithParam<Walk> {};

TEST_P(FadeOnTheClock, EveryTickInTheRecordAndOnScreen) {
  const Walk& w = GetParam();
  Stage s;
  PrepareCaption(s, w.start, w.end, w.step);
  const COLORREF normal = s.probe1.ForeColor() & 0xFFFFFF;
  ASSERT_GT(PixelsOf(s.b1, normal), 0);
  s.form.ClearJournal();

  s.button1.StartFading();
  // Nothing changes before the first tick.
  s.b1.FillSurface(scripts::kUnpainted);
  s.form.Advance(49);
  EXPECT_EQ(PixelsOf(s.b1, scripts::kUnpainted), 120 * 32);

  for (size_t i = 0; i < w.colours.size(); ++i) {
    SCOPED_TRACE("tick " + std::to_string(i + 1));
    s.form.Advance(i == 0 ? 1 : 50);
    const FadeStateRecord& f = s.probe1.FadeState();
    EXPECT_EQ(f.FadeRed, GetRValue(w.colours[i]));
    EXPECT_EQ(f.FadeGreen, GetGValue(w.colours[i]));
    EXPECT_EQ(f.FadeBlue, GetBValue(w.colours[i]));
    if (int(i) + 1 < w.stopTick) {
      EXPECT_GT(PixelsOf(s.b1, w.colours[i]), 10);
      EXPECT_EQ(PixelsOf(s.b1, normal), 0);
    }
  }
  // The last tick ended the fade: one FadeCycleEnd at its time, the caption back to normal.
  EXPECT_FALSE(s.b1.fading().IsEnabled());
  EXPECT_EQ(s.probe1.FadeRequested(), kFalse);
  EXPECT_EQ(s.form.EventLines(), Lines{"B1.FadeCycleEnd"});
  for (const headless::JournalEntry& e : s.form.Journal()) {
    if (e.kind == headless::EntryKind::Event) {
      EXPECT_EQ(e.time, 50 * w.stopTick);
    }
  }
  EXPECT_EQ(PixelsOf(s.b1, w.colours.back()), 0);
  EXPECT_GT(PixelsOf(s.b1, normal), 10);
  s.form.ClearJournal();
  s.form.Advance(1000);
  EXPECT_TRUE(s.form.Journal().empty());
}

INSTANTIATE_TEST_SUITE_P(Walks, FadeOnTheClock, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

// The fade colour wins over the disabled and the highlight colours.
TEST(FadeOnTheClock, FadeColourWinsOverDisabledAndHighlight) {
  Stage s;
  PrepareCaption(s, RGB(0, 0, 77), RGB(100, 255, 77), 10);
  s.probe1.FadeCycle() = -1;
  s.probe1.ForeHighlightEvent() = events::kAlways;
  s.Recolour();
  ASSERT_GT(PixelsOf(s.b1, s.probe1.RgbForeHighlight()), 0);
  s.button1.StartFading();
  s.form.Advance(50);
  EXPECT_GT(PixelsOf(s.b1, RGB(10, 26, 77)), 10);
  EXPECT_EQ(PixelsOf(s.b1, s.probe1.RgbForeHighlight()), 0);
  s.b1.Disable();
  s.form.Advance(50);
  EXPECT_GT(PixelsOf(s.b1, RGB(20, 52, 77)), 10);
  EXPECT_EQ(PixelsOf(s.b1, s.probe1.RgbForeDisable()), 0);
  // Stopped, the disabled colour shows.
  s.button1.StopFading();
  EXPECT_GT(PixelsOf(s.b1, s.probe1.RgbForeDisable()), 10);
  EXPECT_EQ(PixelsOf(s.b1, RGB(20, 52, 77)), 0);
}

// Teardown during a fade stops both timers without FadeCycleEnd; no tick reaches the button
// afterwards, whether the site stays or is destroyed.
TEST(FadeOnTheClock, TeardownDuringAFade) {
  testing::JournaledForm form(200, 100);
  headless::Site& site = form.AddControl<Button>("B1", 10, 10, 120, 32);
  site.InitNew();
  site.Show();
  Button& button = site.As<Button>();
  ButtonProbe probe{button};
  probe.FadeCycle() = -1;
  button.StartFading();
  form.MovePointer(70, 26);
  form.Advance(120);
  ASSERT_TRUE(site.fading().IsEnabled());
  ASSERT_TRUE(site.over().IsEnabled());
  const int32_t red = probe.FadeState().FadeRed;
  form.ClearJournal();

  site.Terminate();
  EXPECT_FALSE(site.fading().IsEnabled());
  EXPECT_FALSE(site.over().IsEnabled());
  form.Advance(500);
  EXPECT_TRUE(form.EventLines().empty());
  EXPECT_EQ(probe.FadeState().FadeRed, red);

  // A second site destroyed mid-fade: the clock runs on without it.
  headless::Site& other = form.AddControl<Button>("B2", 10, 50, 120, 32);
  other.InitNew();
  other.Show();
  other.As<Button>().StartFading();
  form.Advance(60);
  form.RemoveSite(other);
  form.Advance(500);
  EXPECT_TRUE(form.EventLines().empty());
}

}  // namespace
}  // namespace larkspur
