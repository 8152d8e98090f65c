/// @file
/// What a control reaches of its host container, and what a container calls on a control.
///
/// A container gives each control a Host: the control surface and its host-held properties, the
/// ambient properties of the form, property-change reports, the events the control raises to the
/// host's program, two timers, and the window system's pointer and keystroke services. Any call
/// on a Host may fail; the failure arrives as a HostError, which the control either lets through
/// to the container or swallows, depending on the procedure.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <larkspur/export.h>
#include <larkspur/gdi.h>
#include <larkspur/ole.h>
#include <larkspur/types.h>

namespace larkspur {

/// A host call that failed. `code` is the platform-style result code.
class LARKSPUR_API HostError : public std::runtime_error {
 public:
  /// A failure with the message `what` and the result code `result`.
  explicit HostError(const std::string& what, HRESULT result = E_FAIL)
      : std::runtime_error(what), code(result) {}
  HRESULT code;  ///< the result code, negative
};

// ---------------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------------
/// The control's two timers.
enum class TimerId : uint8_t {
  Fading,  ///< timerFading: steps a caption fade
  Over,    ///< timerOver: polls the pointer while it hovers
};

/// A host timer: an enabled flag and an interval. While enabled, the container delivers
/// Control::OnTimer about every Interval() milliseconds, on its one thread, between notifications.
class LARKSPUR_API Timer {
 public:
  virtual ~Timer() = default;
  /// Whether the timer runs; switching it on starts a new interval.
  ///@{
  virtual bool Enabled() = 0;
  virtual void SetEnabled(bool enabled) = 0;
  ///@}
  /// The interval between ticks, in milliseconds.
  ///@{
  virtual int32_t Interval() = 0;
  virtual void SetInterval(int32_t milliseconds) = 0;
  ///@}
};

// ---------------------------------------------------------------------------------------------
// The property store
// ---------------------------------------------------------------------------------------------
/// A set of named, typed values. ReadProperty returns the stored value or `defaultValue` when the
/// key is absent; WriteProperty may leave out a value equal to its default.
class LARKSPUR_API PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  /// The value stored under `key`, converted to the type of `defaultValue`; `defaultValue` when
  /// there is none. A value that cannot be converted throws HostError.
  virtual Variant ReadProperty(std::string_view key, const Variant& defaultValue) = 0;
  /// Stores `value` under `key`.
  virtual void WriteProperty(std::string_view key, const Variant& value,
                             const Variant& defaultValue) = 0;
};

// ---------------------------------------------------------------------------------------------
// Events raised to the host's program
// ---------------------------------------------------------------------------------------------
/// Every argument is passed by reference: a handler may change it, and the control acts on the
/// changed value. The defaults do nothing.
class LARKSPUR_API EventSink {
 public:
  virtual ~EventSink() = default;
  /// The button was clicked: the primary mouse button went down and up over it, Space or Enter
  /// was pressed while it had the focus, its access key was pressed, or Enter or Escape reached
  /// it as the default or cancel button.
  virtual void Click() {}
  /// The user pressed and released a mouse button twice over the button in quick succession.
  virtual void DblClick() {}
  /// The user pressed a key while the button had the focus.
  virtual void KeyDown(int16_t& /*KeyCode*/, int16_t& /*Shift*/) {}
// X11's <X11/Xlib.h> defines KeyPress as a number; the event keeps its documented name and the
// caller's macro is restored after it.
#pragma push_macro("KeyPress")
#undef KeyPress
  /// The user typed a character while the button had the focus.
  virtual void KeyPress(int16_t& /*KeyAscii*/) {}
#pragma pop_macro("KeyPress")
  /// The user released a key while the button had the focus.
  virtual void KeyUp(int16_t& /*KeyCode*/, int16_t& /*Shift*/) {}
  /// A mouse button went down over the button. `X` and `Y` are in the control's pixels.
  virtual void MouseDown(int16_t& /*Button*/, int16_t& /*Shift*/, float& /*X*/, float& /*Y*/) {}
  /// The pointer moved over the button, or anywhere while the button holds the capture.
  virtual void MouseMove(int16_t& /*Button*/, int16_t& /*Shift*/, float& /*X*/, float& /*Y*/) {}
  /// A mouse button went up after going down over the button.
  virtual void MouseUp(int16_t& /*Button*/, int16_t& /*Shift*/, float& /*X*/, float& /*Y*/) {}
  /// A caption fade finished its FadeCycle cycles.
  virtual void FadeCycleEnd() {}
  /// The pointer is over the button; raised on every hover poll while it stays.
  virtual void MouseOver() {}
  /// The pointer left the button.
  virtual void MouseOut() {}
};

// ---------------------------------------------------------------------------------------------
// The host of one control
// ---------------------------------------------------------------------------------------------
/// Scale units of Host::ScaleX and Host::ScaleY.
///@{
inline constexpr int16_t vbTwips = 1;
inline constexpr int16_t vbPixels = 3;
inline constexpr int16_t vbHimetric = 8;
///@}

/// What a container gives one control: its surface and window, the host-held properties,
/// ambient properties, the timers, the window system's services and the program's events. A call
/// may fail by throwing HostError.
class LARKSPUR_API Host {
 public:
  virtual ~Host() = default;

