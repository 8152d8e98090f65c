// A minimal in-memory Host for unit tests of the control: the shared host base with a 32-bit
// surface of a given size, the host-held properties as plain fields, logs of everything the
// control reports, and failure injection by member name. The headless container
// (hosts/headless) is the full host; this one exists so a test can look at one control without
// a form.
#pragma once

#include <functional>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include "larkspur/gdi.h"
#include "larkspur/host.h"
#include "larkspur/host_base.h"
#include "platform/objects.h"

namespace larkspur::testing {

// A timer that never fires: it only remembers its switch and interval, and a test calls the tick
// procedures itself. It shares the host's failure set and event log through pointers it does not
// own, so both must outlive it.
class FakeTimer : public Timer {
 public:
  FakeTimer(std::string name, int32_t interval, std::set<std::string>* failing,
            std::vector<std::string>* log)
      : name_(std::move(name)), interval_(interval), failing_(failing), log_(log) {}
  bool Enabled() override {
    // The key includes the timer's name, as in "timerOver.Enabled", so one timer can fail while
    // the other works.
    if (failing_->count(name_ + ".Enabled")) throw HostError(name_ + ".Enabled");
    return enabled;
  }
  void SetEnabled(bool value) override {
    // Throws before anything is stored, so a refused switch changes neither the state nor the log.
    if (failing_->count(name_ + ".SetEnabled")) throw HostError(name_ + ".SetEnabled");
    enabled = value;
    // Each accepted call is logged, even one that repeats the current state, so a test can spot
    // needless switching.
    log_->push_back(name_ + (value ? ".on" : ".off"));
  }
  int32_t Interval() override { return interval_; }
  void SetInterval(int32_t ms) override { interval_ = ms; }
  bool enabled = false;

 private:
  std::string name_;
  int32_t interval_;
  std::set<std::string>* failing_;
  std::vector<std::string>* log_;
};

// Records every event in `log` ("Click", "MouseDown 1 0 5 6", ...) and lets a test hook in.
class RecordingSink : public EventSink {
 public:
  explicit RecordingSink(std::vector<std::string>* log) : log_(log) {}
  void Click() override {
    Log("Click");
    // The entry is written before the hook runs, so whatever the hook sets off appears after it in
    // the log.
    if (onClick) onClick();
  }
  void DblClick() override { Log("DblClick"); }
  void KeyDown(int16_t& k, int16_t& s) override {
    Log("KeyDown " + std::to_string(k) + " " + std::to_string(s));
    // The hook gets the same references as the sink and can change the key for the caller; the log
    // keeps the values as they arrived.
    if (onKeyDown) onKeyDown(k, s);
  }
  void KeyPress(int16_t& k) override { Log("KeyPress " + std::to_string(k)); }
  void KeyUp(int16_t& k, int16_t& s) override {
    Log("KeyUp " + std::to_string(k) + " " + std::to_string(s));
    if (onKeyUp) onKeyUp(k, s);
  }
  void MouseDown(int16_t& b, int16_t& s, float& x, float& y) override {
    Log("MouseDown " + Args(b, s, x, y));
    if (onMouseDown) onMouseDown(b, s, x, y);
  }
  void MouseMove(int16_t& b, int16_t& s, float& x, float& y) override {
    Log("MouseMove " + Args(b, s, x, y));
  }
  void MouseUp(int16_t& b, int16_t& s, float& x, float& y) override {
    Log("MouseUp " + Args(b, s, x, y));
  }
  void FadeCycleEnd() override { Log("FadeCycleEnd"); }
  void MouseOver() override { Log("MouseOver"); }
  void MouseOut() override { Log("MouseOut"); }

  // An empty function means no hook, which is why each is tested before the call; calling an empty
  // std::function throws.
  std::function<void()> onClick;
  std::function<void(int16_t&, int16_t&)> onKeyDown, onKeyUp;
  std::function<void(int16_t&, int16_t&, float&, float&)> onMouseDown;

