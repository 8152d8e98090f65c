// WebSite: what the browser gives a Button, on the shared site base.
//
// [SECTION] Window handles
// [SECTION] Events raised by the button
// [SECTION] Construction and the window
// [SECTION] The pointer
// [SECTION] Painting, failures and timers
// [SECTION] Host-held properties: state, shape, cursor
// [SECTION] Accessibility
// [SECTION] Host: ambient properties, reports, window system
#include "hosts/web/web_host.h"

#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <larkspur/accessible.h>
#include <larkspur/cursors.h>
#include <larkspur/formfile/event_line.h>
#include <larkspur/pixels.h>
#include <larkspur/resolution.h>

#include "common/decimal.h"
#include "hosts/web/dom.h"

namespace larkspur::web {

// =============================================================================================
// [SECTION] Window handles
// =============================================================================================
// The button compares the window under the pointer with its own: every site has a handle, and
// whatever else of the page lies under the pointer answers as one other window.
namespace {

WindowHandles& Handles() {
  static WindowHandles table(0x30010);
  return table;
}

std::unordered_map<int, WebSite*>& SitesById() {
  static std::unordered_map<int, WebSite*> sites;
  return sites;
}

const char kPage = 0;  // the page around the sites, as a window of its own

}  // namespace

// =============================================================================================
// [SECTION] Events raised by the button
// =============================================================================================
namespace {

// Hands each event to the page's listeners, with the line `larkspur play` would print for it;
// what a listener changed comes back in the by-reference arguments.
class PageEvents final : public EventSink {
 public:
  explicit PageEvents(WebSite& site) : site_(site) {}
  void Click() override { Raise("Click"); }
  void DblClick() override { Raise("DblClick"); }
  void FadeCycleEnd() override { Raise("FadeCycleEnd"); }
  void MouseOver() override { Raise("MouseOver"); }
  void MouseOut() override { Raise("MouseOut"); }
  void KeyDown(int16_t& code, int16_t& shift) override {
    Raise("KeyDown", formfile::KeyArgs(code, shift), &code, &shift);
  }
  void KeyPress(int16_t& ascii) override {
    Raise("KeyPress", formfile::KeyAsciiArgs(ascii), &ascii);
  }
  void KeyUp(int16_t& code, int16_t& shift) override {
    Raise("KeyUp", formfile::KeyArgs(code, shift), &code, &shift);
  }
  void MouseDown(int16_t& b, int16_t& s, float& x, float& y) override {
    Raise("MouseDown", formfile::MouseArgs(b, s, x, y), &b, &s, &x, &y);
  }
  void MouseMove(int16_t& b, int16_t& s, float& x, float& y) override {
    Raise("MouseMove", formfile::MouseArgs(b, s, x, y), &b, &s, &x, &y);
  }
  void MouseUp(int16_t& b, int16_t& s, float& x, float& y) override {
    Raise("MouseUp", formfile::MouseArgs(b, s, x, y), &b, &s, &x, &y);
  }

 private:
  void Raise(const char* event, const formfile::EventArgs& args = {}, int16_t* code = nullptr,
             int16_t* shift = nullptr, float* x = nullptr, float* y = nullptr) {
    const std::string line = formfile::EventLine(site_.Form().Now(), site_.Name(), event, args);
    larkspur_dom_event(site_.Id(), event, line.c_str(), code, shift, x, y);
  }

