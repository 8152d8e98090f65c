// A control site of the headless form: the Host of one control.
//
// [SECTION] Timers
// [SECTION] Events and the store seen by the control
// [SECTION] Construction and the surface
// [SECTION] Lifecycle notifications
// [SECTION] Window state
// [SECTION] Surface access and the shape
// [SECTION] Host: the window and the resolution
// [SECTION] Host: ambient properties, reports, window system
#include <algorithm>
#include <cstring>

#include "hosts/headless/journal.h"
#include "larkspur/headless/form.h"
#include "platform/objects.h"
#include "platform/png.h"

namespace larkspur::headless {

namespace {

COLORREF Translate(OLE_COLOR color, COLORREF fallback) {
  COLORREF rgb = fallback;
  if (OleTranslateColor(color, gdi::HPALETTE{}, &rgb) != S_OK) return fallback;
  return rgb;
}

constexpr OLE_COLOR kButtonFace = 0x8000000F;

}  // namespace

// =============================================================================================
// [SECTION] Timers
// =============================================================================================
SiteTimer::SiteTimer(Site& site, TimerId id, const char* name, int32_t interval)
    : site_(site),
      id_(id),
      name_(name),
      enabledName_(std::string(name) + ".Enabled"),
      setEnabledName_(std::string(name) + ".SetEnabled"),
      interval_(interval) {}

bool SiteTimer::Enabled() {
  site_.Check(enabledName_);
  return enabled_;
}

void SiteTimer::SetEnabled(bool enabled) {
  site_.Check(setEnabledName_);
  if (enabled == enabled_) return;  // re-enabling does not postpone the next tick
  enabled_ = enabled;
  if (enabled) {
    due_ = site_.form_.now_ + interval_;
    order_ = ++site_.form_.timerOrder_;
    site_.form_.Schedule(*this);
  } else {
    site_.form_.Unschedule(*this);
  }
}

int32_t SiteTimer::Interval() {
  site_.Check(name_ + std::string(".Interval"));
  return interval_;
}

void SiteTimer::SetInterval(int32_t milliseconds) {
  site_.Check(name_ + std::string(".SetInterval"));
  if (enabled_) site_.form_.Unschedule(*this);
  interval_ = milliseconds;
  if (enabled_) {
    due_ = site_.form_.now_ + interval_;
    site_.form_.Schedule(*this);
  }
}

// =============================================================================================
// [SECTION] Events and the store seen by the control
// =============================================================================================
// Journals each event, then hands it to the program: its sink, then its handlers.
class Site::Dispatcher final : public EventSink {
 public:
  explicit Dispatcher(Site& site) : site_(site) {}

  void Click() override {
    Record("Click");
    if (auto* s = site_.sink_) s->Click();
    if (auto& h = site_.handlers.Click) h();
  }
  void DblClick() override {
    Record("DblClick");
    if (auto* s = site_.sink_) s->DblClick();
    if (auto& h = site_.handlers.DblClick) h();
  }
  void FadeCycleEnd() override {
    Record("FadeCycleEnd");
    if (auto* s = site_.sink_) s->FadeCycleEnd();
    if (auto& h = site_.handlers.FadeCycleEnd) h();
  }
  void MouseOver() override {
    Record("MouseOver");
    if (auto* s = site_.sink_) s->MouseOver();
    if (auto& h = site_.handlers.MouseOver) h();
  }
  void MouseOut() override {
    Record("MouseOut");
    if (auto* s = site_.sink_) s->MouseOut();
    if (auto& h = site_.handlers.MouseOut) h();
  }
  void KeyDown(int16_t& keyCode, int16_t& shift) override {
    if (Journaling()) Record("KeyDown " + std::to_string(keyCode) + " " + std::to_string(shift));
    if (auto* s = site_.sink_) s->KeyDown(keyCode, shift);
    if (auto& h = site_.handlers.KeyDown) h(keyCode, shift);
  }
  void KeyPress(int16_t& keyAscii) override {
    if (Journaling()) Record("KeyPress " + std::to_string(keyAscii));
    if (auto* s = site_.sink_) s->KeyPress(keyAscii);
    if (auto& h = site_.handlers.KeyPress) h(keyAscii);
  }
  void KeyUp(int16_t& keyCode, int16_t& shift) override {
    if (Journaling()) Record("KeyUp " + std::to_string(keyCode) + " " + std::to_string(shift));
    if (auto* s = site_.sink_) s->KeyUp(keyCode, shift);
    if (auto& h = site_.handlers.KeyUp) h(keyCode, shift);
  }
  void MouseDown(int16_t& button, int16_t& shift, float& x, float& y) override {
    if (Journaling()) Record("MouseDown " + MouseArgs(button, shift, x, y));
    if (auto* s = site_.sink_) s->MouseDown(button, shift, x, y);
    if (auto& h = site_.handlers.MouseDown) h(button, shift, x, y);
  }
  void MouseMove(int16_t& button, int16_t& shift, float& x, float& y) override {
    if (Journaling()) Record("MouseMove " + MouseArgs(button, shift, x, y));
    if (auto* s = site_.sink_) s->MouseMove(button, shift, x, y);
    if (auto& h = site_.handlers.MouseMove) h(button, shift, x, y);
  }
  void MouseUp(int16_t& button, int16_t& shift, float& x, float& y) override {
    if (Journaling()) Record("MouseUp " + MouseArgs(button, shift, x, y));
    if (auto* s = site_.sink_) s->MouseUp(button, shift, x, y);
    if (auto& h = site_.handlers.MouseUp) h(button, shift, x, y);
  }