 private:
  void Log(const std::string& s) { log_->push_back(s); }
  static std::string Args(int16_t b, int16_t s, float x, float y) {
    // Coordinates are cut towards zero to keep entries easy to compare: 5.9 is logged as 5.
    return std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(int(x)) + " " +
           std::to_string(int(y));
  }
  std::vector<std::string>* log_;
};

// The test host: the shared host base (surface, host-held properties, scale units at every
// scale mode, the shape, Image) with the rest of Host in plain fields a test reads and sets.
// The host-held properties are HostBase's own, seen through the fields of the same names.
class FakeHost : public HostBase {
 public:
  // A test host holds its surface from the start (a site makes it at the first repaint), so
  // the drawing objects counted around a repaint are the repaint's own.
  FakeHost(int width, int height) : HostBase(width, height, kDefaultFill) {
    maskColor = 0;  // a test host starts from a zero mask colour
    SurfaceDC();
  }
  ~FakeHost() override = default;

  // Replaces the surface by a new one of the given size, filled with `fill`.
  void Resize(int width, int height, COLORREF fill = kDefaultFill) {
    ReplaceSurface(width, height, fill);
    SurfaceDC();
  }
  COLORREF Pixel(int x, int y) { return gdi::GetPixel(SurfaceDC(), x, y) & 0xFFFFFF; }
  const platform::Bitmap* Surface() {
    platform::Bitmap* b = platform::SurfaceOf(SurfaceDC());
    return b ? &b->ForReading() : nullptr;
  }

  // ---- Host: what the base leaves to a host --------------------------------------------------
  gdi::HWND hWnd() override {
    Check("hWnd");
    return hwnd;
  }
  String AmbientDisplayName() override {
    Check("AmbientDisplayName");
    return displayName;
  }
  FontRef AmbientFont() override {
    Check("AmbientFont");
    return ambientFont;
  }
  Bool16 AmbientDisplayAsDefault() override {
    Check("AmbientDisplayAsDefault");
    return displayAsDefault;
  }
  void PropertyChanged(std::string_view key) override {
    Check("PropertyChanged");
    changes.emplace_back(key);
  }
  EventSink& Events() override { return sink; }
  Timer& timerFading() override { return fading; }
  Timer& timerOver() override { return over; }
  POINT GetCursorPos() override {
    Check("GetCursorPos");
    return cursor;
  }
  gdi::HWND WindowFromPoint(POINT) override {
    Check("WindowFromPoint");
    return pointerOver ? hwnd : gdi::HWND{999};
  }
  void SendKeys(StringView keys) override {
    Check("SendKeys");
    sentKeys.emplace_back(keys);
  }

  // ---- State a test reads or sets ------------------------------------------------------------
  int redraws = 0;  // Redraw measures the surface exactly once per call
  int maskUpdates = 0;
  int surfaceRequests = 0;  // hDC() calls: a Redraw that paints asks for the surface
  gdi::HWND hwnd{42};
  // The host-held properties, as the base keeps them.
  Bool16& enabled = MutableProps().enabled;
  int16_t& mousePointer = MutableProps().mousePointer;
  PictureRef& mouseIcon = MutableProps().mouseIcon;
  Bool16& rightToLeft = MutableProps().rightToLeft;
  String& accessKeys = MutableProps().accessKeys;
  Bool16& autoRedraw = MutableProps().autoRedraw;
  int16_t& backStyle = MutableProps().backStyle;
  OLE_COLOR& maskColor = MutableProps().maskColor;
  PictureRef& maskPicture = MutableProps().maskPicture;
  String displayName = u"Command1";
  FontRef ambientFont = MakeFont(u"MS Sans Serif", 8.25);
  Bool16 displayAsDefault = kFalse;
  POINT cursor;
  bool pointerOver = false;
  int dpi = 96;  // what ScaleX and ScaleY convert at
  std::vector<std::string> changes;  // PropertyChanged keys, in order
  std::vector<std::string> events;   // raised events and timer switches, in order
  std::vector<String> sentKeys;
  std::set<std::string> failing;  // member names whose next calls throw HostError
  RecordingSink sink{&events};
  FakeTimer fading{"timerFading", 50, &failing, &events};
  FakeTimer over{"timerOver", 10, &failing, &events};

 private:
  static constexpr COLORREF kDefaultFill = 0x00FF7F00;

  // The base's members come here first: counts and failures.
  void BeforeHostCall(std::string_view member) override {
    if (member == "ScaleWidth") ++redraws;
    Check(member);
    if (member == "hDC") ++surfaceRequests;
    if (member == "SetMaskPicture") ++maskUpdates;
  }
  int Dpi() override { return dpi; }
  void Check(std::string_view name) {
    if (failing.count(std::string(name))) throw HostError("host refused " + std::string(name));
  }
};

}  // namespace larkspur::testing
