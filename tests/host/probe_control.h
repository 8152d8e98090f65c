// A tiny control written against Host alone, to prove the container without the Button.
//
// It writes every notification it receives to `log` ("MouseDown 1 0 5 6", "GotFocus",
// "Timer Over"), raises the matching events for clicks and keys, and paints a plain picture on
// paint, show and resize: its whole surface in kKey, with a face of `face` inset by `margin`
// HIMETRIC on every side (so the face grows with the resolution). In shaped mode it makes the
// host cut that face out: AutoRedraw on, MaskColor kKey, BackStyle 0, and the finished image as
// MaskPicture after each paint. `hook` runs at the end of every notification, with its name,
// for tests that act from inside a notification.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "larkspur/gdi.h"
#include "larkspur/host.h"
#include "hosts/headless/journal.h"

namespace larkspur::host_test {

inline constexpr COLORREF kKey = 0xFF00FF;  // magenta: the see-through colour

class ProbeControl final : public Control {
 public:
  explicit ProbeControl(Host& host) : host_(host) {}

  std::vector<std::string> log;
  COLORREF face = 0x2080E0;
  float margin = 200;  // HIMETRIC: 2 mm
  bool shaped = false;
  bool draws = true;  // paint, show and resize draw the picture
  int paints = 0;
  std::string afterMouseDown;  // the MouseDown arguments once the program's handlers returned
  std::function<void(const std::string& notification)> hook;

  void InitProperties() override {
    Note("InitProperties");
    if (shaped) {
      host_.SetAutoRedraw(kTrue);
      host_.SetMaskColor(kKey);
      host_.SetBackStyle(0);
    }
    Done("InitProperties");
  }
  void ReadProperties(PropertyBag& store) override {
    Note("ReadProperties");
    const Variant v = store.ReadProperty("Face", int32_t(face));
    if (auto p = std::get_if<int32_t>(&v)) face = COLORREF(*p);
    Done("ReadProperties");
  }
  void WriteProperties(PropertyBag& store) override {
    Note("WriteProperties");
    store.WriteProperty("Face", int32_t(face), int32_t(0x2080E0));
    Done("WriteProperties");
  }
  void OnPaint() override { Simple("Paint", true); }
  void OnResize() override { Simple("Resize", true); }
  void OnShow() override { Simple("Show", true); }
  void OnHide() override { Simple("Hide", false); }
  void OnAmbientChanged(std::string_view name) override {
    Simple("AmbientChanged " + std::string(name), false);
  }
  void OnTerminate() override {
    Note("Terminate");
    host_.timerFading().SetEnabled(false);
    host_.timerOver().SetEnabled(false);
    Done("Terminate");
  }

  void OnMouseDown(int16_t& b, int16_t& s, float& x, float& y) override {
    Note("MouseDown " + headless::MouseArgs(b, s, x, y));
    host_.Events().MouseDown(b, s, x, y);
    afterMouseDown = headless::MouseArgs(b, s, x, y);
    Done("MouseDown");
  }
  void OnMouseMove(int16_t& b, int16_t& s, float& x, float& y) override {
    Note("MouseMove " + headless::MouseArgs(b, s, x, y));
    host_.Events().MouseMove(b, s, x, y);
    Done("MouseMove");
  }
  void OnMouseUp(int16_t& b, int16_t& s, float& x, float& y) override {
    Note("MouseUp " + headless::MouseArgs(b, s, x, y));
    host_.Events().MouseUp(b, s, x, y);
    Done("MouseUp");
  }
  void OnClick() override {
    Note("Click");
    host_.Events().Click();
    Done("Click");
  }
  void OnDblClick() override {
    Note("DblClick");
    host_.Events().DblClick();
    Done("DblClick");
  }
  void OnKeyDown(int16_t& k, int16_t& s) override {
    Note("KeyDown " + std::to_string(k) + " " + std::to_string(s));
    host_.Events().KeyDown(k, s);
    Done("KeyDown");
  }
  void OnKeyPress(int16_t& k) override {
    Note("KeyPress " + std::to_string(k));
    host_.Events().KeyPress(k);
    Done("KeyPress");
  }
  void OnKeyUp(int16_t& k, int16_t& s) override {
    Note("KeyUp " + std::to_string(k) + " " + std::to_string(s));
    host_.Events().KeyUp(k, s);
    Done("KeyUp");
  }
  void OnAccessKeyPress(int16_t& k) override {
    Note("AccessKeyPress " + std::to_string(k));
    Done("AccessKeyPress");
  }
  void OnGotFocus() override { Simple("GotFocus", false); }
  void OnLostFocus() override { Simple("LostFocus", false); }
  void OnTimer(TimerId timer) override {
    Simple(timer == TimerId::Over ? "Timer Over" : "Timer Fading", false);
  }

  // Fills the surface with kKey and the inset face; hands the image over as the mask.
  void Draw() {
    const gdi::HDC dc = host_.hDC();
    const int w = int(host_.ScaleWidth()), h = int(host_.ScaleHeight());
    const int m = int(host_.ScaleX(margin, vbHimetric, vbPixels) + 0.5f);
    const gdi::HBRUSH key = gdi::CreateSolidBrush(kKey);
    const gdi::HBRUSH fill = gdi::CreateSolidBrush(face);
    const RECT all{0, 0, w, h}, inner{m, m, w - m, h - m};
    gdi::FillRect(dc, &all, key);
    gdi::FillRect(dc, &inner, fill);
    gdi::DeleteObject(key);
    gdi::DeleteObject(fill);
    ++paints;
    if (shaped) host_.SetMaskPicture(host_.Image());
  }

 private:
  void Note(std::string line) { log.push_back(std::move(line)); }
  void Done(const std::string& name) {
    if (hook) hook(name);
  }
  void Simple(const std::string& name, bool paints) {
    Note(name);
    if (paints && draws) Draw();
    Done(name);
  }
  Host& host_;
};

}  // namespace larkspur::host_test
