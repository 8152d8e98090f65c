// A control site of the headless form: the Host of one control.
//
// [SECTION] Timers
// [SECTION] Events and the store seen by the control
// [SECTION] Construction and the surface
// [SECTION] Lifecycle notifications
// [SECTION] Window state
// [SECTION] Surface access and the shape
// [SECTION] Host: the control surface and its properties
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
    : form_(form),
      name_(std::move(name)),
      left_(left),
      top_(top),
      hwnd_(hwnd),
      fading_(*this, TimerId::Fading, "timerFading", 50),
      over_(*this, TimerId::Over, "timerOver", 10),
      dispatcher_(std::make_unique<Dispatcher>(*this)) {
  CreateSurface(std::max(width, 0), std::max(height, 0), nullptr);
}

Site::~Site() {
  control_.reset();  // the control may still reach its host while it goes
  form_.Unschedule(fading_);
  form_.Unschedule(over_);
  ReleaseSurface();
}

// A memory context over a 32-bit bitmap, filled with the button face. When `keepFrom` pixels
// are given (the old surface), what fits of them is kept at the top-left. An allocation the
// platform refuses leaves the site without a surface (hDC null): the control's drawing then
// fails by its results, as it would on a real system out of resources.
void Site::CreateSurface(int width, int height, const Site* keepFrom) {
  std::vector<uint32_t> old;
  int oldWidth = 0, oldHeight = 0;
  if (keepFrom) {
    if (const platform::Bitmap* b = keepFrom->SurfaceBitmap()) {
      old = b->pixels;
      oldWidth = b->width;
      oldHeight = b->height;
    }
  }
  ReleaseSurface();
  width_ = width;
  height_ = height;
  shapeValid_ = false;
  dc_ = gdi::CreateCompatibleDC(gdi::HDC{});
  if (!dc_ || width <= 0 || height <= 0) return;
  bitmap_ = gdi::CreateCompatibleBitmap(gdi::HDC{}, width, height);
  if (!bitmap_) {
    ReleaseSurface();  // a context over no bitmap would only hide the failure
    return;
  }
  oldBitmap_ = gdi::SelectObject(dc_, bitmap_);
  platform::Bitmap* b = platform::Resolve(bitmap_);
  if (!b) return;
  std::fill(b->pixels.begin(), b->pixels.end(), Translate(kButtonFace, 0xC0C0C0));
  const int w = std::min(width, oldWidth), h = std::min(height, oldHeight);
  for (int y = 0; y < h; ++y) std::copy_n(old.data() + size_t(y) * size_t(oldWidth), w, b->Row(y));
}

void Site::ReleaseSurface() {
  if (dc_) {
    if (oldBitmap_) gdi::SelectObject(dc_, oldBitmap_);
    gdi::DeleteDC(dc_);
  }
  if (bitmap_) gdi::DeleteObject(bitmap_);
  dc_ = {};
  bitmap_ = {};
  oldBitmap_ = {};
}

void Site::Move(int left, int top) {
  left_ = left;
  top_ = top;
}

void Site::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  CreateSurface(width, height, this);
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

void Site::SetEnabledState(Bool16 value) {
  const bool wasEnabled = IsEnabled();
  props_.enabled = value;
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
  return bitmap_ ? platform::Resolve(bitmap_) : nullptr;
}

COLORREF Site::SurfacePixel(int x, int y) const {
  const platform::Bitmap* b = SurfaceBitmap();
  if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return gdi::CLR_INVALID;
  return b->pixels[size_t(y) * size_t(b->width) + size_t(x)] & 0xFFFFFF;
}