  WebSite& site_;
};

constexpr OLE_COLOR kButtonFace = 0x8000000F;

COLORREF ButtonFace() {
  COLORREF rgb = 0xC0C0C0;
  if (OleTranslateColor(kButtonFace, gdi::HPALETTE{}, &rgb) != S_OK) return 0xC0C0C0;
  return rgb;
}

// How long apart two presses of a double click may be, as the platform has it by default.
constexpr double kDoubleClickMs = 500;

}  // namespace

// =============================================================================================
// [SECTION] Construction and the window
// =============================================================================================
WebSite::WebSite(WebForm& form, int id, const formfile::ControlDescription& d)
    : SiteBase(d.name, ScaleDesignLength(d.width, form.Dpi()),
               ScaleDesignLength(d.height, form.Dpi()), ButtonFace(), form.Dpi()),
      form_(form),
      id_(id),
      left_(d.left),
      top_(d.top),
      width_(d.width),
      height_(d.height),
      events_(std::make_unique<PageEvents>(*this)) {
  SetWindowHandle(Handles().HandleOf(this));
  SetHostEvents(nullptr, events_.get());
  SitesById()[id_] = this;
}

WebSite* WebSite::FromId(int id) {
  const auto it = SitesById().find(id);
  return it == SitesById().end() ? nullptr : it->second;
}

WebSite::~WebSite() {
  finishing_ = true;
  DestroyControl();  // the button may still reach its host while it goes
  form_.Forget(*this);
  Handles().Forget(this);
  SitesById().erase(id_);
}

void WebSite::Start(MemoryPropertyBag& properties) {
  SetControl([](Host& host) { return std::make_unique<Button>(host); });
  Load(properties);
  ApplyState();
}

// Loading and saving let a failure through to the form that asked; anything else is the
// page's event loop, which reports it and goes on.
void WebSite::Deliver(const NotificationArgs& args, SendAction send) {
  form_.Run([&] {
    if (args.what == Notification::ReadProperties || args.what == Notification::WriteProperties)
      send();
    else
      SiteBase::Deliver(args, send);
  });
}

void WebSite::FollowRatio() {
  const int dpi = form_.Dpi();
  const Followed followed =
      SurfaceToWindow(ScaleDesignLength(width_, dpi), ScaleDesignLength(height_, dpi), dpi);
  ApplyShape();  // the clip path is in CSS pixels
  NotifyFollowed(followed);
}

void WebSite::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!visible) {
    held_ = 0;
    larkspur_dom_release_pointer(id_);
    if (Focused()) larkspur_dom_focus(id_, 0);
  }
  ApplyState();
  if (!Started() || Terminated()) return;
  if (visible) {
    NotifyShow();
  } else {
    NotifyHide();
  }
}

void WebSite::SetTabStop(bool tabStop) {
  tabStop_ = tabStop;
  ApplyState();
}

bool WebSite::TakesInput() const {
  return visible_ && IsEnabled() && Started() && !Terminated() && !form_.Closing();
}

bool WebSite::Focused() const {
  return form_.Focused() == this;
}

void WebSite::Terminating() {
  held_ = 0;
  larkspur_dom_release_pointer(id_);
  if (Focused()) larkspur_dom_focus(id_, 0);
}

// =============================================================================================
// [SECTION] The pointer
// =============================================================================================
// Notifications carry device pixels, counted from the canvas's top-left device pixel.
float WebSite::ToSurface(double css) const {
  return float(std::floor(css * form_.Ratio()));
}

bool WebSite::UnderPointer() {
  return WindowFromPoint(GetCursorPos()) == WindowHandle();
}

void WebSite::PointerMoved(int16_t buttons, int16_t shift, double x, double y) {
  if (!TakesInput()) return;
  ++movesHeard_;
  lastX_ = ToSurface(x);
  lastY_ = ToSurface(y);
  form_.Run([&] { MouseMove(buttons, shift, lastX_, lastY_); });
}

namespace {

struct Entry {
  int site;
  uint64_t heard;
  int16_t buttons, shift;
  double x, y;
};

}  // namespace

// The browser reports an entry without a move when the page changed under a resting pointer
// (a button shown or uncovered there): the move follows once the entry's own events are
// through, unless a move of the browser's came with them.
void WebSite::PointerEntered(int16_t buttons, int16_t shift, double x, double y) {
  auto* entry = new Entry{id_, movesHeard_, buttons, shift, x, y};
  emscripten_set_timeout(
      [](void* data) {
        const std::unique_ptr<Entry> e(static_cast<Entry*>(data));
        const auto it = SitesById().find(e->site);
        if (it == SitesById().end()) return;
        WebSite& site = *it->second;
        if (site.movesHeard_ != e->heard || !site.TakesInput() || !site.UnderPointer()) return;
        site.form_.Run([&] {
          site.PointerAt(e->buttons, e->shift, site.ToSurface(e->x), site.ToSurface(e->y));
        });
      },
      0, entry);
}

// A leave while the pointer still rests over the window's shape (something placed over it, the
// button hidden) is no leave of the pointer's: its next move there at the same place is none.
void WebSite::PointerLeft(double x, double y) {
  const int sx = int(ToSurface(x)), sy = int(ToSurface(y));
  if (sx >= 0 && sy >= 0 && sx < SurfaceWidth() && sy < SurfaceHeight() && ShapeContains(sx, sy))
    return;
  SiteBase::PointerLeft();
}

