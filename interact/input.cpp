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
#include "larkspur/button.h"
#include "larkspur/enums.h"
#include "platform/chars.h"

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
void Button::ClickAction() {
  host_->Events().Click();
  if (IsTrue(ToggleMode)) ToggleValue = Bool16(~ToggleValue);
  Redraw();
}

// ---------------------------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------------------------
void Button::OnMouseDown(int16_t& button, int16_t& shift, float& x, float& y) {
  host_->Events().MouseDown(button, shift, x, y);
  LastMouseButton = button;  // as the MouseDown handler left it
  if (button == kPrimaryButton) {
    IsPressed = kTrue;
    Redraw();
  }
}

// A move never repaints: the hover look comes from the tick that finds the pointer over us.
void Button::OnMouseMove(int16_t& button, int16_t& shift, float& x, float& y) {
  host_->timerOver().SetEnabled(true);
  host_->Events().MouseMove(button, shift, x, y);
}

// The released look is on screen before the MouseUp handler runs.
void Button::OnMouseUp(int16_t& button, int16_t& shift, float& x, float& y) {
  IsPressed = kFalse;
  Redraw();
  host_->Events().MouseUp(button, shift, x, y);
}

// The one notification that carries on after a failing step, so it runs the steps of the click
// action itself.
void Button::OnClick() {
  if (LastMouseButton != kPrimaryButton) return;
  SkipOnFailure([&] { host_->Events().Click(); });
  if (IsTrue(ToggleMode)) ToggleValue = Bool16(~ToggleValue);
  Redraw();
}

// The second press of a double click arrives only as this notification; no Click for it.
void Button::OnDblClick() {
  if (LastMouseButton != kPrimaryButton) return;
  host_->Events().DblClick();
  IsPressed = kTrue;
  if (IsTrue(ToggleMode)) ToggleValue = Bool16(~ToggleValue);
  Redraw();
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
  host_->Events().KeyDown(keyCode, shift);
  switch (keyCode) {
    case kKeySpace:
      host_->Events().Click();
      if (IsTrue(ToggleMode)) ToggleValue = Bool16(~ToggleValue);
      IsPressed = kTrue;
      Redraw();
      break;
    case kKeyEnter:
      ClickAction();
      break;
    case kKeyRight:
    case kKeyDown:
      host_->SendKeys(u"{Tab}");
      break;
    case kKeyLeft:
    case kKeyUp:
      host_->SendKeys(u"+{Tab}");
      break;
    default:
      break;
  }
}

void Button::OnKeyPress(int16_t& keyAscii) {
  host_->Events().KeyPress(keyAscii);
}

void Button::OnKeyUp(int16_t& keyCode, int16_t& shift) {
  host_->Events().KeyUp(keyCode, shift);
  if (keyCode == kKeySpace || keyCode == kKeyEnter) {
    IsPressed = kFalse;
    Redraw();
  }
}

// ---------------------------------------------------------------------------------------------
// Access key
// ---------------------------------------------------------------------------------------------
// Enter runs the key-down handling (so KeyDown is raised and may cancel the click), Escape and
// the access character the click action; any other code is answered with 0. Every access key
// starts hover polling, since the host sends no move for it.
void Button::OnAccessKeyPress(int16_t& keyAscii) {
  if (keyAscii == kKeyEnter) {
    int16_t keyCode = kKeyEnter;
    int16_t shift = 0;
    OnKeyDown(keyCode, shift);
  } else if (keyAscii == kKeyEscape) {
    ClickAction();
  } else {
    // Without an access-key text nothing matches.
    const String keys = host_->AccessKeys();
    const bool matches = !keys.empty() && (keyAscii == int16_t(chars::LowerLatin1(keys.front())) ||
                                           keyAscii == int16_t(keys.front()));
    if (matches) {
      ClickAction();
    } else {
      keyAscii = 0;
    }
  }
  host_->timerOver().SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------------------------
void Button::OnGotFocus() {
  HasFocus = kTrue;
  if (FocusTriggersFade(FadeEvent)) StartFade();
  Redraw();
}

// The pressed flag stays as it is: a Space held while the focus leaves still shows pressed.
void Button::OnLostFocus() {
  HasFocus = kFalse;
  if (FocusTriggersFade(FadeEvent)) StopFade();
  Redraw();
}

// ---------------------------------------------------------------------------------------------
// OnTimer: the ticks of timerOver and timerFading
// ---------------------------------------------------------------------------------------------
void Button::OnTimer(TimerId timer) {
  switch (timer) {
    case TimerId::Over:
      HoverTick();
      break;
    case TimerId::Fading:
      FadeTick();
      Redraw();
      break;
  }
}

}  // namespace larkspur
