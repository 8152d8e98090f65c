// The headless form: sites, the window tree, the user's input, the clock and composition.
//
// [SECTION] Construction and the form's own properties
// [SECTION] Sites and plain windows
// [SECTION] The window tree
// [SECTION] Running notifications and the keystroke service
// [SECTION] Focus
// [SECTION] Mouse
// [SECTION] Keyboard
// [SECTION] The clock
// [SECTION] Composition
// [SECTION] The journal
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "common/chars.h"
#include "hosts/headless/journal.h"
#include "larkspur/headless/form.h"
#include "larkspur/resolution.h"
#include "platform/objects.h"
#include "platform/png.h"

namespace larkspur::headless {

namespace {

void CheckDpi(int dpi) {
  if (!gdi::ValidDpi(dpi))
    throw std::invalid_argument("dpi must be between " + std::to_string(gdi::kMinDpi) + " and " +
                                std::to_string(gdi::kMaxDpi));
}

bool Inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

// =============================================================================================
// [SECTION] Construction and the form's own properties
// =============================================================================================
Form::Form(int width, int height, int dpi)
    : width_(width), height_(height), font_(MakeFont(u"MS Sans Serif", 8.25)) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("form size must be positive");
  CheckDpi(dpi);
  hwnd_ = NextHandle();
  dpi_ = dpi;
}

Form::~Form() {
  for (auto& site : sites_) {
    try {
      site->Terminate();
    } catch (const HostError&) {
      // The form goes anyway; a control that refuses to end cannot stop that.
    }
  }
  for (auto& site : sites_) site->control_.reset();
  sites_.clear();
}

void Form::Resize(int width, int height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("form size must be positive");
  width_ = width;
  height_ = height;
}

void Form::SetDpi(int dpi) {
  CheckDpi(dpi);
  dpi_ = dpi;
  for (Site* site : Sites())
    site->SetSurfaceResolution(dpi);
}

int Form::DesignWidth() const {
  return designSize_ ? DesignLengthOf(width_, dpi_, designSize_->width)
                     : DesignLengthOf(width_, dpi_);
}

int Form::DesignHeight() const {
  return designSize_ ? DesignLengthOf(height_, dpi_, designSize_->height)
                     : DesignLengthOf(height_, dpi_);
}

void Form::SetFont(FontRef font) {
  if (const char* fault = font ? FontFault(*font) : nullptr)
    throw HostError(std::string("invalid property value: ") + fault, CTL_E_INVALIDPROPERTYVALUE);
  font_ = std::move(font);
  for (Site* site : Sites())
    if (site->started_ && !site->terminated_) site->AmbientChanged("Font");
}

void Form::SetDefault(Site* site) {
  Site* old = default_;
  if (old == site) return;
  default_ = site;
  if (old && old->started_ && !old->terminated_) old->AmbientChanged("DisplayAsDefault");
  if (site && site->started_ && !site->terminated_) site->AmbientChanged("DisplayAsDefault");
}

// =============================================================================================
// [SECTION] Sites and plain windows
// =============================================================================================
gdi::HWND Form::NextHandle() {
  nextHandle_ += 0x10;  // handles that look like handles, never 0
  return gdi::HWND{nextHandle_};
}

Site& Form::AddSite(std::string name, int left, int top, int width, int height,
                    const ControlFactory& factory) {
  std::unique_ptr<Site> site(
      new Site(*this, std::move(name), left, top, width, height, NextHandle()));
  site->control_ = factory(*site);
  if (!site->control_) throw std::invalid_argument("the control factory made no control");
  Site* s = site.get();
  sites_.push_back(std::move(site));
  zorder_.push_back({s, nullptr});
  tabOrder_.push_back(s);
  return *s;
}

void Form::RemoveSite(Site& site) {
  try {
    site.Terminate();
  } catch (const HostError&) {
    // Removed anyway.
  }
  if (focus_ == &site) focus_ = nullptr;
  if (capture_ == &site) capture_ = nullptr, held_ = 0;
  if (default_ == &site) default_ = nullptr;
  if (cancel_ == &site) cancel_ = nullptr;
  if (lastPress_.site == &site) lastPress_ = {};
  std::erase_if(zorder_, [&](const ZEntry& z) { return z.site == &site; });
  std::erase(tabOrder_, &site);
  std::erase_if(sites_, [&](const std::unique_ptr<Site>& s) { return s.get() == &site; });
}

Site* Form::FindSite(std::string_view name) {
  for (auto& s : sites_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

Site* Form::SiteOf(gdi::HWND window) {
  for (auto& s : sites_)
    if (s->hwnd_ == window) return s.get();
  return nullptr;
}

std::vector<Site*> Form::Sites() const {
  std::vector<Site*> out;
  for (const ZEntry& z : zorder_)
    if (z.site) out.push_back(z.site);
  return out;
}

std::vector<Site*> Form::TabOrder() const {
  return tabOrder_;
}

void Form::SetTabIndex(Site& site, int index) {
  std::erase(tabOrder_, &site);
  index = std::clamp(index, 0, int(tabOrder_.size()));
  tabOrder_.insert(tabOrder_.begin() + index, &site);
}

void Form::BringToFront(Site& site) {
  auto it = std::find_if(zorder_.begin(), zorder_.end(),
                         [&](const ZEntry& z) { return z.site == &site; });
  if (it == zorder_.end()) return;
  ZEntry e = *it;
  zorder_.erase(it);
  zorder_.push_back(e);
}

void Form::SendToBack(Site& site) {
  auto it = std::find_if(zorder_.begin(), zorder_.end(),
                         [&](const ZEntry& z) { return z.site == &site; });
  if (it == zorder_.end()) return;
  ZEntry e = *it;
  zorder_.erase(it);
  zorder_.insert(zorder_.begin(), e);
}

gdi::HWND Form::AddWindow(RECT bounds, COLORREF color) {
  auto w = std::make_unique<PlainWindow>();
  w->hwnd = NextHandle();
  w->bounds = bounds;
  w->color = color;
  zorder_.push_back({nullptr, w.get()});
  windows_.push_back(std::move(w));
  return windows_.back()->hwnd;
}

Form::PlainWindow* Form::FindWindow(gdi::HWND window) {
  for (auto& w : windows_)
    if (w->hwnd == window) return w.get();
  return nullptr;
}

void Form::MoveWindow(gdi::HWND window, RECT bounds) {
  if (PlainWindow* w = FindWindow(window)) w->bounds = bounds;
}
void Form::ShowWindow(gdi::HWND window, bool visible) {
  if (PlainWindow* w = FindWindow(window)) w->visible = visible;
}
void Form::EnableWindow(gdi::HWND window, bool enabled) {
  if (PlainWindow* w = FindWindow(window)) w->enabled = enabled;
}
void Form::RemoveWindow(gdi::HWND window) {
  PlainWindow* w = FindWindow(window);
  if (!w) return;
  std::erase_if(zorder_, [&](const ZEntry& z) { return z.window == w; });
  std::erase_if(windows_, [&](const std::unique_ptr<PlainWindow>& p) { return p.get() == w; });
}

// =============================================================================================
// [SECTION] The window tree
// =============================================================================================
// Top-down: the first visible, enabled window whose shape holds the point. Hidden and disabled
// windows are passed over, so the window behind them answers.
gdi::HWND Form::WindowFromPoint(POINT screenPoint) {
  const int x = screenPoint.x - screenOrigin_.x, y = screenPoint.y - screenOrigin_.y;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return gdi::HWND{};  // the desktop
  for (auto it = zorder_.rbegin(); it != zorder_.rend(); ++it) {
    if (Site* s = it->site) {
      if (s->visible_ && s->IsEnabled() && s->ShapeContains(x - s->left_, y - s->top_))
        return s->hwnd_;
    } else if (PlainWindow* w = it->window) {
      if (w->visible && w->enabled && Inside(w->bounds, x, y)) return w->hwnd;
    }
  }
  return hwnd_;
}

POINT Form::CursorPos() const {
  return {pointer_.x + screenOrigin_.x, pointer_.y + screenOrigin_.y};
}

Site* Form::SiteAt(int x, int y) {
  return SiteOf(WindowFromPoint({x + screenOrigin_.x, y + screenOrigin_.y}));
}

// =============================================================================================
// [SECTION] Running notifications and the keystroke service
// =============================================================================================
// The keystroke service delivers what was queued, in order; whatever those focus moves queue
// in turn is delivered in the same loop.
void Form::PerformKeys() {
  if (performingKeys_) return;
  performingKeys_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{performingKeys_};
  // A control that answers every focus change with another keystroke would never let go.
  for (int guard = 0; guard < 10000 && !keyQueue_.empty(); ++guard) {
    const String keys = keyQueue_.front();
    keyQueue_.erase(keyQueue_.begin());
    if (keys == u"{Tab}") {
      Tab(false);
    } else if (keys == u"+{Tab}") {
      Tab(true);
    }
    // Other sequences are journaled by the site and otherwise ignored.
  }
}

// =============================================================================================
// [SECTION] Focus
// =============================================================================================
bool Form::CanFocus(const Site& site) const {
  return site.visible_ && site.IsEnabled() && site.started_ && !site.terminated_;
}

void Form::MoveFocus(Site* to) {
  Site* old = focus_;
  if (old == to) return;
  focus_ = to;
  if (old && !old->terminated_) {
    old->Notify("LostFocus");
    old->control_->OnLostFocus();
  }
  if (to && focus_ == to) {  // a focus-left handler may have moved it elsewhere
    to->Notify("GotFocus");
    to->control_->OnGotFocus();
  }
}

void Form::LoseFocusOf(Site& site) {
  if (focus_ != &site) return;
  focus_ = nullptr;
  site.Notify("LostFocus");
  site.control_->OnLostFocus();
}

bool Form::SetFocus(Site& site) {
  if (!CanFocus(site)) return false;
  Run([&] { MoveFocus(&site); });
  return true;
}

void Form::Tab(bool backward) {
  const int n = int(tabOrder_.size());
  if (n == 0) return;
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (tabOrder_[size_t(i)] == focus_) start = i;
  if (start < 0) start = backward ? 0 : n - 1;  // from nowhere: the first (or the last) stop
  for (int step = 1; step <= n; ++step) {
    const int i = ((start + (backward ? -step : step)) % n + n) % n;
    Site* s = tabOrder_[size_t(i)];
    if (s->tabStop_ && CanFocus(*s)) {
      Run([&] { MoveFocus(s); });
      return;
    }
  }
}

// =============================================================================================
// [SECTION] Mouse
// =============================================================================================
// The site that hears of the mouse at form pixel (x, y): the one holding the mouse, else the one
// under the pointer, and none while another window holds it.
Site* Form::MouseTarget(int x, int y) {
  if (capture_) return capture_;
  return captureElsewhere_ ? nullptr : SiteAt(x, y);
}

void Form::MovePointer(int x, int y, int16_t shift) {
  pointer_ = {x, y};
  Site* target = MouseTarget(x, y);
  if (!target || target->terminated_ || !target->started_) return;
  Run([&] {
    int16_t b = held_, s = shift;
    float fx = float(x - target->left_), fy = float(y - target->top_);
    // Moves come in streams: their text is made only for the journal.
    if (journalNotifications_) target->Notify("MouseMove " + MouseArgs(b, s, fx, fy));
    target->control_->OnMouseMove(b, s, fx, fy);
  });
}

void Form::Press(int16_t button, int16_t shift) {
  Site* target = MouseTarget(pointer_.x, pointer_.y);
  held_ = int16_t(held_ | button);
  if (!target || target->terminated_ || !target->started_) {
    if (!capture_) captureElsewhere_ = true;
    lastPress_ = {};  // a press elsewhere breaks a double click
    return;
  }
  if (!capture_) capture_ = target;
  const bool isDouble = lastPress_.armed && lastPress_.site == target &&
                        lastPress_.button == button && now_ - lastPress_.time <= doubleClickTime_ &&
                        std::abs(pointer_.x - lastPress_.at.x) <= doubleClickDistance_ &&
                        std::abs(pointer_.y - lastPress_.at.y) <= doubleClickDistance_;
  if (isDouble) {
    lastPress_.armed = false;  // a third press starts a new click
    doublePresses_ = int16_t(doublePresses_ | button);
  } else {
    lastPress_ = {target, button, now_, pointer_, true};
    doublePresses_ = int16_t(doublePresses_ & ~button);
  }
  Run([&] {
    if (button == kLeftButton && focus_ != target && CanFocus(*target)) MoveFocus(target);
    if (isDouble) {
      target->Notify("DblClick");
      target->control_->OnDblClick();
    } else {
      int16_t b = button, s = shift;
      float fx = float(pointer_.x - target->left_), fy = float(pointer_.y - target->top_);
      target->Notify("MouseDown " + MouseArgs(b, s, fx, fy));
      target->control_->OnMouseDown(b, s, fx, fy);
    }
  });
}

void Form::Release(int16_t button, int16_t shift) {
  const bool wasHeld = (held_ & button) != 0;
  Site* pressedOn = wasHeld ? capture_ : nullptr;
  Site* target = MouseTarget(pointer_.x, pointer_.y);
  const bool wasDouble = (doublePresses_ & button) != 0;
  held_ = int16_t(held_ & ~button);
  doublePresses_ = int16_t(doublePresses_ & ~button);
  if (held_ == 0) capture_ = nullptr, captureElsewhere_ = false;
  if (!target || target->terminated_ || !target->started_) return;
  Run([&] {
    int16_t b = button, s = shift;
    float fx = float(pointer_.x - target->left_), fy = float(pointer_.y - target->top_);
    target->Notify("MouseUp " + MouseArgs(b, s, fx, fy));
    target->control_->OnMouseUp(b, s, fx, fy);
    // A click needs the press and the release on the same window.
    if (pressedOn == target && !wasDouble && SiteAt(pointer_.x, pointer_.y) == target &&
        !target->terminated_) {
      target->Notify("Click");
      target->control_->OnClick();
    }
  });
}

void Form::Click(Site& site, int16_t button, int16_t shift) {
  MovePointer(site.left_ + site.Width() / 2, site.top_ + site.Height() / 2, shift);
  lastPress_.armed = false;
  Press(button, shift);
  Release(button, shift);
}

void Form::DoubleClick(Site& site, int16_t button, int16_t shift) {
  MovePointer(site.left_ + site.Width() / 2, site.top_ + site.Height() / 2, shift);
  lastPress_.armed = false;
  Press(button, shift);
  Release(button, shift);
  Press(button, shift);
  Release(button, shift);
}

// =============================================================================================
// [SECTION] Keyboard
// =============================================================================================
// The access-key notification, after the site has been given the focus.
void Form::SendAccessKey(Site& site, int16_t code) {
  site.Notify("AccessKeyPress " + std::to_string(code));
  site.control_->OnAccessKeyPress(code);
}

void Form::KeyDown(int16_t keyCode, int16_t shift) {
  swallowChar_ = 0;
  if (keyCode == kKeyTab) {
    swallowChar_ = kKeyTab;
    Tab((shift & kShiftMask) != 0);
    return;
  }
  Site* to = nullptr;
  if (keyCode == kKeyEnter && default_ && default_ != focus_) to = default_;
  if (keyCode == kKeyEscape && cancel_) to = cancel_;
  if (to) {
    swallowChar_ = keyCode;
    if (!to->visible_ || !to->IsEnabled() || !to->started_ || to->terminated_) return;
    Run([&] { SendAccessKey(*to, keyCode); });
    return;
  }
  Site* target = focus_;
  if (!target) return;
  Run([&] {
    int16_t k = keyCode, s = shift;
    target->Notify("KeyDown " + std::to_string(k) + " " + std::to_string(s));
    target->control_->OnKeyDown(k, s);
  });
}

void Form::Char(int16_t charCode) {
  if (swallowChar_ != 0 && swallowChar_ == charCode) {
    swallowChar_ = 0;
    return;
  }
  Site* target = focus_;
  if (!target) return;
  Run([&] {
    int16_t k = charCode;
    target->Notify("KeyPress " + std::to_string(k));
    target->control_->OnKeyPress(k);
  });
}

void Form::KeyUp(int16_t keyCode, int16_t shift) {
  swallowChar_ = 0;
  Site* target = focus_;
  if (!target) return;
  Run([&] {
    int16_t k = keyCode, s = shift;
    target->Notify("KeyUp " + std::to_string(k) + " " + std::to_string(s));
    target->control_->OnKeyUp(k, s);
  });
}

void Form::Key(int16_t keyCode, int16_t charCode, int16_t shift) {
  KeyDown(keyCode, shift);
  if (charCode != 0) Char(charCode);
  KeyUp(keyCode, shift);
}

bool Form::AltKey(char16_t character) {
  const char16_t wanted = chars::LowerLatin1(character);
  for (Site* s : tabOrder_) {
    if (!CanFocus(*s)) continue;
    bool match = false;
    for (char16_t c : s->Props().accessKeys)
      if (chars::LowerLatin1(c) == wanted) match = true;
    if (!match) continue;
    Run([&] {
      if (focus_ != s) MoveFocus(s);
      SendAccessKey(*s, int16_t(character));
    });
    return true;
  }
  return false;
}

// =============================================================================================
// [SECTION] The clock
// =============================================================================================
void Form::Schedule(SiteTimer& timer) {
  if (timer.enabled_ && timer.interval_ > 0) schedule_.insert({timer.due_, timer.order_, &timer});
}

void Form::Unschedule(SiteTimer& timer) {
  schedule_.erase({timer.due_, timer.order_, &timer});
}

void Form::Advance(int64_t milliseconds) {
  const int64_t end = now_ + std::max<int64_t>(milliseconds, 0);
  while (!schedule_.empty()) {
    auto [due, order, timer] = *schedule_.begin();
    if (due > end) break;
    now_ = std::max(now_, due);
    timer->due_ = due + timer->interval_;
    // The next tick reuses the node: a step of the clock allocates nothing.
    auto node = schedule_.extract(schedule_.begin());
    node.value() = {timer->due_, order, timer};
    schedule_.insert(std::move(node));
    Site& site = timer->site_;
    if (site.terminated_) {  // the window is gone; its timers with it
      Unschedule(*timer);
      continue;
    }
    ++timer->ticks_;
    Run([&, timer = timer] {  // a structured binding cannot be captured by clang 14
      if (journalNotifications_) site.Notify(std::string("Timer ") + timer->name_);
      site.control_->OnTimer(timer->id_);
    });
  }
  now_ = std::max(now_, end);  // a handler that advanced the clock itself may be ahead
}

// =============================================================================================
// [SECTION] Composition
// =============================================================================================
std::vector<uint32_t> Form::Compose() {
  std::vector<uint32_t> pixels;
  ComposeInto(pixels);
  return pixels;
}

void Form::ComposeInto(std::vector<uint32_t>& pixels) {
  COLORREF back = 0xC0C0C0;
  if (OleTranslateColor(backColor_, gdi::HPALETTE{}, &back) != S_OK) back = 0xC0C0C0;
  pixels.assign(size_t(width_) * size_t(height_), back);
  const auto W = size_t(width_);

  if (backPicture_ && backPicture_->Type() == PICTYPE_BITMAP) {
    if (platform::Bitmap* found = platform::Resolve(gdi::HBITMAP{backPicture_->Handle()})) {
      const platform::Bitmap* b = &found->ForReading();
      const int w = std::min(b->width, width_), h = std::min(b->height, height_);
      for (int y = 0; y < h; ++y) {
        uint32_t* row = pixels.data() + size_t(y) * W;
        if (b->Mono()) {
          const uint8_t* src = b->MonoRow(y);
          for (int x = 0; x < w; ++x) row[x] = src[x] ? 0xFFFFFF : 0;
        } else {
          const uint32_t* src = b->Row(y);
          for (int x = 0; x < w; ++x) row[x] = src[x] & 0xFFFFFF;
        }
      }
    }
  }

  for (const ZEntry& z : zorder_) {
    if (PlainWindow* pw = z.window) {
      if (!pw->visible) continue;
      const int x0 = std::max(pw->bounds.left, 0), x1 = std::min(pw->bounds.right, width_);
      const int y0 = std::max(pw->bounds.top, 0), y1 = std::min(pw->bounds.bottom, height_);
      for (int y = y0; y < y1; ++y)
        if (x1 > x0) std::fill_n(pixels.data() + size_t(y) * W + size_t(x0), x1 - x0, pw->color);
      continue;
    }
    Site* s = z.site;
    if (!s->visible_) continue;
    const platform::Bitmap* b = s->SurfaceToRead();
    if (!b) continue;
    const int w = std::min(b->width, s->Width()), h = std::min(b->height, s->Height());
    const int x0 = std::max(0, -s->left_), x1 = std::min(w, width_ - s->left_);
    const int y0 = std::max(0, -s->top_), y1 = std::min(h, height_ - s->top_);
    if (x1 <= x0 || y1 <= y0) continue;
    const bool shaped = s->Props().backStyle == 0;
    const std::vector<uint8_t>* shape = shaped ? &s->Shape() : nullptr;
    const int n = x1 - x0;
    for (int y = y0; y < y1; ++y) {
      // Rows start at the first visible column, so no pointer lies outside the buffers.
      const uint32_t* src = b->Row(y) + x0;
      uint32_t* dst = pixels.data() + size_t(y + s->top_) * W + size_t(s->left_ + x0);
      if (!shaped) {
        for (int i = 0; i < n; ++i) dst[i] = src[i] & 0xFFFFFF;
      } else {
        const uint8_t* in = shape->data() + size_t(y) * size_t(s->Width()) + size_t(x0);
        for (int i = 0; i < n; ++i)
          if (in[i]) dst[i] = src[i] & 0xFFFFFF;
      }
    }
  }
}

bool Form::WritePng(const std::string& path, std::string* error) {
  const std::vector<uint32_t> pixels = Compose();
  return platform::WritePngFile(path, width_, height_, pixels.data(), error);
}

// =============================================================================================
// [SECTION] The journal
// =============================================================================================
void Form::Record(const Site& site, EntryKind kind, std::string text) {
  journal_.push_back({now_, site.name_, kind, std::move(text)});
}

std::vector<JournalEntry> Form::TakeJournal() {
  std::vector<JournalEntry> taken = std::move(journal_);
  journal_.clear();
  sentKeys_.clear();
  for (Site* site : Sites()) site->changes_.clear();
  return taken;
}

std::vector<std::string> Form::Lines(EntryKind kind) const {
  std::vector<std::string> out;
  for (const JournalEntry& e : journal_)
    if (e.kind == kind) out.push_back(e.site + "." + e.text);
  return out;
}

}  // namespace larkspur::headless
