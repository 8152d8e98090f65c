// Redraw: measuring, early ends, surface failures, the mask step, the choice of the look and the
// rule that no drawing object outlives a repaint.
#include <gtest/gtest.h>

#include <optional>

#include "tests/render/scene.h"

namespace larkspur {
namespace {

using testing::kBack;
using testing::kDark;
using testing::kHostFill;
using testing::kMedium;
using testing::kTransparent;
using testing::Scene;
using testing::State;

// A host whose reported scale size differs from its surface.
class ScaledHost : public testing::FakeHost {
 public:
  ScaledHost(int surfaceWidth, int surfaceHeight, float reportedWidth, float reportedHeight)
      : FakeHost(surfaceWidth, surfaceHeight), width(reportedWidth), height(reportedHeight) {
    Resize(surfaceWidth, surfaceHeight, kHostFill);
  }
  float ScaleWidth() override {
    FakeHost::ScaleWidth();  // counts the repaint, honours failure injection
    return width;
  }
  float ScaleHeight() override {
    FakeHost::ScaleHeight();
    return height;
  }
  float width, height;
};

class RedrawTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FailCreations(gdi::ObjType::Null); }
};

TEST_F(RedrawTest, SizeIsRoundedHalfToEvenAndKeptWhenItDoesNotFit) {
  struct Row {
    float reported;
    int16_t expected;
  };
  // Beyond 16 bits (32767.6 and on) the old size, 7, stays.
  const Row rows[] = {
      {30.0f, 30},   {30.5f, 30},   {31.5f, 32},    {29.49f, 29}, {32767.0f, 32767},
      {32767.6f, 7}, {40000.0f, 7}, {-32769.0f, 7}, {-3.0f, -3},
  };
  for (const Row& r : rows) {
    ScaledHost host(8, 8, r.reported, r.reported);
    Button button(host);
    ButtonProbe probe{button};
    probe.ButtonWidth() = 7;
    probe.ButtonHeight() = 7;
    probe.IsHidden() = kTrue;  // measure only
    probe.Redraw();
    EXPECT_EQ(probe.ButtonWidth(), r.expected) << "reported " << r.reported;
    EXPECT_EQ(probe.ButtonHeight(), r.expected) << "reported " << r.reported;
  }
}

TEST_F(RedrawTest, HostThatCannotBeAskedKeepsTheOldSizeAndStillPaints) {
  Scene s(20, 10, 10);
  s.probe.ButtonWidth() = 12;
  s.probe.ButtonHeight() = 10;
  s.host.failing = {"ScaleWidth"};
  s.Redraw();
  EXPECT_EQ(s.probe.ButtonWidth(), 12);
  EXPECT_EQ(s.At(11, 5), kTransparent);
  EXPECT_EQ(s.At(12, 5), kHostFill) << "only the old width is painted";
}

TEST_F(RedrawTest, HiddenButtonIsMeasuredButNotPainted) {
  Scene s(20, 10, 2);
  s.probe.IsHidden() = kTrue;
  s.probe.BeTransparent() = kTrue;
  const auto objects = platform::LiveObjects();
  s.Redraw();
  EXPECT_EQ(s.probe.ButtonWidth(), 20);
  EXPECT_EQ(s.probe.ButtonHeight(), 10);
  for (uint32_t p : s.Pixels()) ASSERT_EQ(p, kHostFill);
  EXPECT_EQ(s.host.maskUpdates, 0);
  EXPECT_EQ(platform::LiveObjects(), objects);
}

TEST_F(RedrawTest, ZeroWidthOrHeightPaintsNothing) {
  for (auto [w, h] : {std::pair{0.0f, 10.0f}, std::pair{20.0f, 0.0f}, std::pair{0.4f, 9.0f}}) {
    ScaledHost host(20, 10, w, h);
    Button button(host);
    ButtonProbe probe{button};
    probe.BeTransparent() = kTrue;
    probe.RgbTransparent() = kTransparent;
    const auto objects = platform::LiveObjects();
    probe.Redraw();
    for (uint32_t p : host.Surface()->Pixels()) ASSERT_EQ(p & 0xFFFFFF, kHostFill);
    EXPECT_EQ(host.maskUpdates, 0);
    EXPECT_EQ(platform::LiveObjects(), objects);
  }
}

