// A minimal in-memory Host for unit tests of the control: a 32-bit surface of a given size,
// host-held properties in plain fields, logs of everything the control reports, and failure
// injection by member name. The headless container (hosts/headless) is the full host; this one
// exists so a test can look at one control without a form.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "larkspur/gdi.h"
#include "larkspur/host.h"
#include "platform/objects.h"

namespace larkspur::testing {

class FakeTimer : public Timer {
 public:
  FakeTimer(std::string name, int32_t interval, std::set<std::string>* failing,
            std::vector<std::string>* log)
      : name_(std::move(name)), interval_(interval), failing_(failing), log_(log) {}
  bool Enabled() override {
    if (failing_->count(name_ + ".Enabled")) throw HostError(name_ + ".Enabled");
    return enabled;
  }
  void SetEnabled(bool value) override {
    if (failing_->count(name_ + ".SetEnabled")) throw HostError(name_ + ".SetEnabled");
    enabled = value;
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
    if (onClick) onClick();
  }
  void DblClick() override { Log("DblClick"); }
  void KeyDown(int16_t& k, int16_t& s) override {
    Log("KeyDown " + std::to_string(k) + " " + std::to_string(s));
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

  std::function<void()> onClick;
  std::function<void(int16_t&, int16_t&)> onKeyDown, onKeyUp;
  std::function<void(int16_t&, int16_t&, float&, float&)> onMouseDown;

 private:
  void Log(const std::string& s) { log_->push_back(s); }
  static std::string Args(int16_t b, int16_t s, float x, float y) {
    return std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(int(x)) + " " +
           std::to_string(int(y));
  }
  std::vector<std::string>* log_;
};

class FakeHost : public Host {
 public:
  FakeHost(int width, int height) { Resize(width, height); }
  ~FakeHost() override { Release(); }

  // Replaces the surface by a new one of the given size, filled with `fill`.
  void Resize(int width, int height, COLORREF fill = 0x00FF7F00) {
    Release();
    width_ = width;
    height_ = height;
    dc_ = gdi::CreateCompatibleDC(gdi::HDC{});
    if (width > 0 && height > 0) {
      std::vector<uint32_t> pixels(size_t(width) * height, fill);
      bitmap_ = platform::CreateBitmap32(width, height, pixels.data());
      oldBitmap_ = gdi::SelectObject(dc_, bitmap_);
    }
  }
  COLORREF Pixel(int x, int y) { return gdi::GetPixel(dc_, x, y) & 0xFFFFFF; }
  const platform::Bitmap* Surface() {
    platform::Bitmap* b = platform::SurfaceOf(dc_);
    return b ? &b->ForReading() : nullptr;
  }