 private:
  bool Journaling() const { return site_.form_.journalEvents_; }
  void Record(std::string text) {
    if (Journaling()) site_.form_.Record(site_, EntryKind::Event, std::move(text));
  }
  Site& site_;
};

// A store handed in from outside, seen through the site's failure plan.
class Site::CheckedStore final : public PropertyBag {
 public:
  CheckedStore(PropertyBag& inner, FailurePlan& failures) : inner_(inner), failures_(failures) {}
  Variant ReadProperty(std::string_view key, const Variant& defaultValue) override {
    failures_.Check("ReadProperty", key);
    return inner_.ReadProperty(key, defaultValue);
  }
  void WriteProperty(std::string_view key, const Variant& value,
                     const Variant& defaultValue) override {
    failures_.Check("WriteProperty", key);
    inner_.WriteProperty(key, value, defaultValue);
  }

 private:
  PropertyBag& inner_;
  FailurePlan& failures_;
};

// =============================================================================================
// [SECTION] Construction and the surface
// =============================================================================================
Site::Site(Form& form, std::string name, int left, int top, int width, int height, gdi::HWND hwnd)
    : HostBase(width, height, Translate(kButtonFace, 0xC0C0C0), form.dpi_),
      form_(form),
      name_(std::move(name)),
      left_(left),
      top_(top),
      hwnd_(hwnd),
      fading_(*this, TimerId::Fading, "timerFading", 50),
      over_(*this, TimerId::Over, "timerOver", 10),
      dispatcher_(std::make_unique<Dispatcher>(*this)) {}

Site::~Site() {
  control_.reset();  // the control may still reach its host while it goes
  form_.Unschedule(fading_);
  form_.Unschedule(over_);
}

Placement Site::Design() const {
  const int dpi = form_.dpi_;
  if (!design_)
    return {DesignLengthOf(left_, dpi), DesignLengthOf(top_, dpi), DesignLengthOf(Width(), dpi),
            DesignLengthOf(Height(), dpi)};
  return {DesignLengthOf(left_, dpi, design_->left), DesignLengthOf(top_, dpi, design_->top),
          DesignLengthOf(Width(), dpi, design_->width),
          DesignLengthOf(Height(), dpi, design_->height)};
}

void Site::Move(int left, int top) {
  left_ = left;
  top_ = top;
}

void Site::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  ResizeSurface(width, height);
  if (!control_ || terminated_) return;
  form_.Run([&] {
    Notify("Resize");
    control_->OnResize();
  });
}

// =============================================================================================
// [SECTION] Lifecycle notifications
// =============================================================================================
void Site::Notify(std::string text) {
  if (form_.journalNotifications_) form_.Record(*this, EntryKind::Notification, std::move(text));
}

void Site::InitNew() {
  form_.Run([&] {
    started_ = true;
    Notify("InitProperties");
    control_->InitProperties();
  });
}

void Site::Load(PropertyBag& store) {
  form_.Run([&] {
    started_ = true;
    Notify("ReadProperties");
    if (&store == &store_) {
      control_->ReadProperties(store_);  // the own store checks the failure plan itself
    } else {
      CheckedStore checked(store, failures_);
      control_->ReadProperties(checked);
    }
  });
}

void Site::Load() {
  Load(store_);
}

void Site::Save(PropertyBag& store) {
  form_.Run([&] {
    Notify("WriteProperties");
    if (&store == &store_) {
      control_->WriteProperties(store_);
    } else {
      CheckedStore checked(store, failures_);
      control_->WriteProperties(checked);
    }
  });
}

void Site::Save() {
  Save(store_);
}

void Site::Paint() {
  form_.Run([&] {
    Notify("Paint");
    control_->OnPaint();
  });
}

