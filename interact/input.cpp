// Input: the mouse, keyboard, access-key and focus notifications, the click action and the
// timer dispatch.
//
// The handlers only change IsPressed, HasFocus, ToggleValue and LastMouseButton, raise events
// and call Redraw. Events come first and their handlers may change the by-reference arguments;
// the button acts on the values they leave. Except for the click notification, a failing host
// call ends the handler and reaches the container.
//
// What sets and clears the pressed flag:
//
//   notification   condition                                IsPressed
//   press          Button is 1 after MouseDown              true
//   double-click   LastMouseButton is 1                     true
//   key-down       KeyCode 32 after KeyDown                 true
//   release        any                                      false
//   key-up         KeyCode 32 or 13 after KeyUp             false
#include "common/chars.h"
#include "control/button_record.h"
#include "larkspur/enums.h"

namespace larkspur {

namespace {

constexpr int16_t kPrimaryButton = 1;
constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyEscape = 27;
constexpr int16_t kKeySpace = 32;
constexpr int16_t kKeyLeft = 37;
constexpr int16_t kKeyUp = 38;
constexpr int16_t kKeyRight = 39;
constexpr int16_t kKeyDown = 40;

// Focus changes start and stop only the fades that the focus triggers.
bool FocusTriggersFade(int32_t fadeEvent) {
  return fadeEvent == fade_events::kOnFocus || fadeEvent == fade_events::kOnFocusOrMouseOver ||
         fadeEvent == fade_events::kOnFocusOrMouseOverOrClick;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ClickAction: raise Click, flip ToggleValue in toggle mode, Redraw
// ---------------------------------------------------------------------------------------------
// Click comes before the flip, so a Click handler reads the value from before the click. The
// flip writes the field directly: no change report, unlike the ToggleValue setter.
void Button::Record::ClickAction() {
  host_->Events().Click();
  if (IsTrue(ToggleMode)) ToggleValue = Bool16(~ToggleValue);
  Redraw();
}

// ---------------------------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------------------------
void Button::OnMouseDown(int16_t& button, int16_t& shift, float& x, float& y) {
  Record& d = *d_;
  d.host_->Events().MouseDown(button, shift, x, y);
  d.LastMouseButton = button;  // as the MouseDown handler left it
  if (button == kPrimaryButton) {
    d.IsPressed = kTrue;
    d.Redraw();
  }
}

// A move never repaints: the hover look comes from the tick that finds the pointer over us.
void Button::OnMouseMove(int16_t& button, int16_t& shift, float& x, float& y) {
  Record& d = *d_;
  d.host_->timerOver().SetEnabled(true);
  d.host_->Events().MouseMove(button, shift, x, y);
}

// The released look is on screen before the MouseUp handler runs.
void Button::OnMouseUp(int16_t& button, int16_t& shift, float& x, float& y) {
  Record& d = *d_;
  d.IsPressed = kFalse;
  d.Redraw();
  d.host_->Events().MouseUp(button, shift, x, y);
}

// The one notification that carries on after a failing step, so it runs the steps of the click
// action itself.
void Button::OnClick() {
  Record& d = *d_;
  if (d.LastMouseButton != kPrimaryButton) return;
  SkipOnFailure([&] { d.host_->Events().Click(); });
  if (IsTrue(d.ToggleMode)) d.ToggleValue = Bool16(~d.ToggleValue);
  d.Redraw();
}

// The second press of a double click arrives only as this notification; no Click for it.
void Button::OnDblClick() {
  Record& d = *d_;
  if (d.LastMouseButton != kPrimaryButton) return;
  d.host_->Events().DblClick();
  d.IsPressed = kTrue;
  if (IsTrue(d.ToggleMode)) d.ToggleValue = Bool16(~d.ToggleValue);
  d.Redraw();
}

// ---------------------------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------------------------
//   KeyCode after KeyDown   action
//   32 Space                Click, flip in toggle mode, IsPressed true, Redraw
//   13 Enter                the click action (IsPressed unchanged)
//   39 Right, 40 Down       send "{Tab}"
//   37 Left, 38 Up          send "+{Tab}"
void Button::OnKeyDown(int16_t& keyCode, int16_t& shift) {
  Record& d = *d_;
  d.host_->Events().KeyDown(keyCode, shift);
  switch (keyCode) {
    case kKeySpace:
      d.host_->Events().Click();
      if (IsTrue(d.ToggleMode)) d.ToggleValue = Bool16(~d.ToggleValue);
      d.IsPressed = kTrue;
      d.Redraw();
      break;
    case kKeyEnter:
      d.ClickAction();
      break;
    case kKeyRight:
    case kKeyDown:
      d.host_->SendKeys(u"{Tab}");
      break;
    case kKeyLeft:
    case kKeyUp:
      d.host_->SendKeys(u"+{Tab}");
      break;
    default:
      break;
  }
}

void Button::OnKeyPress(int16_t& keyAscii) {
  d_->host_->Events().KeyPress(keyAscii);
}

void Button::OnKeyUp(int16_t& keyCode, int16_t& shift) {
  Record& d = *d_;
  d.host_->Events().KeyUp(keyCode, shift);
  if (keyCode == kKeySpace || keyCode == kKeyEnter) {
    d.IsPressed = kFalse;
    d.Redraw();
  }
}

// ---------------------------------------------------------------------------------------------
// Access key
// ---------------------------------------------------------------------------------------------
// Enter runs the key-down handling (so KeyDown is raised and may cancel the click), Escape and
// the access character the click action; any other code is answered with 0. Every access key
// starts hover polling, since the host sends no move for it.
void Button::OnAccessKeyPress(int16_t& keyAscii) {
  Record& d = *d_;
  if (keyAscii == kKeyEnter) {
    int16_t keyCode = kKeyEnter;
    int16_t shift = 0;
    OnKeyDown(keyCode, shift);
  } else if (keyAscii == kKeyEscape) {
    d.ClickAction();
  } else {
    // Without an access-key text nothing matches.
    const String keys = d.host_->AccessKeys();
    const bool matches = !keys.empty() && (keyAscii == int16_t(chars::LowerLatin1(keys.front())) ||
                                           keyAscii == int16_t(keys.front()));
    if (matches) {
      d.ClickAction();
    } else {
      keyAscii = 0;
    }
  }
  d.host_->timerOver().SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------------------------
void Button::OnGotFocus() {
  Record& d = *d_;
  d.HasFocus = kTrue;
  if (FocusTriggersFade(d.FadeEvent)) d.StartFade();
  d.Redraw();
}

// The pressed flag stays as it is: a Space held while the focus leaves still shows pressed.
void Button::OnLostFocus() {
  Record& d = *d_;
  d.HasFocus = kFalse;
  if (FocusTriggersFade(d.FadeEvent)) d.StopFade();
  d.Redraw();
}

// ---------------------------------------------------------------------------------------------
// OnTimer: the ticks of timerOver and timerFading
// ---------------------------------------------------------------------------------------------
void Button::OnTimer(TimerId timer) {
  Record& d = *d_;
  switch (timer) {
    case TimerId::Over:
      d.HoverTick();
      break;
    case TimerId::Fading:
      d.FadeTick();
      d.Redraw();
      break;
  }
}

}  // namespace larkspur