  // ---- Host --------------------------------------------------------------------------------
  float ScaleWidth() override {
    ++redraws;
    Check("ScaleWidth");
    return float(width_);
  }
  float ScaleHeight() override {
    Check("ScaleHeight");
    return float(height_);
  }
  float ScaleX(float v, int16_t from, int16_t to) override {
    Check("ScaleX");
    return Scale(v, from, to);
  }
  float ScaleY(float v, int16_t from, int16_t to) override {
    Check("ScaleY");
    return Scale(v, from, to);
  }
  gdi::HDC hDC() override {
    Check("hDC");
    ++surfaceRequests;
    return dc_;
  }
  gdi::HWND hWnd() override {
    Check("hWnd");
    return hwnd;
  }
  Bool16 Enabled() override {
    Check("Enabled");
    return enabled;
  }
  void SetEnabled(Bool16 v) override {
    Check("SetEnabled");
    enabled = v;
  }
  int16_t MousePointer() override {
    Check("MousePointer");
    return mousePointer;
  }
  void SetMousePointer(int16_t v) override {
    Check("SetMousePointer");
    mousePointer = v;
  }
  PictureRef MouseIcon() override {
    Check("MouseIcon");
    return mouseIcon;
  }
  void SetMouseIcon(PictureRef v) override {
    Check("SetMouseIcon");
    mouseIcon = std::move(v);
  }
  Bool16 RightToLeft() override {
    Check("RightToLeft");
    return rightToLeft;
  }
  void SetRightToLeft(Bool16 v) override {
    Check("SetRightToLeft");
    rightToLeft = v;
  }
  String AccessKeys() override {
    Check("AccessKeys");
    return accessKeys;
  }
  void SetAccessKeys(StringView v) override {
    Check("SetAccessKeys");
    accessKeys = String(v);
  }
  Bool16 AutoRedraw() override {
    Check("AutoRedraw");
    return autoRedraw;
  }
  void SetAutoRedraw(Bool16 v) override {
    Check("SetAutoRedraw");
    autoRedraw = v;
  }
  int16_t BackStyle() override {
    Check("BackStyle");
    return backStyle;
  }
  void SetBackStyle(int16_t v) override {
    Check("SetBackStyle");
    backStyle = v;
  }
  OLE_COLOR MaskColor() override {
    Check("MaskColor");
    return maskColor;
  }
  void SetMaskColor(OLE_COLOR v) override {
    Check("SetMaskColor");
    maskColor = v;
  }
  PictureRef MaskPicture() override {
    Check("MaskPicture");
    return maskPicture;
  }
  void SetMaskPicture(PictureRef v) override {
    Check("SetMaskPicture");
    maskPicture = std::move(v);
    ++maskUpdates;
  }
  PictureRef Image() override {
    Check("Image");
    const platform::Bitmap* s = Surface();
    if (!s) return nullptr;
    return Picture::FromBitmap(platform::CreateBitmap32(s->width, s->height, s->Data()), s->width,
                               s->height);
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
  Bool16 enabled = kTrue;
  int16_t mousePointer = 0;
  PictureRef mouseIcon;
  Bool16 rightToLeft = kFalse;
  String accessKeys;
  Bool16 autoRedraw = kFalse;
  int16_t backStyle = 1;
  OLE_COLOR maskColor = 0;
  PictureRef maskPicture;
  String displayName = u"Command1";
  FontRef ambientFont = MakeFont(u"MS Sans Serif", 8.25);
  Bool16 displayAsDefault = kFalse;
  POINT cursor;
  bool pointerOver = false;
  int dpi = 96;
  std::vector<std::string> changes;  // PropertyChanged keys, in order
  std::vector<std::string> events;   // raised events and timer switches, in order
  std::vector<String> sentKeys;
  std::set<std::string> failing;  // member names whose next calls throw HostError
  RecordingSink sink{&events};
  FakeTimer fading{"timerFading", 50, &failing, &events};
  FakeTimer over{"timerOver", 10, &failing, &events};

 private:
  void Check(const char* name) {
    if (failing.count(name)) throw HostError(std::string("host refused ") + name);
  }
  float Scale(float v, int16_t from, int16_t to) const {
    auto toPixels = [&](float x, int16_t unit) {
      return unit == vbHimetric ? x * float(dpi) / 2540.0f
             : unit == vbTwips  ? x * float(dpi) / 1440.0f
                                : x;
    };
    const float px = toPixels(v, from);
    return to == vbHimetric ? px * 2540.0f / float(dpi)
           : to == vbTwips  ? px * 1440.0f / float(dpi)
                            : px;
  }
  void Release() {
    if (dc_) {
      if (oldBitmap_) gdi::SelectObject(dc_, oldBitmap_);
      gdi::DeleteDC(dc_);
    }
    if (bitmap_) gdi::DeleteObject(bitmap_);
    dc_ = {};
    bitmap_ = {};
    oldBitmap_ = {};
  }
  int width_ = 0, height_ = 0;
  gdi::HDC dc_;
  gdi::HBITMAP bitmap_, oldBitmap_;
};

}  // namespace larkspur::testing