TEST_F(RedrawTest, WithoutAMemoryContextNothingHappens) {
  Scene s(20, 10, 2);
  s.probe.BeTransparent() = kTrue;
  const auto objects = platform::LiveObjects();
  platform::FailCreations(gdi::ObjType::DC);
  s.Redraw();
  for (uint32_t p : s.Pixels()) ASSERT_EQ(p, kHostFill);
  EXPECT_TRUE(s.probe.ShadeTable().empty()) << "no layer may run";
  EXPECT_EQ(s.host.maskUpdates, 0);
  EXPECT_EQ(platform::LiveObjects(), objects);
}

// The bitmap fails, either in the platform or because the host has no context to copy its format
// from: the memory context is deleted again, no layer runs and the mask step is left out.
TEST_F(RedrawTest, WithoutABitmapTheContextIsDeletedAndNoLayerRuns) {
  for (bool hostFails : {false, true}) {
    Scene s(20, 10, 2);  // XP Standard builds its shade table, which shows that a layer ran
    s.probe.BeTransparent() = kTrue;
    const auto objects = platform::LiveObjects();
    const gdi::HDC drawDCBefore = s.probe.DrawDC();
    if (hostFails) {
      s.host.failing = {"hDC"};
    } else {
      platform::FailCreations(gdi::ObjType::Bitmap);
    }
    s.Redraw();
    platform::FailCreations(gdi::ObjType::Null);
    EXPECT_EQ(platform::LiveObjects(), objects) << "host fails: " << hostFails;
    EXPECT_TRUE(s.probe.ShadeTable().empty()) << "host fails: " << hostFails;
    EXPECT_EQ(s.probe.DrawDC(), drawDCBefore);
    EXPECT_EQ(s.host.maskUpdates, 0);
    for (uint32_t p : s.Pixels()) ASSERT_EQ(p, kHostFill);
  }
}

TEST_F(RedrawTest, EmptyLayersLeaveExactlyTheButtonRectangleTransparent) {
  ScaledHost host(30, 16, 21.0f, 9.0f);
  Button button(host);
  ButtonProbe probe{button};
  probe.Appearance() = 10;  // no face in this layer
  probe.RgbTransparent() = kTransparent;
  probe.Redraw();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(host.Pixel(x, y), x < 21 && y < 9 ? kTransparent : kHostFill) << x << "," << y;
}

TEST_F(RedrawTest, TheMaskStepRunsOnlyForTransparentButtons) {
  for (Bool16 transparent : {kTrue, kFalse, Bool16(1)}) {
    Scene s(20, 10, 1);
    s.probe.BeTransparent() = transparent;
    s.Redraw();
    EXPECT_EQ(s.host.maskUpdates, transparent == kTrue ? 1 : 0) << "BeTransparent " << transparent;
  }
}

TEST_F(RedrawTest, FailuresInsideALayerDoNotStopTheLaterLayers) {
  Scene s(40, 20, 0);
  s.host.failing = {"AmbientDisplayAsDefault"};
  s.probe.ShowFocus() = kTrue;
  s.probe.HasFocus() = kTrue;
  s.Redraw();
  EXPECT_EQ(s.At(20, 10), kBack) << "the face is drawn without the default ring";
  // The focus rectangle (3, 3, 37, 17) inverts some face pixels of its top row.
  bool marked = false;
  for (int x = 3; x < 37; ++x) marked |= s.At(x, 3) != kBack;
  EXPECT_TRUE(marked) << "the focus layer still ran";
}

// ---- The ecEvents condition --------------------------------------------------------------------
TEST_F(RedrawTest, EventHoldsFollowsTheConditionTable) {
  struct Row {
    int32_t event;
    bool focus, over, pressed;
    bool holds;
  };
  const Row rows[] = {
      {0, false, false, false, true},  {1, true, true, true, false},
      {2, true, false, false, true},   {2, false, true, true, false},
      {3, false, false, true, true},   {3, true, true, false, false},
      {4, false, true, false, true},   {4, true, false, true, false},
      {5, true, false, false, true},   {5, false, true, false, true},
      {5, false, false, true, false},  {6, false, false, true, true},
      {6, true, false, false, true},   {6, false, true, false, true},
      {6, false, false, false, false}, {7, true, true, true, false},
      {-1, true, true, true, false},   {INT32_MAX, true, true, true, false},
  };
  for (const Row& r : rows) {
    Scene s;
    s.Set({.pressed = r.pressed, .over = r.over, .focus = r.focus});
    EXPECT_EQ(s.probe.EventHolds(r.event), r.holds)
        << "event " << r.event << " focus " << r.focus << " over " << r.over << " pressed "
        << r.pressed;
  }
}

