// Caption fading: the trigger table, the increments, the walk tick by tick with its reversals and
// cycle rules, and what starting and stopping leave behind.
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

// A rig with the fade colours already translated, as UpdateColors leaves them.
struct FadeRig : Rig {
  FadeRig(COLORREF start, COLORREF end, int16_t step, int16_t cycle, int32_t event = 0) {
    probe.RgbFadeStart() = start;
    probe.RgbFadeEnd() = end;
    probe.FadeStep() = step;
    probe.FadeCycle() = cycle;
    probe.FadeEvent() = event;
  }
  bool Running() { return host.fading.enabled; }
  // Ticks until the fade stops (or `limit` ticks); returns the tick that stopped it, 0 if none.
  int TicksUntilStopped(int limit) {
    for (int tick = 1; tick <= limit; ++tick) {
      Step("tickfade");
      if (!Running()) return tick;
    }
    return 0;
  }
};

// ---- The worked sequences
// ------------------------------------------------------------------------ Each channel tick by
// tick. A half-cycle lasts FadeStep + 1 ticks; the tick after the end colour carries one increment
// further, clamped, before the direction turns.

struct ChannelWalk {
  const char* name;
  COLORREF start, end;
  int16_t step;
  std::vector<int> red, green, blue;  // the channel after each tick
};

const ChannelWalk kWalks[] = {
    // Red 0 -> 100 by 10; green 0 -> 255 by 26 (25.5 rounds to the even 26); blue stays.
    {"Step10",
     RGB(0, 0, 77),
     RGB(100, 255, 77),
     10,
     {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0},
     {26,  52,  78,  104, 130, 156, 182, 208, 234, 255, 255,
      229, 203, 177, 151, 125, 99,  73,  47,  21,  0,   0},
     {77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77}},
    // Blue 10 -> 20 by 3 (3.33); red 255 -> 0 by -85 clamps at 0 and walks back from there;
    // green 200 -> 201 rounds to an increment of 0.
    {"Step3",
     RGB(255, 200, 10),
     RGB(0, 201, 20),
     3,
     {170, 85, 0, 0, 85, 170, 255, 255},
     {200, 200, 200, 200, 200, 200, 200, 200},
     {13, 16, 19, 22, 19, 16, 13, 10}},
};

void PrintTo(const ChannelWalk& w, std::ostream* os) {
  *os << w.name;
}

class FadeWalk : public ::testing::TestWithParam<ChannelWalk> {};

