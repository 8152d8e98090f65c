// Caption fading: StartFade, StopFade, FadeDelta, FadeTick and the methods StartFading and
// StopFading.
//
// While timerFading runs, the caption colour (FadeRed, FadeGreen, FadeBlue) walks from the start
// colour towards the end colour one increment per tick and back again. A fade is running exactly
// while timerFading is enabled; nothing else records it. Every step here carries on after a
// failure of an earlier one and nothing is reported.
#include "control/button_record.h"
#include "larkspur/enums.h"

namespace larkspur {

namespace {

// Which trigger a FadeEvent value stands for, as the flags of the moment say:
//
//   FadeEvent                          StartFade starts when      StopFade keeps the fade when
//   0 By Methods Fade                  FadeRequested              FadeRequested
//   1 On Focus Fade                    HasFocus                   HasFocus
//   2 On Click Fade                    IsPressed                  IsPressed
//   3 On Mouse Over Fade               MouseIsOver                MouseIsOver
//   4 On Focus or Mouse Over Fade      HasFocus or MouseIsOver    HasFocus and MouseIsOver
//   5 ... or click Fade                any of the three           all three
//   anything else                      never                      always (StopFade does nothing)
//
// The combined triggers start on any one condition but are ended by any StopFade that finds one
// of them false, which is how the pointer leaving stops a fade the focus still holds.
struct FadeFlags {
  bool requested, focus, pressed, over;
};

bool FadeStartHolds(int32_t fadeEvent, const FadeFlags& f) {
  // clang-format off
  switch (fadeEvent) {
    case fade_events::kByMethods: return f.requested;
    case fade_events::kOnFocus: return f.focus;
    case fade_events::kOnClick: return f.pressed;
    case fade_events::kOnMouseOver: return f.over;
    case fade_events::kOnFocusOrMouseOver: return f.focus || f.over;
    case fade_events::kOnFocusOrMouseOverOrClick: return f.focus || f.over || f.pressed;
    default: return false;
  }
  // clang-format on
}

bool FadeKeepHolds(int32_t fadeEvent, const FadeFlags& f) {
  // clang-format off
  switch (fadeEvent) {
    case fade_events::kByMethods: return f.requested;
    case fade_events::kOnFocus: return f.focus;
    case fade_events::kOnClick: return f.pressed;
    case fade_events::kOnMouseOver: return f.over;
    case fade_events::kOnFocusOrMouseOver: return f.focus && f.over;
    case fade_events::kOnFocusOrMouseOverOrClick: return f.focus && f.over && f.pressed;
    default: return true;
  }
  // clang-format on
}

int32_t ClampChannel(int32_t channel) {
  return channel < 0 ? 0 : channel > 255 ? 255 : channel;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// StartFade: start a fade unless one runs or the trigger does not hold
// ---------------------------------------------------------------------------------------------
void Button::Record::StartFade() {
  const FadeFlags flags{IsTrue(FadeRequested), IsTrue(HasFocus), IsTrue(IsPressed),
                        IsTrue(MouseIsOver)};
  // A running fade is never restarted. A timer that cannot be asked is a skipped check.
  bool running = false;
  SkipOnFailure([&] { running = host_->timerFading().Enabled(); });
  if (running) return;
  if (!FadeStartHolds(FadeEvent, flags)) return;

  FadeStateRecord& s = FadeState;
  SplitColor(float(RgbFadeStart), s.FadeStartRed, s.FadeStartGreen, s.FadeStartBlue);
  SplitColor(float(RgbFadeEnd), s.FadeEndRed, s.FadeEndGreen, s.FadeEndBlue);
  s.FadeIncRed = FadeDelta(s.FadeStartRed, s.FadeEndRed);
  s.FadeIncGreen = FadeDelta(s.FadeStartGreen, s.FadeEndGreen);
  s.FadeIncBlue = FadeDelta(s.FadeStartBlue, s.FadeEndBlue);
  s.FadeHalfCycles = 0;
  s.FadeStepCount = 0;
  s.FadeRed = s.FadeStartRed;
  s.FadeGreen = s.FadeStartGreen;
  s.FadeBlue = s.FadeStartBlue;
  // No repaint here: the callers repaint, or the first tick does.
  SkipOnFailure([&] { host_->timerFading().SetEnabled(true); });
}

// ---------------------------------------------------------------------------------------------
// StopFade: end the running fade unless its trigger still holds
// ---------------------------------------------------------------------------------------------
void Button::Record::StopFade() {
  const FadeFlags flags{IsTrue(FadeRequested), IsTrue(HasFocus), IsTrue(IsPressed),
                        IsTrue(MouseIsOver)};
  if (FadeKeepHolds(FadeEvent, flags)) return;
  bool running = true;  // a timer that cannot be asked is a skipped check
  SkipOnFailure([&] { running = host_->timerFading().Enabled(); });
  if (!running) return;

  SkipOnFailure([&] { host_->timerFading().SetEnabled(false); });
  SkipOnFailure([&] { host_->Events().FadeCycleEnd(); });
  Redraw();  // the caption goes back to its normal colour
}

// ---------------------------------------------------------------------------------------------
// FadeDelta: the per-tick change of one channel
// ---------------------------------------------------------------------------------------------
int32_t Button::Record::FadeDelta(int32_t startChannel, int32_t endChannel) {
  // Only a value loaded from the store can be below 1 (the setter keeps it at 1 or more); it is
  // repaired in place, without a change report.
  if (FadeStep < 1) FadeStep = 10;
  int32_t increment = 0;
  AssignIf(increment, Round32((double(endChannel) - double(startChannel)) / double(FadeStep)));
  return increment;
}

// ---------------------------------------------------------------------------------------------
// FadeTick: one step of the walk, with the reversal and the cycle count
// ---------------------------------------------------------------------------------------------
// A half-cycle lasts FadeStep + 1 ticks: the tick after the end colour carries the colour one
// increment further (clamped) before the direction turns.
void Button::Record::FadeTick() {
  FadeStateRecord& s = FadeState;
  AssignIf(s.FadeRed, Add32(s.FadeRed, s.FadeIncRed));
  AssignIf(s.FadeGreen, Add32(s.FadeGreen, s.FadeIncGreen));
  AssignIf(s.FadeBlue, Add32(s.FadeBlue, s.FadeIncBlue));
  s.FadeRed = ClampChannel(s.FadeRed);
  s.FadeGreen = ClampChannel(s.FadeGreen);
  s.FadeBlue = ClampChannel(s.FadeBlue);

  // The counters stop at 32767 rather than wrap.
  AssignIf(s.FadeStepCount, Add16(s.FadeStepCount, 1));
  if (s.FadeStepCount <= FadeStep) return;

  // Negating an increment of INT32_MIN would overflow; such a step is skipped like any other.
  if (s.FadeIncRed != INT32_MIN) s.FadeIncRed = -s.FadeIncRed;
  if (s.FadeIncGreen != INT32_MIN) s.FadeIncGreen = -s.FadeIncGreen;
  if (s.FadeIncBlue != INT32_MIN) s.FadeIncBlue = -s.FadeIncBlue;
  AssignIf(s.FadeHalfCycles, Add16(s.FadeHalfCycles, 1));
  s.FadeStepCount = 0;

  switch (FadeCycle) {
    case -1:  // without end
      break;
    case 0:  // StopFade decides by the trigger alone; a method-started fade runs on
      StopFade();
      break;
    default:
      if (double(s.FadeHalfCycles) / 2.0 >= double(FadeCycle)) {
        FadeRequested = kFalse;
        StopFade();
      }
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// StartFading, StopFading: the methods
// ---------------------------------------------------------------------------------------------
Variant Button::StartFading() {
  Record& d = *d_;
  d.FadeRequested = kTrue;
  d.StartFade();  // no repaint: the first tick shows the first change
  return Empty{};
}

Variant Button::StopFading() {
  Record& d = *d_;
  d.FadeRequested = kFalse;
  d.StopFade();
  return Empty{};
}

}  // namespace larkspur