std::vector<uint32_t> Site::SurfacePixels() const {
  const platform::Bitmap* b = SurfaceBitmap();
  if (!b) return {};
  std::vector<uint32_t> out(b->pixels);
  for (uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

void Site::FillSurface(COLORREF color) {
  if (platform::Bitmap* b = SurfaceBitmap()) std::fill(b->pixels.begin(), b->pixels.end(), color);
}

bool Site::WritePng(const std::string& path, std::string* error) const {
  const platform::Bitmap* b = SurfaceBitmap();
  if (!b) {
    if (error) *error = "the site " + name_ + " has no surface";
    return false;
  }
  return platform::WritePngFile(path, b->width, b->height, b->pixels.data(), error);
}

// The window's shape while BackStyle is 0: the pixels of the mask picture that differ from the
// mask colour. A mask smaller than the site leaves the rest out; no mask (or an empty one)
// leaves the whole site out, so a transparent control that never set a mask is see-through.
const std::vector<uint8_t>& Site::Shape() {
  const PictureRef& mask = props_.maskPicture;
  if (shapeValid_ && shapePicture_ == mask && shapeColor_ == props_.maskColor &&
      shape_.size() == size_t(width_) * size_t(height_))
    return shape_;
  shape_.assign(size_t(width_) * size_t(height_), 0);
  shapePicture_ = mask;
  shapeColor_ = props_.maskColor;
  shapeValid_ = true;
  if (!mask) return shape_;
  COLORREF key = 0;
  const bool hasKey = OleTranslateColor(props_.maskColor, gdi::HPALETTE{}, &key) == S_OK;
  auto fill = [&](int w, int h, auto included) {
    const int cw = std::min(w, width_), ch = std::min(h, height_);
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        shape_[size_t(y) * size_t(width_) + size_t(x)] = included(x, y) ? 1 : 0;
  };
  if (mask->Type() == PICTYPE_BITMAP) {
    platform::Bitmap* b = platform::Resolve(gdi::HBITMAP{mask->Handle()});
    if (!b) return shape_;
    if (b->Mono()) {
      fill(b->width, b->height, [&](int x, int y) {
        const COLORREF c = b->bits[size_t(y) * size_t(b->width) + size_t(x)] ? 0xFFFFFF : 0;
        return !hasKey || c != key;
      });
    } else {
      fill(b->width, b->height, [&](int x, int y) {
        return !hasKey || (b->pixels[size_t(y) * size_t(b->width) + size_t(x)] & 0xFFFFFF) != key;
      });
    }
  } else if (mask->Type() == PICTYPE_ICON) {
    platform::Icon* icon = platform::Resolve(gdi::HICON{mask->Handle()});
    if (!icon) return shape_;
    fill(icon->width, icon->height, [&](int x, int y) {
      const size_t i = size_t(y) * size_t(icon->width) + size_t(x);
      const bool opaque =
          icon->hasAlpha ? (icon->color[i] >> 24) != 0 : (icon->mask.empty() || icon->mask[i] == 0);
      return opaque && (!hasKey || (icon->color[i] & 0xFFFFFF) != key);
    });
  }
  return shape_;
}

bool Site::ShapeContains(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  if (props_.backStyle != 0) return true;
  return Shape()[size_t(y) * size_t(width_) + size_t(x)] != 0;
}

// =============================================================================================
// [SECTION] Host: the control surface and its properties
// =============================================================================================
namespace {

// Pixels per unit of each scale mode at `dpi`; 0 for a mode that has no fixed size.
double PixelsPerUnit(int16_t scale, int dpi, bool vertical) {
  switch (scale) {
    case 0:  // user scale: the control surface's own, which is the pixel
    case vbPixels:
      return 1.0;
    case vbTwips:
      return dpi / 1440.0;
    case 2:
      return dpi / 72.0;  // points
    case 4:
      return (vertical ? 240.0 : 120.0) * dpi / 1440;  // characters of the system font
    case 5:
      return dpi;  // inches
    case 6:
      return dpi / 25.4;  // millimetres
    case 7:
      return dpi / 2.54;  // centimetres
    case vbHimetric:
      return dpi / 2540.0;
    default:
      return 0.0;
  }
}

float Convert(float value, int16_t from, int16_t to, int dpi, bool vertical, const char* what) {
  const double f = PixelsPerUnit(from, dpi, vertical), t = PixelsPerUnit(to, dpi, vertical);
  if (f == 0.0 || t == 0.0)
    throw HostError(std::string(what) + ": invalid scale mode", E_INVALIDARG);
  return float(double(value) * f / t);
}

}  // namespace

float Site::ScaleWidth() {
  Check("ScaleWidth");
  return float(width_);
}
float Site::ScaleHeight() {
  Check("ScaleHeight");
  return float(height_);
}
float Site::ScaleX(float width, int16_t fromScale, int16_t toScale) {
  Check("ScaleX");
  return Convert(width, fromScale, toScale, form_.dpi_, false, "ScaleX");
}
float Site::ScaleY(float height, int16_t fromScale, int16_t toScale) {
  Check("ScaleY");
  return Convert(height, fromScale, toScale, form_.dpi_, true, "ScaleY");
}
gdi::HDC Site::hDC() {
  Check("hDC");
  return dc_;
}
gdi::HWND Site::hWnd() {
  Check("hWnd");
  return hwnd_;
}

Bool16 Site::Enabled() {
  Check("Enabled");
  return props_.enabled;
}
void Site::SetEnabled(Bool16 value) {
  Check("SetEnabled");
  SetEnabledState(value);
}
int16_t Site::MousePointer() {
  Check("MousePointer");
  return props_.mousePointer;
}
void Site::SetMousePointer(int16_t value) {
  Check("SetMousePointer");
  props_.mousePointer = value;
}
PictureRef Site::MouseIcon() {
  Check("MouseIcon");
  return props_.mouseIcon;
}
void Site::SetMouseIcon(PictureRef value) {
  Check("SetMouseIcon");
  props_.mouseIcon = std::move(value);
}
Bool16 Site::RightToLeft() {
  Check("RightToLeft");
  return props_.rightToLeft;
}
void Site::SetRightToLeft(Bool16 value) {
  Check("SetRightToLeft");
  props_.rightToLeft = value;
}
String Site::AccessKeys() {
  Check("AccessKeys");
  return props_.accessKeys;
}
void Site::SetAccessKeys(StringView value) {
  Check("SetAccessKeys");
  props_.accessKeys = String(value);
}
Bool16 Site::AutoRedraw() {
  Check("AutoRedraw");
  return props_.autoRedraw;
}
void Site::SetAutoRedraw(Bool16 value) {
  Check("SetAutoRedraw");
  props_.autoRedraw = value;
}
int16_t Site::BackStyle() {
  Check("BackStyle");
  return props_.backStyle;
}
void Site::SetBackStyle(int16_t value) {
  Check("SetBackStyle");
  props_.backStyle = value;
}
OLE_COLOR Site::MaskColor() {
  Check("MaskColor");
  return props_.maskColor;
}
void Site::SetMaskColor(OLE_COLOR value) {
  Check("SetMaskColor");
  props_.maskColor = value;
}
PictureRef Site::MaskPicture() {
  Check("MaskPicture");
  return props_.maskPicture;
}
void Site::SetMaskPicture(PictureRef value) {
  Check("SetMaskPicture");
  props_.maskPicture = std::move(value);
}

PictureRef Site::Image() {
  Check("Image");
  if (props_.autoRedraw == kFalse) return MakeEmptyPicture();
  const platform::Bitmap* b = SurfaceBitmap();
  if (!b) return MakeEmptyPicture();
  const gdi::HBITMAP copy = platform::CreateBitmap32(b->width, b->height, b->pixels.data());
  if (!copy) throw HostError("Image: out of resources");
  PictureRef picture = Picture::FromBitmap(copy, b->width, b->height);
  if (!picture) {
    gdi::DeleteObject(copy);
    throw HostError("Image: out of resources");
  }
  return picture;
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
  changes_.emplace_back(key);
  if (form_.journalEvents_) form_.Record(*this, EntryKind::PropertyChanged, std::string(key));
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
  if (form_.journalEvents_) form_.Record(*this, EntryKind::Keys, ToUtf8(keys));
  form_.sentKeys_.emplace_back(keys);
  form_.keyQueue_.emplace_back(keys);
  // Outside any notification there is nothing to wait for.
  if (form_.depth_ == 0) form_.PerformKeys();
}

}  // namespace larkspur::headless