// ---- Released or pressed look ------------------------------------------------------------------
// A flat button shows which look was drawn: the released outline is RgbBorderMedium, the pressed
// one RgbBorderDark, and a hidden border leaves the face colour.
TEST_F(RedrawTest, TheLookFollowsPressAndToggleState) {
  struct Row {
    Bool16 pressed, toggleMode, toggleValue;
    int32_t borderDrawEvent;
    COLORREF outline;
  };
  const Row rows[] = {
      {kFalse, kFalse, kFalse, 0, kMedium},
      {kTrue, kFalse, kFalse, 0, kDark},
      {kFalse, kFalse, kTrue, 0, kMedium},  // toggle value without toggle mode: released
      {kFalse, kTrue, kFalse, 0, kMedium},
      {kFalse, kTrue, kTrue, 0, kDark},  // a toggle button that is on looks pressed
      {kTrue, kTrue, kFalse, 0, kDark},
      {kTrue, kTrue, kTrue, 0, kDark},
      {kFalse, kTrue, Bool16(1), 0, kMedium},  // only -1 is true
      {kFalse, kFalse, kFalse, 3, kBack},      // On Click: no border while released
      {kTrue, kFalse, kFalse, 3, kDark},       // ... shown while held down
      {kFalse, kTrue, kTrue, 3, kBack},        // ... not for a toggle that is on
      {kTrue, kFalse, kFalse, 1, kBack},
      {kTrue, kFalse, kFalse, 7, kBack},
      {kTrue, kFalse, kFalse, -2, kBack},
  };
  for (const Row& r : rows) {
    Scene s(30, 12, 1);
    s.probe.IsPressed() = r.pressed;
    s.probe.ToggleMode() = r.toggleMode;
    s.probe.ToggleValue() = r.toggleValue;
    s.probe.BorderDrawEvent() = r.borderDrawEvent;
    s.Redraw();
    EXPECT_EQ(testing::Hex(s.At(0, 6)), testing::Hex(r.outline))
        << "pressed " << r.pressed << " toggle " << r.toggleMode << "/" << r.toggleValue
        << " event " << r.borderDrawEvent;
    EXPECT_EQ(s.At(15, 6), kBack);
  }
}

// ---- No drawing object outlives a repaint -------------------------------------------------------
TEST_F(RedrawTest, EveryStyleAndStateLeavesTheObjectCountsAsTheyWere) {
  const State states[] = {
      {},
      {.pressed = true},
      {.over = true},
      {.pressed = true, .over = true},
      {.focus = true},
      {.focus = true, .toggledOn = true},
      {.over = true, .focus = true},
      {.toggledOn = true},
  };
  for (int32_t style = -1; style <= 10; ++style) {
    for (const State& st : states) {
      for (bool showFocus : {false, true}) {
        Scene s(50, 24, style);
        s.Set(st);
        s.probe.ShowFocus() = ToBool16(showFocus);
        s.probe.CornerRounded() = 6;
        s.probe.BorderWidth() = 2;
        s.host.displayAsDefault = kTrue;
        const auto before = platform::LiveObjects();
        s.Redraw();
        s.Redraw();
        EXPECT_EQ(platform::LiveObjects(), before)
            << "style " << style << " pressed " << st.pressed << " over " << st.over << " focus "
            << st.focus << " toggled " << st.toggledOn;
      }
    }
  }
}

// A pen or brush that cannot be created leaves its figure to whatever is selected, and the
// primitives still restore and delete: nothing leaks and the surface is released.
TEST_F(RedrawTest, FailedPensAndBrushesLeakNothing) {
  for (gdi::ObjType type : {gdi::ObjType::Pen, gdi::ObjType::Brush}) {
    for (int skip : {0, 1, 3, 7}) {
      Scene s(40, 20, 2);
      const auto before = platform::LiveObjects();
      platform::FailCreations(type, 2, skip);
      s.Redraw();
      platform::FailCreations(gdi::ObjType::Null);
      EXPECT_EQ(platform::LiveObjects(), before) << "skip " << skip;
    }
  }
}

}  // namespace
}  // namespace larkspur