//   input                              notification
//   press (a jump onto the button)     MouseMove first, then as below
//   press                              MouseDown (the primary button focuses first)
//   second press, same button, site,   DblClick; its release gives no click
//     within the time and the slop
//   release of a button pressed here   MouseUp, then Click over the window
//   release of one pressed elsewhere   nothing: the release is not this window's
void WebSite::PointerPressed(int16_t button, int16_t held, int16_t shift, double x, double y,
                             double time, int slop) {
  if (!TakesInput()) return;
  const float sx = ToSurface(x), sy = ToSurface(y);
  lastX_ = sx;
  lastY_ = sy;
  form_.Run([&] {
    PointerAt(held, shift, sx, sy);
    if (!TakesInput()) return;  // the move may have disabled or hidden it
    std::optional<WebForm::Press>& last = form_.LastPress();
    const bool isDouble = last && last->site == this && last->button == button &&
                          time - last->time <= kDoubleClickMs &&
                          std::abs(sx - last->x) <= float(slop) &&
                          std::abs(sy - last->y) <= float(slop);
    if (isDouble) {
      last.reset();  // a third press starts a new click
    } else {
      last = WebForm::Press{this, button, time, sx, sy};
    }
    held_ = int16_t(held_ | button);
    if (button == kLeftButton && !Focused()) form_.Focus(*this);
    if (isDouble) {
      DoubleClick(button);
    } else {
      MouseDown(button, shift, sx, sy);
    }
  });
}

void WebSite::PointerReleased(int16_t button, int16_t shift, double x, double y) {
  if ((held_ & button) == 0) return;
  held_ = int16_t(held_ & ~button);
  if (!TakesInput()) return;
  form_.Run([&] {
    MouseUp(button, shift, ToSurface(x), ToSurface(y), [this] { return UnderPointer(); });
  });
}

void WebSite::PointerCancelled(int16_t shift) {
  const int16_t held = held_;
  held_ = 0;
  if (!TakesInput()) return;
  form_.Run([&] {
    for (int16_t b : {kLeftButton, kRightButton, kMiddleButton})
      if (held & b) MouseUp(b, shift, lastX_, lastY_, [] { return false; });
  });
}

// =============================================================================================
// [SECTION] Painting, failures and timers
// =============================================================================================
// The surface's COLORREF pixels are the bytes R, G, B and one unused: the canvas's order, so
// only the alpha byte needs setting, in the one pass that packs the changed rectangle. While
// BackStyle is 0 the pixels outside the shape are see-through.
void WebSite::SurfaceChanged(const RECT& area) {
  if (!control()) return;
  Paint(area);
  // Every visible change ends in a repaint, so this is where assistive technology hears of it.
  ApplyAccessible();
}


void WebSite::Paint(const RECT& area) {
  const SurfacePixels p = Pixels();
  if (!p) return;
  const int x0 = std::max(0, int(area.left)), y0 = std::max(0, int(area.top));
  const int x1 = std::min(p.width, int(area.right)), y1 = std::min(p.height, int(area.bottom));
  if (x0 >= x1 || y0 >= y1) return;
  // The canvas's copy of the whole surface, of which the changed rectangle is written and handed
  // over (the page keeps one ImageData over it while it stays where it is).
  rgba_.resize(size_t(p.width) * size_t(p.height));
  const auto copy = [&](int x, int y, size_t count) {
    const size_t at = size_t(y) * size_t(p.width) + size_t(x);
    CopyToRgba(p.data + at, rgba_.data() + at, count);
  };
  if (x0 == 0 && x1 == p.width) {
    copy(0, y0, size_t(p.width) * size_t(y1 - y0));  // whole rows: one run of pixels
  } else {
    for (int y = y0; y < y1; ++y) copy(x0, y, size_t(x1 - x0));
  }
  if (Props().backStyle == 0 && !ShapeIsFull()) {
    // See-through outside the shape: the gaps between each row's runs.
    const std::vector<ShapeRun>& runs = ShapeRuns();
    auto run = std::lower_bound(runs.begin(), runs.end(), y0,
                                [](const ShapeRun& r, int y) { return r.y < y; });
    for (int y = y0; y < y1; ++y) {
      uint32_t* row = rgba_.data() + size_t(y) * size_t(p.width);
      int x = x0;  // the pixels before x are done
      for (; run != runs.end() && run->y == y; ++run) {
        const int from = std::clamp(run->x0, x, x1);
        std::fill(row + x, row + from, 0u);
        x = std::clamp(run->x1, from, x1);
      }
      std::fill(row + x, row + x1, 0u);
    }
  }
  larkspur_dom_paint(id_, p.width, p.height, reinterpret_cast<const uint8_t*>(rgba_.data()), x0, y0,
                     x1 - x0, y1 - y0);
}

void WebSite::NotificationFailed(const NotificationArgs& args, const std::string& message) {
  if (finishing_) return;
  const std::string detail = std::string(NameOf(args.what)) + ": " + message;
  larkspur_dom_report(id_, "HostFailure", detail.c_str());
}

