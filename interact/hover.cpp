// Hover tracking: HoverTick, the tick of timerOver.
//
// The host reports moves over the button but never that the pointer has left, so while the
// pointer may be over the button timerOver polls the window under it. The states:
//
//   state      timerOver  MouseIsOver   tick, pointer over          tick, pointer elsewhere
//   Idle       off        false         -                           -
//   Polling    on         false         -> Hovering: StartFade,     -> Idle: StopFade, timer off,
//                                          Redraw, MouseOver           Redraw, MouseOut
//   Hovering   on         true          MouseOver                   -> Idle (as above)
//
// A move or access-key notification enables the timer (Idle -> Polling). Every step carries on
// after a failure of an earlier one and nothing is reported.
#include "control/button_record.h"

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// HoverTick: compare the window under the pointer with the button's own window
// ---------------------------------------------------------------------------------------------
void Button::Record::HoverTick() {
  const bool wasOver = IsTrue(MouseIsOver);

  // A query that fails is skipped and leaves its value as it was: a missing position asks for the
  // window at the origin, and a missing window (or own handle) counts as the pointer being
  // elsewhere, which ends polling until the next move instead of hovering on a guess.
  POINT cursor;
  gdi::HWND under;
  gdi::HWND own;
  SkipOnFailure([&] { cursor = host_->GetCursorPos(); });
  SkipOnFailure([&] { under = host_->WindowFromPoint(cursor); });
  SkipOnFailure([&] { own = host_->hWnd(); });

  if (under && under == own) {
    MouseIsOver = kTrue;
    if (!wasOver) {  // just entered
      StartFade();
      Redraw();
    }
    SkipOnFailure([&] { host_->Events().MouseOver(); });
  } else {
    MouseIsOver = kFalse;
    StopFade();
    SkipOnFailure([&] { host_->timerOver().SetEnabled(false); });
    Redraw();
    SkipOnFailure([&] { host_->Events().MouseOut(); });
  }
}

}  // namespace larkspur