TEST_P(FadeWalk, EveryChannelTickByTick) {
  const ChannelWalk& w = GetParam();
  FadeRig rig(w.start, w.end, w.step, /*cycle=*/1);
  rig.button.StartFading();
  for (size_t i = 0; i < w.red.size(); ++i) {
    SCOPED_TRACE("tick " + std::to_string(i + 1));
    rig.Step("tickfade");
    const FadeStateRecord& s = rig.probe.FadeState();
    EXPECT_EQ(s.FadeRed, w.red[i]);
    EXPECT_EQ(s.FadeGreen, w.green[i]);
    EXPECT_EQ(s.FadeBlue, w.blue[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, FadeWalk, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

// FadeStep 10 and FadeCycle 1: the second reversal (tick 22) ends the fade, raises FadeCycleEnd
// once, clears FadeRequested and repaints the normal colour; every tick repaints.
TEST(Fading, CountedFadeStopsAtItsSecondReversal) {
  FadeRig rig(RGB(0, 0, 0), RGB(100, 0, 0), 10, 1);
  rig.button.StartFading();
  rig.ClearLogs();
  for (int tick = 1; tick <= 21; ++tick) rig.Step("tickfade");
  EXPECT_TRUE(rig.Running());
  EXPECT_EQ(rig.probe.FadeRequested(), kTrue);
  EXPECT_TRUE(rig.host.events.empty());
  EXPECT_EQ(rig.host.redraws, 21);

  rig.Step("tickfade");
  EXPECT_FALSE(rig.Running());
  EXPECT_EQ(rig.probe.FadeRequested(), kFalse);
  EXPECT_EQ(rig.host.events, (Events{"timerFading.off", "FadeCycleEnd"}));
  // StopFade's own repaint, then the tick's.
  EXPECT_EQ(rig.host.redraws, 23);
  EXPECT_EQ(rig.probe.FadeState().FadeHalfCycles, 2);
  EXPECT_EQ(rig.probe.FadeState().FadeStepCount, 0);
}

// ---- FadeCycle and the trigger at a reversal ---------------------------------------------------

struct CycleRow {
  const char* name;
  int32_t fadeEvent;
  int16_t fadeCycle;
  const char* setup;      // a rig script run before the fade is counted
  int stopsAtTick;        // 0: still running after 60 ticks
  Bool16 requestedAfter;  // FadeRequested when the row ends
};

// FadeStep 2: a half-cycle lasts three ticks, reversals fall on ticks 3, 6, 9, ...
const CycleRow kCycles[] = {
    {"WithoutEnd", 0, -1, "startfading", 0, kTrue},
    // StopFade runs at every reversal, but the request keeps the fade.
    {"ZeroNeverStopsAMethodFade", 0, 0, "startfading", 0, kTrue},
    {"OneCycle", 0, 1, "startfading", 6, kFalse},
    {"TwoCycles", 0, 2, "startfading", 12, kFalse},
    // Any negative value but -1 is reached at the first reversal.
    {"MinusFive", 0, -5, "startfading", 3, kFalse},
    {"LargestCount", 0, 32767, "startfading", 0, kTrue},
    // The focus still holds at every reversal, so the count does not end the fade; the count
    // still clears the request.
    {"FocusOutlastsTheCount", 1, 1, "focus", 0, kFalse},
    {"FocusWithZero", 1, 0, "focus", 0, kFalse},
    // Only the pointer is over the button: the first StopFade that finds the focus missing ends
    // the fade once the count is reached.
    {"FocusOrOverWithPointerOnly", 4, 2, "move 0 0 1 1; in; tickover", 12, kFalse},
    // With both held the fade runs on.
    {"FocusOrOverWithBoth", 4, 2, "focus; move 0 0 1 1; in; tickover", 0, kFalse},
    // A FadeCycle of 0 stops at the first reversal whenever the trigger no longer keeps it.
    {"ZeroWithPointerOnly", 4, 0, "move 0 0 1 1; in; tickover", 3, kFalse},
    // Outside 0..5 nothing starts a fade; StartFading does not either.
    {"OutOfRangeNeverStarts", 6, 1, "startfading; focus", -1, kTrue},
};

void PrintTo(const CycleRow& r, std::ostream* os) {
  *os << r.name;
}

class FadeCycleRule : public ::testing::TestWithParam<CycleRow> {};

TEST_P(FadeCycleRule, StopsWhereTheCountAndTriggerSay) {
  const CycleRow& row = GetParam();
  FadeRig rig(RGB(0, 0, 0), RGB(90, 90, 90), 2, row.fadeCycle, row.fadeEvent);
  rig.Run(row.setup);
  if (row.stopsAtTick < 0) {
    EXPECT_FALSE(rig.Running());
  } else {
    ASSERT_TRUE(rig.Running());
    rig.ClearLogs();
    EXPECT_EQ(rig.TicksUntilStopped(60), row.stopsAtTick);
    const Events expected = row.stopsAtTick ? Events{"timerFading.off", "FadeCycleEnd"} : Events{};
    EXPECT_EQ(rig.host.events, expected);
  }
  EXPECT_EQ(rig.probe.FadeRequested(), row.requestedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cycles, FadeCycleRule, ::testing::ValuesIn(kCycles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The trigger table --------------------------------------------------------------------------
// For each FadeEvent, whether StartFade starts and whether StopFade keeps a running fade, for
// the sixteen combinations of the flags. Column c has FadeRequested = c & 1, HasFocus = c & 2,
// IsPressed = c & 4, MouseIsOver = c & 8; 'y' starts (or keeps), '.' does not.

struct TriggerRow {
  int32_t fadeEvent;
  const char* starts;  // columns 0..15
  const char* keeps;
};

// clang-format off
//                                   column: 0123456789abcdef
const TriggerRow kTriggers[] = {
    {0 /* By Methods */,                  ".y.y.y.y.y.y.y.y", ".y.y.y.y.y.y.y.y"},
    {1 /* On Focus */,                    "..yy..yy..yy..yy", "..yy..yy..yy..yy"},
    {2 /* On Click */,                    "....yyyy....yyyy", "....yyyy....yyyy"},
    {3 /* On Mouse Over */,               "........yyyyyyyy", "........yyyyyyyy"},
    {4 /* On Focus or Mouse Over */,      "..yy..yyyyyyyyyy", "..........yy..yy"},
    {5 /* ... or click */,                "..yyyyyyyyyyyyyy", "..............yy"},
    {6,                                   "................", "yyyyyyyyyyyyyyyy"},
    {-1,                                  "................", "yyyyyyyyyyyyyyyy"},
    {0x7FFFFFFF,                          "................", "yyyyyyyyyyyyyyyy"},
};
// clang-format on

void SetFlags(Rig& rig, int column) {
  rig.probe.FadeRequested() = ToBool16(column & 1);
  rig.probe.HasFocus() = ToBool16(column & 2);
  rig.probe.IsPressed() = ToBool16(column & 4);
  rig.probe.MouseIsOver() = ToBool16(column & 8);
}

void PrintTo(const TriggerRow& r, std::ostream* os) {
  *os << "FadeEvent " << r.fadeEvent;
}

class FadeTrigger : public ::testing::TestWithParam<TriggerRow> {};

TEST_P(FadeTrigger, StartAndKeepFollowTheFlags) {
  const TriggerRow& row = GetParam();
  for (int column = 0; column < 16; ++column) {
    SCOPED_TRACE("column " + std::to_string(column));
    {
      FadeRig rig(RGB(0, 0, 0), RGB(50, 50, 50), 5, -1, row.fadeEvent);
      SetFlags(rig, column);
      rig.ClearLogs();
      rig.probe.StartFade();
      const bool starts = row.starts[column] == 'y';
      EXPECT_EQ(rig.Running(), starts);
      EXPECT_EQ(rig.host.events, starts ? Events{"timerFading.on"} : Events{});
      EXPECT_EQ(rig.host.redraws, 0);  // StartFade never repaints
    }
    {
      FadeRig rig(RGB(0, 0, 0), RGB(50, 50, 50), 5, -1, row.fadeEvent);
      SetFlags(rig, column);
      rig.host.fading.enabled = true;
      rig.ClearLogs();
      rig.probe.StopFade();
      const bool keeps = row.keeps[column] == 'y';
      EXPECT_EQ(rig.Running(), keeps);
      const Events stopped{"timerFading.off", "FadeCycleEnd"};
      EXPECT_EQ(rig.host.events, keeps ? Events{} : stopped);
      EXPECT_EQ(rig.host.redraws, keeps ? 0 : 1);
      // With no fade running, StopFade neither raises nor repaints.
      rig.host.fading.enabled = false;
      rig.ClearLogs();
      rig.probe.StopFade();
      EXPECT_TRUE(rig.host.events.empty());
      EXPECT_EQ(rig.host.redraws, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Triggers, FadeTrigger, ::testing::ValuesIn(kTriggers),
                         [](const auto& info) {
                           const int32_t v = info.param.fadeEvent;
                           return v < 0 ? "Minus" + std::to_string(-v)
                                        : "Event" + std::to_string(v);
                         });

// ---- FadeDelta ----------------------------------------------------------------------------------

struct DeltaRow {
  int32_t start, end;
  int16_t step;
  int32_t increment;
};

const DeltaRow kDeltas[] = {
    {0, 255, 10, 26},  // 25.5: halves go to the even neighbour
    {0, 25, 10, 2},    // 2.5
    {0, 35, 10, 4},    // 3.5
    {255, 0, 4, -64},  // -63.75
    {0, 5, 2, 2},      // 2.5
    {0, 15, 2, 8},     // 7.5
    {20, 15, 2, -2},   // -2.5
    {10, 20, 3, 3},    // 3.33
    {0, 1, 3, 0},      // 0.33
    {7, 7, 10, 0},    {0, 255, 1, 255}, {255, 0, 32767, 0},
};

TEST(Fading, FadeDeltaRoundsHalvesToEven) {
  for (const DeltaRow& row : kDeltas) {
    SCOPED_TRACE(std::to_string(row.start) + " -> " + std::to_string(row.end) + " by " +
                 std::to_string(row.step));
    Rig rig;
    rig.probe.FadeStep() = row.step;
    EXPECT_EQ(rig.probe.FadeDelta(row.start, row.end), row.increment);
    EXPECT_EQ(rig.probe.FadeStep(), row.step);
  }
}

// A FadeStep below 1 can only come from the store; the first start of a fade repairs it to 10 in
// place, without telling the host.
TEST(Fading, FadeStepBelowOneBecomesTenAtTheStart) {
  for (int16_t loaded : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
    SCOPED_TRACE(loaded);
    FadeRig rig(RGB(0, 0, 0), RGB(255, 100, 0), loaded, -1);
    rig.button.StartFading();
    EXPECT_EQ(rig.probe.FadeStep(), 10);
    EXPECT_EQ(rig.probe.FadeState().FadeIncRed, 26);
    EXPECT_EQ(rig.probe.FadeState().FadeIncGreen, 10);
    EXPECT_TRUE(rig.host.changes.empty());
  }
}

// ---- Start, stop and what they leave
// -------------------------------------------------------------

TEST(Fading, StartFadeFillsTheRecordAndWaitsForTheFirstTick) {
  FadeRig rig(RGB(10, 20, 30), RGB(110, 0, 30), 10, -1);
  FadeStateRecord& s = rig.probe.FadeState();
  s.FadeStepCount = 7;
  s.FadeHalfCycles = 9;
  rig.ClearLogs();
  rig.button.StartFading();
  EXPECT_EQ(rig.host.events, (Events{"timerFading.on"}));
  EXPECT_EQ(rig.host.redraws, 0);
  EXPECT_EQ((std::vector<int32_t>{s.FadeStartRed, s.FadeStartGreen, s.FadeStartBlue, s.FadeEndRed,
                                  s.FadeEndGreen, s.FadeEndBlue, s.FadeRed, s.FadeGreen, s.FadeBlue,
                                  s.FadeIncRed, s.FadeIncGreen, s.FadeIncBlue}),
            (std::vector<int32_t>{10, 20, 30, 110, 0, 30, 10, 20, 30, 10, -2, 0}));
  EXPECT_EQ(s.FadeStepCount, 0);
  EXPECT_EQ(s.FadeHalfCycles, 0);
}

// A running fade is never restarted: StartFading changes only the request, and new colours or a
// new FadeStep change the walk only where the record does not hold them.
TEST(Fading, RunningFadeIsNotRestarted) {
  FadeRig rig(RGB(0, 0, 0), RGB(100, 0, 0), 10, -1);
  rig.button.StartFading();
  rig.Run("tickfade; tickfade; tickfade");
  rig.probe.FadeRequested() = kFalse;
  rig.probe.RgbFadeStart() = RGB(200, 200, 200);
  rig.probe.RgbFadeEnd() = RGB(0, 0, 0);
  rig.ClearLogs();
  rig.button.StartFading();
  EXPECT_EQ(rig.probe.FadeRequested(), kTrue);
  EXPECT_TRUE(rig.host.events.empty());
  EXPECT_EQ(rig.probe.FadeState().FadeRed, 30);
  EXPECT_EQ(rig.probe.FadeState().FadeStepCount, 3);
  rig.Step("tickfade");
  EXPECT_EQ(rig.probe.FadeState().FadeRed, 40);
  EXPECT_EQ(rig.probe.FadeState().FadeGreen, 0);

  // A shorter FadeStep reverses sooner but keeps the increment of 10.
  rig.probe.FadeStep() = 5;
  EXPECT_EQ(rig.FadeColours(3), (std::vector<std::string>{"50,0,0", "60,0,0", "50,0,0"}));
  EXPECT_EQ(rig.probe.FadeState().FadeHalfCycles, 1);
}

// The state stays as the last fade left it; StopFading with no fade running raises nothing.
TEST(Fading, StopFadingLeavesTheRecord) {
  FadeRig rig(RGB(0, 0, 0), RGB(100, 0, 0), 10, -1);
  rig.button.StartFading();
  rig.Run("tickfade; tickfade");
  rig.ClearLogs();
  rig.button.StopFading();
  EXPECT_EQ(rig.host.events, (Events{"timerFading.off", "FadeCycleEnd"}));
  EXPECT_EQ(rig.host.redraws, 1);
  EXPECT_EQ(rig.probe.FadeState().FadeRed, 20);
  EXPECT_EQ(rig.probe.FadeState().FadeStepCount, 2);

  rig.ClearLogs();
  rig.button.StopFading();
  EXPECT_TRUE(rig.host.events.empty());
  EXPECT_EQ(rig.host.redraws, 0);
}

// StopFading cannot end a fade whose trigger is something else that still holds, nor one whose
// FadeEvent has been set outside 0..5 while it runs.
TEST(Fading, StopFadingKeepsAFadeItDidNotStart) {
  FadeRig rig(RGB(0, 0, 0), RGB(100, 0, 0), 10, -1, fade_events::kOnMouseOver);
  rig.Run("move 0 0 1 1; in; tickover");
  ASSERT_TRUE(rig.Running());
  rig.button.StopFading();
  EXPECT_TRUE(rig.Running());

  rig.probe.FadeEvent() = 9;
  rig.Run("out; tickover");
  rig.button.StopFading();
  EXPECT_TRUE(rig.Running());
  rig.probe.FadeEvent() = fade_events::kOnMouseOver;
  rig.ClearLogs();
  rig.button.StopFading();
  EXPECT_FALSE(rig.Running());
  EXPECT_EQ(rig.host.events, (Events{"timerFading.off", "FadeCycleEnd"}));
}

// On Click Fade: a press alone starts nothing; entering while held down, or StartFading while
// held down, does.
TEST(Fading, OnClickFadeNeedsAnotherStarter) {
  for (const char* starter : {"in; tickover", "startfading"}) {
    SCOPED_TRACE(starter);
    FadeRig rig(RGB(0, 0, 0), RGB(100, 0, 0), 10, -1, fade_events::kOnClick);
    rig.Run("move 0 0 1 1; down 1 0 1 1");
    EXPECT_FALSE(rig.Running());
    rig.Run(starter);
    EXPECT_TRUE(rig.Running());
    // The release does not stop it either: no StopFade follows a release.
    rig.Run("up 1 0 1 1");
    EXPECT_TRUE(rig.Running());
  }
}

// ---- Counters and clamps at their limits
// ----------------------------------------------------------

TEST(Fading, CountersStopAt32767) {
  FadeRig rig(RGB(0, 0, 0), RGB(100, 0, 0), 32767, -1);
  rig.button.StartFading();
  FadeStateRecord& s = rig.probe.FadeState();
  s.FadeStepCount = 32766;
  rig.Run("tickfade; tickfade; tickfade");
  EXPECT_EQ(s.FadeStepCount, 32767);  // never greater than FadeStep: no reversal, no wrap
  EXPECT_EQ(s.FadeHalfCycles, 0);

  // A reversal with the half-cycle count at its top keeps it there.
  rig.probe.FadeStep() = 1;
  s.FadeStepCount = 1;
  s.FadeHalfCycles = 32767;
  rig.Step("tickfade");
  EXPECT_EQ(s.FadeHalfCycles, 32767);
  EXPECT_EQ(s.FadeStepCount, 0);
  EXPECT_TRUE(rig.Running());
}

// Channels outside 0..255 (a record edited from outside the walk) are brought back into range by
// the next tick, and an addition beyond 32 bits is skipped.
TEST(Fading, TickClampsEveryChannel) {
  FadeRig rig(RGB(0, 0, 0), RGB(0, 0, 0), 10, -1);
  rig.button.StartFading();
  FadeStateRecord& s = rig.probe.FadeState();
  s.FadeRed = 1000;
  s.FadeGreen = -1000;
  s.FadeBlue = INT32_MAX;
  s.FadeIncBlue = 5;
  rig.Step("tickfade");
  EXPECT_EQ(s.FadeRed, 255);
  EXPECT_EQ(s.FadeGreen, 0);
  EXPECT_EQ(s.FadeBlue, 255);
}

// ---- Failures are skipped step by step ---------------------------------------------------------

TEST(Fading, FailingTimerSwitchStillEndsWithTheEventAndRepaint) {
  FadeRig rig(RGB(0, 0, 0), RGB(100, 0, 0), 10, -1);
  rig.button.StartFading();
  rig.host.failing.insert("timerFading.SetEnabled");
  rig.ClearLogs();
  EXPECT_NO_THROW(rig.button.StopFading());
  EXPECT_EQ(rig.host.events, (Events{"FadeCycleEnd"}));
  EXPECT_EQ(rig.host.redraws, 1);
  EXPECT_TRUE(rig.Running());
}

TEST(Fading, UnreadableTimerIsASkippedCheck) {
  FadeRig rig(RGB(0, 0, 0), RGB(100, 0, 0), 10, -1);
  rig.host.failing.insert("timerFading.Enabled");
  EXPECT_NO_THROW(rig.button.StartFading());
  EXPECT_TRUE(rig.Running());
  rig.ClearLogs();
  EXPECT_NO_THROW(rig.button.StopFading());
  EXPECT_EQ(rig.host.events, (Events{"timerFading.off", "FadeCycleEnd"}));
}

}  // namespace
}  // namespace larkspur