void WebSite::TimerChanged(HostTimer& timer, TimerChange /*change*/) {
  form_.TimerChanged(*this, timer);
}

// =============================================================================================
// [SECTION] Host-held properties: state, shape, cursor
// =============================================================================================
void WebSite::HostPropertyChanged(HostProperty which, const HostProperties& before) {
  switch (which) {
    case HostProperty::Enabled:
      if ((before.enabled != kFalse) == IsEnabled()) break;
      if (!IsEnabled()) {
        // A disabled window hears nothing more of the pointer, and gives up the focus: the form
        // is left with no button focused.
        held_ = 0;
        larkspur_dom_release_pointer(id_);
        if (Focused()) larkspur_dom_focus(id_, 0);
      }
      ApplyState();
      ApplyAccessible();
      break;
    case HostProperty::MousePointer:
    case HostProperty::MouseIcon:
      ApplyCursor();
      break;
    case HostProperty::BackStyle:
    case HostProperty::MaskColor:
    case HostProperty::MaskPicture:
      ApplyShape();
      break;
    case HostProperty::AccessKeys:
      ApplyAccessible(true);
      break;
    default:
      break;
  }
}

void WebSite::ApplyState() {
  larkspur_dom_state(id_, visible_, IsEnabled(), tabStop_);
}

// While BackStyle is 0 the window is the button's shape: drawing, the pointer and the element
// under it follow it, and the see-through pixels belong to what lies behind. The runs become
// rectangles, rows with the same runs merged, as a clip path in CSS pixels.
void WebSite::ApplyShape() {
  const RECT whole{0, 0, SurfaceWidth(), SurfaceHeight()};
  if (Props().backStyle != 0 || SurfaceWidth() <= 0 || SurfaceHeight() <= 0) {
    if (appliedShape_ != 0) {
      larkspur_dom_shape(id_, "");
      Paint(whole);  // opaque again
    }
    appliedShape_ = 0;
    return;
  }
  const std::vector<ShapeRun>& runs = ShapeRuns();  // brings ShapeVersion up to date
  const double ratio = form_.Ratio();
  // A transparent button hands over a new mask picture with every repaint, and its shape rarely
  // changes: the clip path is made again only when it did.
  if (ShapeVersion() == appliedShape_ && ratio == appliedRatio_) return;
  appliedShape_ = ShapeVersion();
  appliedRatio_ = ratio;
  const auto number = [ratio](int v) {
    char buf[32];
    const auto r = decimal::ToChars(buf, buf + sizeof buf, double(v) / ratio);
    return std::string(buf, r.ptr);
  };
  std::string path;
  for (size_t i = 0; i < runs.size();) {
    // The rows below with the same runs as this one's row.
    size_t rowEnd = i;
    while (rowEnd < runs.size() && runs[rowEnd].y == runs[i].y) ++rowEnd;
    const size_t count = rowEnd - i;
    int bottom = runs[i].y + 1;
    size_t next = rowEnd;
    for (;;) {
      size_t j = next;
      while (j < runs.size() && runs[j].y == bottom) ++j;
      if (j - next != count || runs[next].y != bottom) break;
      bool same = true;
      for (size_t k = 0; k < count && same; ++k)
        same = runs[next + k].x0 == runs[i + k].x0 && runs[next + k].x1 == runs[i + k].x1;
      if (!same) break;
      ++bottom;
      next = j;
      if (next >= runs.size()) break;
    }
    for (size_t k = i; k < rowEnd; ++k)
      path += "M" + number(runs[k].x0) + " " + number(runs[k].y) + "H" + number(runs[k].x1) +
              "V" + number(bottom) + "H" + number(runs[k].x0) + "Z";
    i = next;
  }
  // An empty path would mean no clipping at all; a point leaves nothing.
  if (path.empty()) path = "M0 0";
  larkspur_dom_shape(id_, ("path('" + path + "')").c_str());
  // The surface was painted before the control handed over the shape of its new pixels.
  Paint(whole);
}