  /// The size of the control surface, in pixels (its scale unit).
  ///@{
  virtual float ScaleWidth() = 0;
  virtual float ScaleHeight() = 0;
  ///@}
  /// Converts a length between scale units (vbHimetric, vbPixels) at the screen's resolution.
  ///@{
  virtual float ScaleX(float width, int16_t fromScale, int16_t toScale) = 0;
  virtual float ScaleY(float height, int16_t fromScale, int16_t toScale) = 0;
  ///@}
  /// The device context the control draws into: a 32-bit surface of the control's size.
  virtual gdi::HDC hDC() = 0;
  /// The control's window.
  virtual gdi::HWND hWnd() = 0;
  /// The control has copied new pixels onto hDC() inside `area` (surface pixels), so a container
  /// with a real window repaints it now rather than guessing. Never fails.
  virtual void SurfaceUpdated(const RECT& /*area*/) {}

  /// Host-held properties of the control surface: Enabled, MousePointer, MouseIcon, RightToLeft,
  /// AccessKeys (the characters that reach the control as access keys), AutoRedraw, BackStyle,
  /// MaskColor and MaskPicture (while BackStyle is 0 the control shows only where MaskPicture
  /// differs from MaskColor).
  ///@{
  virtual Bool16 Enabled() = 0;
  virtual void SetEnabled(Bool16 value) = 0;
  virtual int16_t MousePointer() = 0;
  virtual void SetMousePointer(int16_t value) = 0;
  virtual PictureRef MouseIcon() = 0;
  virtual void SetMouseIcon(PictureRef value) = 0;
  virtual Bool16 RightToLeft() = 0;
  virtual void SetRightToLeft(Bool16 value) = 0;
  virtual String AccessKeys() = 0;
  virtual void SetAccessKeys(StringView value) = 0;
  virtual Bool16 AutoRedraw() = 0;
  virtual void SetAutoRedraw(Bool16 value) = 0;
  virtual int16_t BackStyle() = 0;  // 0 transparent (shaped by MaskPicture), 1 opaque
  virtual void SetBackStyle(int16_t value) = 0;
  virtual OLE_COLOR MaskColor() = 0;
  virtual void SetMaskColor(OLE_COLOR value) = 0;
  virtual PictureRef MaskPicture() = 0;
  virtual void SetMaskPicture(PictureRef value) = 0;
  ///@}
  /// While AutoRedraw is true: a picture of what has been copied onto hDC().
  virtual PictureRef Image() = 0;

  /// The name the container gives the control (ambient DisplayName).
  virtual String AmbientDisplayName() = 0;
  /// The container's font (ambient Font), which a new button takes.
  virtual FontRef AmbientFont() = 0;
  /// Whether the control is the container's default button (ambient DisplayAsDefault).
  virtual Bool16 AmbientDisplayAsDefault() = 0;

  /// Tells the container that a persisted property changed (by its key).
  virtual void PropertyChanged(std::string_view key) = 0;

  /// The host's program, which receives the control's events.
  virtual EventSink& Events() = 0;

  /// The control's two timers (interval 50 ms and 10 ms, disabled at creation).
  ///@{
  virtual Timer& timerFading() = 0;
  virtual Timer& timerOver() = 0;
  ///@}

  /// The pointer position, in screen coordinates.
  virtual POINT GetCursorPos() = 0;
  /// The top-most visible and enabled window at a screen position.
  virtual gdi::HWND WindowFromPoint(POINT screenPoint) = 0;
  /// Queues keystrokes ("{Tab}" or "+{Tab}") for the focused window and returns at once.
  virtual void SendKeys(StringView keys) = 0;
};

// ---------------------------------------------------------------------------------------------
// What a container calls on a control
// ---------------------------------------------------------------------------------------------
/// Notifications arrive one at a time on the container's thread. Input arguments come by
/// reference, as the control hands them on to its events.
class LARKSPUR_API Control {
 public:
  virtual ~Control() = default;

  /// A new instance: set every property to its default.
  virtual void InitProperties() = 0;
  /// A saved instance: read every property from `store`.
  virtual void ReadProperties(PropertyBag& store) = 0;
  /// Save every property into `store`.
  virtual void WriteProperties(PropertyBag& store) = 0;

  /// The surface needs painting.
  virtual void OnPaint() = 0;
  /// The surface changed size.
  virtual void OnResize() = 0;
  /// The control became visible.
  virtual void OnShow() = 0;
  /// The control was hidden.
  virtual void OnHide() = 0;
  /// An ambient property of the container changed (by name; empty: all of them).
  virtual void OnAmbientChanged(std::string_view name) = 0;
  /// The control is about to be destroyed.
  virtual void OnTerminate() = 0;

  /// Mouse input over the control (or anywhere while it holds the capture), in its own pixels.
  ///@{
  virtual void OnMouseDown(int16_t& button, int16_t& shift, float& x, float& y) = 0;
  virtual void OnMouseMove(int16_t& button, int16_t& shift, float& x, float& y) = 0;
  virtual void OnMouseUp(int16_t& button, int16_t& shift, float& x, float& y) = 0;
  ///@}
  /// A click, a double click.
  ///@{
  virtual void OnClick() = 0;
  virtual void OnDblClick() = 0;
  ///@}
  /// Keyboard input while the control has the focus.
  ///@{
  virtual void OnKeyDown(int16_t& keyCode, int16_t& shift) = 0;
  virtual void OnKeyPress(int16_t& keyAscii) = 0;
  virtual void OnKeyUp(int16_t& keyCode, int16_t& shift) = 0;
  ///@}
  /// One of the control's access keys was pressed (with Alt, or alone where the container lets
  /// it), or Enter/Escape reached the default or cancel button.
  virtual void OnAccessKeyPress(int16_t& keyAscii) = 0;
  /// The control gained or lost the focus.
  ///@{
  virtual void OnGotFocus() = 0;
  virtual void OnLostFocus() = 0;
  ///@}

  /// A tick of one of the control's timers.
  virtual void OnTimer(TimerId timer) = 0;
};

}  // namespace larkspur
