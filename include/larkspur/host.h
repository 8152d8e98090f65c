// What a control reaches of its host container, and what a container calls on a control.
//
// A container gives each control a Host: the control surface and its host-held properties, the
// ambient properties of the form, property-change reports, the events the control raises to the
// host's program, two timers, and the window system's pointer and keystroke services. Any call
// on a Host may fail; the failure arrives as a HostError, which the control either lets through
// to the container or swallows, depending on the procedure.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <larkspur/gdi.h>
#include <larkspur/ole.h>
#include <larkspur/types.h>

namespace larkspur {

// A host call that failed. `code` is the platform-style result code.
class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& what, HRESULT code = E_FAIL)
      : std::runtime_error(what), code(code) {}
  HRESULT code;
};

// ---------------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------------
enum class TimerId : uint8_t { Fading, Over };

// A host timer: an enabled flag and an interval. While enabled, the container delivers
// Control::OnTimer about every Interval() milliseconds, on its one thread, between notifications.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual bool Enabled() = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual int32_t Interval() = 0;
  virtual void SetInterval(int32_t milliseconds) = 0;
};

// ---------------------------------------------------------------------------------------------
// The property store
// ---------------------------------------------------------------------------------------------
// A set of named, typed values. ReadProperty returns the stored value or `defaultValue` when the
// key is absent; WriteProperty may leave out a value equal to its default.
class PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  virtual Variant ReadProperty(std::string_view key, const Variant& defaultValue) = 0;
  virtual void WriteProperty(std::string_view key, const Variant& value,
                             const Variant& defaultValue) = 0;
};

// ---------------------------------------------------------------------------------------------
// Events raised to the host's program
// ---------------------------------------------------------------------------------------------
// Every argument is passed by reference: a handler may change it, and the control acts on the
// changed value. The defaults do nothing.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void Click() {}
  virtual void DblClick() {}
  virtual void KeyDown(int16_t& /*KeyCode*/, int16_t& /*Shift*/) {}
  virtual void KeyPress(int16_t& /*KeyAscii*/) {}
  virtual void KeyUp(int16_t& /*KeyCode*/, int16_t& /*Shift*/) {}
  virtual void MouseDown(int16_t& /*Button*/, int16_t& /*Shift*/, float& /*X*/, float& /*Y*/) {}
  virtual void MouseMove(int16_t& /*Button*/, int16_t& /*Shift*/, float& /*X*/, float& /*Y*/) {}
  virtual void MouseUp(int16_t& /*Button*/, int16_t& /*Shift*/, float& /*X*/, float& /*Y*/) {}
  virtual void FadeCycleEnd() {}
  virtual void MouseOver() {}
  virtual void MouseOut() {}
};

// ---------------------------------------------------------------------------------------------
// The host of one control
// ---------------------------------------------------------------------------------------------
inline constexpr int16_t vbTwips = 1;
inline constexpr int16_t vbPixels = 3;
inline constexpr int16_t vbHimetric = 8;

class Host {
 public:
  virtual ~Host() = default;

  // The control surface. Its scale unit is the pixel.
  virtual float ScaleWidth() = 0;
  virtual float ScaleHeight() = 0;
  // Converts a length between scale units (vbHimetric, vbPixels) at the screen's resolution.
  virtual float ScaleX(float width, int16_t fromScale, int16_t toScale) = 0;
  virtual float ScaleY(float height, int16_t fromScale, int16_t toScale) = 0;
  virtual gdi::HDC hDC() = 0;
  virtual gdi::HWND hWnd() = 0;
  // The control has copied new pixels onto hDC() inside `area` (surface pixels), so a container
  // with a real window repaints it now rather than guessing. Never fails.
  virtual void SurfaceUpdated(const RECT& /*area*/) {}

  // Host-held properties of the control surface.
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
  // While AutoRedraw is true: a picture of what has been copied onto hDC().
  virtual PictureRef Image() = 0;

  // Ambient properties of the container.
  virtual String AmbientDisplayName() = 0;
  virtual FontRef AmbientFont() = 0;
  virtual Bool16 AmbientDisplayAsDefault() = 0;

  // Tells the container that a persisted property changed (by its key).
  virtual void PropertyChanged(std::string_view key) = 0;

  // The host's program, which receives the control's events.
  virtual EventSink& Events() = 0;

  // The control's two timers (interval 50 ms and 10 ms, disabled at creation).
  virtual Timer& timerFading() = 0;
  virtual Timer& timerOver() = 0;

  // The window system: the pointer position in screen coordinates, the visible and enabled
  // window at a screen position, and a keystroke service that queues "{Tab}" or "+{Tab}" for the
  // focused window and returns at once.
  virtual POINT GetCursorPos() = 0;
  virtual gdi::HWND WindowFromPoint(POINT screenPoint) = 0;
  virtual void SendKeys(StringView keys) = 0;
};

// ---------------------------------------------------------------------------------------------
// What a container calls on a control
// ---------------------------------------------------------------------------------------------
// Notifications arrive one at a time on the container's thread. Input arguments come by
// reference, as the control hands them on to its events.
class Control {
 public:
  virtual ~Control() = default;

  virtual void InitProperties() = 0;
  virtual void ReadProperties(PropertyBag& store) = 0;
  virtual void WriteProperties(PropertyBag& store) = 0;

  virtual void OnPaint() = 0;
  virtual void OnResize() = 0;
  virtual void OnShow() = 0;
  virtual void OnHide() = 0;
  virtual void OnAmbientChanged(std::string_view name) = 0;
  virtual void OnTerminate() = 0;

  virtual void OnMouseDown(int16_t& button, int16_t& shift, float& x, float& y) = 0;
  virtual void OnMouseMove(int16_t& button, int16_t& shift, float& x, float& y) = 0;
  virtual void OnMouseUp(int16_t& button, int16_t& shift, float& x, float& y) = 0;
  virtual void OnClick() = 0;
  virtual void OnDblClick() = 0;
  virtual void OnKeyDown(int16_t& keyCode, int16_t& shift) = 0;
  virtual void OnKeyPress(int16_t& keyAscii) = 0;
  virtual void OnKeyUp(int16_t& keyCode, int16_t& shift) = 0;
  virtual void OnAccessKeyPress(int16_t& keyAscii) = 0;
  virtual void OnGotFocus() = 0;
  virtual void OnLostFocus() = 0;

  virtual void OnTimer(TimerId timer) = 0;
};

}  // namespace larkspur
