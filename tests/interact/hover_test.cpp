// Hover tracking: the ticks of timerOver as scripts, with the events, timer switches, repaints
// and MouseIsOver each step leaves, and the hover-triggered fades.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "larkspur/enums.h"
#include "tests/interact/rig.h"

namespace larkspur {
namespace {

using interact_test::Rig;
using Events = std::vector<std::string>;

struct HoverRow {
  const char* name;
  const char* script;
  Events events;
  int redraws;
  const char* over;  // MouseIsOver after each step
  int32_t fadeEvent = 0;
  const char* fading = nullptr;  // whether a fade runs after each step, when the row cares
};

const HoverRow kHover[] = {
    // MouseOver on every tick over the button; one repaint on entering, one on leaving; the
    // leaving tick switches the timer off, so the last tick is never delivered.
    {.name = "EnterStayLeave",
     .script = "in; move 0 0 5 5; tickover; tickover; tickover; out; tickover; tickover",
     .events = {"timerOver.on", "MouseMove 0 0 5 5", "MouseOver", "MouseOver", "MouseOver",
                "timerOver.off", "MouseOut"},
     .redraws = 2,
     .over = "--OOOO--"},
    // In and out again between two ticks: MouseOut with no MouseOver before it, one repaint.
    {.name = "LeftBetweenTicks",
     .script = "in; move 0 0 5 5; out; tickover",
     .events = {"timerOver.on", "MouseMove 0 0 5 5", "timerOver.off", "MouseOut"},
     .redraws = 1,
     .over = "----"},
    // An access key with the pointer away starts polling; the first tick ends it.
    {.name = "AccessKeyPollsOnce",
     .script = "access 50; tickover; tickover",
     .events = {"timerOver.on", "timerOver.off", "MouseOut"},
     .redraws = 1,
     .over = "---"},
    // Each move restarts polling, and each next tick raises MouseOut and repaints again.
    {.name = "MoveOutsideRestartsPolling",
     .script = "move 0 0 5 5; tickover; move 0 0 6 6; tickover",
     .events = {"timerOver.on", "MouseMove 0 0 5 5", "timerOver.off", "MouseOut", "timerOver.on",
                "MouseMove 0 0 6 6", "timerOver.off", "MouseOut"},
     .redraws = 2,
     .over = "----"},
    // Moves while hovering keep polling on and do not repaint.
    {.name = "MovesWhileHovering",
     .script = "in; move 0 0 1 1; tickover; move 0 0 2 2; tickover",
     .events = {"timerOver.on", "MouseMove 0 0 1 1", "MouseOver", "timerOver.on",
                "MouseMove 0 0 2 2", "MouseOver"},
     .redraws = 1,
     .over = "--OOO"},
    // Nothing but a tick clears MouseIsOver: the focus leaving and a press leave it alone.
    {.name = "PressAndBlurKeepHover",
     .script = "in; move 0 0 1 1; tickover; focus; down 1 0 1 1; blur; up 1 0 1 1",
     .events = {"timerOver.on", "MouseMove 0 0 1 1", "MouseOver", "MouseDown 1 0 1 1",
                "MouseUp 1 0 1 1"},
     .redraws = 5,
     .over = "--OOOOO"},

    // ---- Hover-triggered fades ----------------------------------------------------------------
    // The fade starts on the entering tick and ends on the leaving one; FadeCycleEnd comes before
    // MouseOut.
    {.name = "MouseOverFade",
     .script = "in; move 0 0 1 1; tickover; tickover; out; tickover",
     .events = {"timerOver.on", "MouseMove 0 0 1 1", "timerFading.on", "MouseOver", "MouseOver",
                "timerFading.off", "FadeCycleEnd", "timerOver.off", "MouseOut"},
     .redraws = 3,
     .over = "--OOO-",
     .fadeEvent = fade_events::kOnMouseOver,
     .fading = "--FFF-"},
    // A focus fade survives the pointer leaving.
    {.name = "FocusFadeSurvivesLeaving",
     .script = "focus; in; move 0 0 1 1; tickover; out; tickover",
     .events = {"timerFading.on", "timerOver.on", "MouseMove 0 0 1 1", "MouseOver", "timerOver.off",
                "MouseOut"},
     .redraws = 3,
     .over = "---OO-",
     .fadeEvent = fade_events::kOnFocus,
     .fading = "FFFFFF"},
    // Focus or Mouse Over with the focus held: leaving ends the fade though the focus remains,
    // and the next entering tick starts it again.
    {.name = "FocusOrOverLeavingEnds",
     .script = "focus; in; move 0 0 1 1; tickover; out; tickover; in; move 0 0 1 1; tickover",
     .events = {"timerFading.on", "timerOver.on", "MouseMove 0 0 1 1", "MouseOver",
                "timerFading.off", "FadeCycleEnd", "timerOver.off", "MouseOut", "timerOver.on",
                "MouseMove 0 0 1 1", "timerFading.on", "MouseOver"},
     .redraws = 5,
     .over = "---OO---O",
     .fadeEvent = fade_events::kOnFocusOrMouseOver,
     .fading = "FFFFF---F"},
    // A method fade is not the pointer's to end.
    {.name = "MethodFadeIgnoresThePointer",
     .script = "startfading; in; move 0 0 1 1; tickover; out; tickover",
     .events = {"timerFading.on", "timerOver.on", "MouseMove 0 0 1 1", "MouseOver", "timerOver.off",
                "MouseOut"},
     .redraws = 2,
     .over = "---OO-",
     .fadeEvent = fade_events::kByMethods,
     .fading = "FFFFFF"},
};

void PrintTo(const HoverRow& r, std::ostream* os) {
  *os << r.name;
}

class HoverScript : public ::testing::TestWithParam<HoverRow> {};

TEST_P(HoverScript, LeavesEventsRepaintsAndFlags) {
  const HoverRow& row = GetParam();
  Rig rig;
  rig.probe.FadeEvent() = row.fadeEvent;
  rig.probe.FadeStep() = 10;
  rig.probe.FadeCycle() = -1;
  rig.ClearLogs();
  rig.Run(row.script);
  EXPECT_EQ(rig.host.events, row.events);
  EXPECT_EQ(rig.host.redraws, row.redraws);
  EXPECT_EQ(rig.overTrace, row.over);
  if (row.fading) {
    EXPECT_EQ(rig.fadeTrace, row.fading);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, HoverScript, ::testing::ValuesIn(kHover),
                         [](const auto& info) { return std::string(info.param.name); });

// The tick compares the window under the pointer's position with the button's own window.
TEST(Hover, AsksForTheWindowAtThePointer) {
  struct PointHost : testing::FakeHost {
    PointHost() : FakeHost(120, 32) {}
    gdi::HWND WindowFromPoint(POINT p) override {
      asked.push_back(p);
      return p.x < 100 ? hwnd : gdi::HWND{7};
    }
    std::vector<POINT> asked;
  } host;
  Button button(host);
  ButtonProbe probe{button};
  host.cursor = POINT{40, 300};
  probe.HoverTick();
  EXPECT_EQ(probe.MouseIsOver(), kTrue);
  host.cursor = POINT{140, 300};
  probe.HoverTick();
  EXPECT_EQ(probe.MouseIsOver(), kFalse);
  EXPECT_EQ(host.asked, (std::vector<POINT>{{40, 300}, {140, 300}}));
}

// Every step of the tick is carried out after a failing one; nothing reaches the host.
struct HoverFailureRow {
  const char* failing;
  bool pointerOver;
  Events events;
  Bool16 overAfter;
};

const HoverFailureRow kHoverFailures[] = {
    // Without an answer for the window the pointer counts as elsewhere.
    {"WindowFromPoint", true, {"timerOver.off", "MouseOut"}, kFalse},
    {"hWnd", true, {"timerOver.off", "MouseOut"}, kFalse},
    // The position query failing still asks for the window, at the point it left unset (0, 0).
    {"GetCursorPos", true, {"MouseOver"}, kTrue},
    // A timer that cannot be switched off keeps polling; the events still come.
    {"timerOver.SetEnabled", false, {"MouseOut"}, kFalse},
};

TEST(Hover, FailingStepsAreSkipped) {
  for (const HoverFailureRow& row : kHoverFailures) {
    SCOPED_TRACE(row.failing);
    Rig rig;
    rig.host.over.enabled = true;
    rig.host.pointerOver = row.pointerOver;
    rig.host.failing.insert(row.failing);
    rig.ClearLogs();
    EXPECT_NO_THROW(rig.button.OnTimer(TimerId::Over));
    EXPECT_EQ(rig.host.events, row.events);
    EXPECT_EQ(rig.probe.MouseIsOver(), row.overAfter);
    EXPECT_EQ(rig.host.redraws, 1);
  }
}

}  // namespace
}  // namespace larkspur