void Site::AmbientChanged(std::string_view name) {
  form_.Run([&] {
    Notify("AmbientChanged " + std::string(name));
    control_->OnAmbientChanged(name);
  });
}

void Site::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (form_.focus_ == this) form_.focus_ = nullptr;  // no focus-left for a control that ends
  if (form_.capture_ == this) form_.capture_ = nullptr;
  form_.Run([&] {
    Notify("Terminate");
    control_->OnTerminate();
  });
}

// =============================================================================================
// [SECTION] Window state
// =============================================================================================
void Site::Show() {
  if (visible_) return;
  visible_ = true;
  form_.Run([&] {
    Notify("Show");
    control_->OnShow();
  });
}

void Site::Hide() {
  if (!visible_) return;
  visible_ = false;
  form_.Run([&] {
    Notify("Hide");
    control_->OnHide();
    if (form_.focus_ == this) form_.LoseFocusOf(*this);
  });
}

void Site::HostPropertyChanged(HostProperty which, const HostProperties& before) {
  if (which != HostProperty::Enabled) return;
  const bool wasEnabled = before.enabled != kFalse;
  // A disabled window gets no mouse input: it lets go of the mouse, and what the buttons still
  // held do from here goes to whatever lies under the pointer.
  if (!IsEnabled() && form_.capture_ == this) form_.capture_ = nullptr;
  if (wasEnabled && !IsEnabled() && form_.focus_ == this)
    form_.Run([&] { form_.LoseFocusOf(*this); });
}

bool Site::Focused() const {
  return form_.focus_ == this;
}

// =============================================================================================
// [SECTION] Surface access and the shape
// =============================================================================================
platform::Bitmap* Site::SurfaceBitmap() const {
  return SurfaceDC() ? platform::SurfaceOf(SurfaceDC()) : nullptr;
}

// Reading leaves a copy made by Image sharing the surface's pixels.
const platform::Bitmap* Site::SurfaceToRead() const {
  platform::Bitmap* b = SurfaceBitmap();
  return b ? &b->ForReading() : nullptr;
}

COLORREF Site::SurfacePixel(int x, int y) const {
  const platform::Bitmap* b = SurfaceToRead();
  if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return gdi::CLR_INVALID;
  return b->Row(y)[x] & 0xFFFFFF;
}

std::vector<uint32_t> Site::SurfacePixels() const {
  const platform::Bitmap* b = SurfaceToRead();
  if (!b) return {};
  std::vector<uint32_t> out(b->Pixels());
  for (uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

void Site::FillSurface(COLORREF color) {
  if (platform::Bitmap* b = SurfaceBitmap())
    std::fill_n(b->ForOverwrite().Data(), b->Count(), color);
}

bool Site::WritePng(const std::string& path, std::string* error) const {
  const platform::Bitmap* b = SurfaceToRead();
  if (!b) {
    if (error) *error = "the site " + name_ + " has no surface";
    return false;
  }
  return platform::WritePngFile(path, b->width, b->height, b->Data(), error);
}

// =============================================================================================
// [SECTION] Host: the window and the resolution
// =============================================================================================
gdi::HWND Site::hWnd() {
  Check("hWnd");
  return hwnd_;
}

// =============================================================================================
// [SECTION] Host: ambient properties, reports, window system
// =============================================================================================
String Site::AmbientDisplayName() {
  Check("AmbientDisplayName");
  return FromUtf8(name_);
}
FontRef Site::AmbientFont() {
  Check("AmbientFont");
  return form_.font_;
}
Bool16 Site::AmbientDisplayAsDefault() {
  Check("AmbientDisplayAsDefault");
  return ToBool16(form_.default_ == this);
}

void Site::PropertyChanged(std::string_view key) {
  failures_.Check("PropertyChanged", key);
  // Kept only while journaling: a long run with it off must not grow.
  if (!form_.journalEvents_) return;
  changes_.emplace_back(key);
  form_.Record(*this, EntryKind::PropertyChanged, std::string(key));
}

EventSink& Site::Events() {
  return *dispatcher_;
}

POINT Site::GetCursorPos() {
  Check("GetCursorPos");
  return form_.CursorPos();
}

gdi::HWND Site::WindowFromPoint(POINT screenPoint) {
  Check("WindowFromPoint");
  return form_.WindowFromPoint(screenPoint);
}

void Site::SendKeys(StringView keys) {
  Check("SendKeys");
  if (form_.journalEvents_) {
    form_.Record(*this, EntryKind::Keys, ToUtf8(keys));
    form_.sentKeys_.emplace_back(keys);
  }
  form_.keyQueue_.emplace_back(keys);
  // Outside any notification there is nothing to wait for.
  if (form_.depth_ == 0) form_.PerformKeys();
}

}  // namespace larkspur::headless