namespace {

// The CSS cursor of each shape the platform names (Default: the form's own).
const char* CssCursor(Cursor cursor) {
  switch (cursor) {
    case Cursor::Arrow: return "default";
    case Cursor::Cross: return "crosshair";
    case Cursor::IBeam: return "text";
    case Cursor::Size: return "move";
    case Cursor::SizeNESW: return "nesw-resize";
    case Cursor::SizeNS: return "ns-resize";
    case Cursor::SizeNWSE: return "nwse-resize";
    case Cursor::SizeWE: return "ew-resize";
    case Cursor::UpArrow: return "default";  // a picture of its own, this when it is refused
    case Cursor::Hourglass: return "wait";
    case Cursor::NoDrop: return "no-drop";
    case Cursor::ArrowHourglass: return "progress";
    case Cursor::ArrowQuestion: return "help";
    case Cursor::SizeAll: return "move";
    default: return "";
  }
}

// Browsers refuse cursor pictures larger than this on a side.
constexpr int kMaxCursorSide = 128;

// A picture larger than a browser takes, scaled down to fit (nearest pixel), its hot spot with it.
CursorImage Fitted(CursorImage image) {
  const int side = std::max(image.width, image.height);
  if (side <= kMaxCursorSide) return image;
  CursorImage out;
  out.width = std::max(1, image.width * kMaxCursorSide / side);
  out.height = std::max(1, image.height * kMaxCursorSide / side);
  out.hotX = image.hotX * out.width / image.width;
  out.hotY = image.hotY * out.height / image.height;
  out.argb.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.argb[size_t(y) * size_t(out.width) + size_t(x)] =
          image.argb[size_t(y * image.height / out.height) * size_t(image.width) +
                     size_t(x * image.width / out.width)];
  return out;
}

}  // namespace

void WebSite::ApplyCursor() {
  const Cursor cursor = CursorOf(Props().mousePointer);
  CursorImage image;
  if (cursor == Cursor::Icon) image = IconCursorImage();
  if (cursor == Cursor::UpArrow) image = UpArrowCursorImage();
  if (cursor == Cursor::Custom) image = Fitted(CursorImageOf(Props().mouseIcon));
  if (image) {
    larkspur_dom_cursor(id_, "default", image.argb.data(), image.width, image.height, image.hotX,
                        image.hotY);
  } else {
    larkspur_dom_cursor(id_, CssCursor(cursor), nullptr, 0, 0, 0, 0);
  }
}

// =============================================================================================
// [SECTION] Accessibility
// =============================================================================================
// Told only when something changed. Every repaint asks for the states (a click toggles without
// a report); the name and the shortcut are made again only when the caption or the access keys
// changed (`names`).
void WebSite::ApplyAccessible(bool names) {
  if (!control() || !Started() || Terminated()) return;
  Button& b = button();
  Accessible now = accessible_;
  if (names || accessible_.pressed == -2) {
    // A button that shows only a picture would have no name at all: it goes by its own name.
    now.name = AccessibleName(b.get_Caption());
    if (now.name.empty()) now.name = FromUtf8(Name());
    now.shortcut = AccessibleShortcut(Props().accessKeys);
  }
  now.pressed = IsTrue(b.get_ToggleMode()) ? (b.get_ToggleValue() != kFalse ? 1 : 0) : -1;
  now.disabled = IsEnabled() ? 0 : 1;
  if (now == accessible_) return;
  accessible_ = std::move(now);
  larkspur_dom_accessible(id_, ToUtf8(accessible_.name).c_str(), accessible_.shortcut.c_str(),
                          accessible_.pressed, accessible_.disabled);
}

// =============================================================================================
// [SECTION] Host: ambient properties, reports, window system
// =============================================================================================
FontRef WebSite::AmbientFont() {
  return form_.Font();
}

Bool16 WebSite::AmbientDisplayAsDefault() {
  return ToBool16(form_.Default() == this);
}

void WebSite::PropertyChanged(std::string_view key) {
  if (key == "Caption") ApplyAccessible(true);
  larkspur_dom_report(id_, "PropertyChanged", std::string(key).c_str());
}

// The page's viewport stands for the screen, in device pixels; a pointer outside it is nowhere
// the page can see.
POINT WebSite::GetCursorPos() {
  double x = 0, y = 0;
  if (!larkspur_dom_pointer(&x, &y)) return {-0x40000000, -0x40000000};
  const double ratio = form_.Ratio();
  return {int32_t(std::floor(x * ratio)), int32_t(std::floor(y * ratio))};
}

gdi::HWND WebSite::WindowFromPoint(POINT screenPoint) {
  const double ratio = form_.Ratio();
  const int at = larkspur_dom_element_at((screenPoint.x + 0.5) / ratio, (screenPoint.y + 0.5) / ratio);
  if (at < 0) return {};  // nothing of the page: the desktop
  if (at > 0)
    if (const auto it = SitesById().find(at); it != SitesById().end())
      return it->second->WindowHandle();
  return Handles().HandleOf(&kPage);
}

// The keystroke service: the focus moves once the notification that asked has returned.
void WebSite::SendKeys(StringView keys) {
  form_.QueueKeys(keys);
}

}  // namespace larkspur::web
