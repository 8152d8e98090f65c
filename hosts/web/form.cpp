// WebForm: the sites of one form in a page, with its keyboard, focus, pointer and timers.
//
// [SECTION] Construction
// [SECTION] The form's state and saving
// [SECTION] Focus and the keystroke service
// [SECTION] The keyboard
// [SECTION] Timers
#include "hosts/web/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>

#include <larkspur/resolution.h>

#include "hosts/web/dom.h"

namespace larkspur::web {

namespace {

int NextSiteId() {
  static int next = 0;
  return ++next;
}

// 0xRRGGBB, as CSS writes colours.
int CssColour(OLE_COLOR color) {
  COLORREF rgb = 0xC0C0C0;
  if (OleTranslateColor(color, gdi::HPALETTE{}, &rgb) != S_OK) rgb = 0xC0C0C0;
  return int(GetRValue(rgb)) << 16 | int(GetGValue(rgb)) << 8 | int(GetBValue(rgb));
}

}  // namespace

// =============================================================================================
// [SECTION] Construction
// =============================================================================================
// Each button is made and loaded once, from the properties the description read and checked,
// in the file's order; the form then takes its tab order and its default and cancel buttons,
// as every host builds a form.
WebForm::WebForm(int id, const formfile::FormDescription& d, std::string folder, double ratio)
    : id_(id),
      folder_(std::move(folder)),
      start_(emscripten_get_now()),
      ratio_(ratio > 0 ? ratio : 1),
      width_(d.width),
      height_(d.height),
      font_(d.font),
      backColor_(d.backColor) {
  larkspur_dom_form(id_, width_, height_, CssColour(backColor_));
  try {
    for (size_t i = 0; i < d.controls.size(); ++i) {
      const formfile::ControlDescription& c = d.controls[i];
      auto site = std::make_unique<WebSite>(*this, NextSiteId(), c);
      larkspur_dom_site(id_, site->Id(), c.name.c_str(), c.left, c.top, c.width, c.height, int(i));
      sites_.push_back(std::move(site));
    }
    for (size_t i : d.TabOrder()) tabOrder_.push_back(sites_[i].get());
    std::vector<int32_t> order;
    for (WebSite* s : tabOrder_) order.push_back(s->Id());
    larkspur_dom_tab_order(id_, order.data(), int(order.size()));
    for (size_t i = 0; i < d.controls.size(); ++i) {
      MemoryPropertyBag properties = d.controls[i].PropertiesToLoad();
      sites_[i]->Start(properties);
      sites_[i]->SetVisible(true);
    }
    SetDefault(Find(d.defaultButton));
    SetCancel(Find(d.cancelButton));
  } catch (...) {
    Close();  // a button that would not load: nothing of the form stays behind
    throw;
  }
}

WebForm::~WebForm() {
  Close();
}

void WebForm::Quiesce() {
  closing_ = true;
  if (timeout_) emscripten_clear_timeout(timeout_);
  timeout_ = 0;
}

// The buttons go first, each terminated while the form still answers what it asks; no timer
// outlives the form.
void WebForm::Close() {
  Quiesce();
  for (auto& site : sites_) site->Terminate();
  sites_.clear();
  larkspur_dom_remove_form(id_);
}

WebSite* WebForm::Find(std::string_view name) const {
  for (const auto& s : sites_)
    if (s->Name() == name) return s.get();
  return nullptr;
}

// =============================================================================================
// [SECTION] The form's state and saving
// =============================================================================================
int64_t WebForm::Now() const {
  if (ticking_) return std::llround(*ticking_);
  return std::llround(emscripten_get_now() - start_);
}

// The surfaces draw at the screen's resolution: 96 dpi to the CSS pixel.
int WebForm::Dpi() const {
  return std::clamp(int(std::lround(gdi::kDefaultDpi * ratio_)), gdi::kMinDpi, gdi::kMaxDpi);
}

void WebForm::SetRatio(double ratio) {
  if (!(ratio > 0) || ratio == ratio_) return;
  ratio_ = ratio;
  Run([&] {
    for (auto& s : sites_) s->FollowRatio();
  });
}

void WebForm::SetDefault(WebSite* site) {
  if (site == default_) return;
  WebSite* old = default_;
  default_ = site;
  if (old) old->AmbientChanged("DisplayAsDefault");
  if (site) site->AmbientChanged("DisplayAsDefault");
}

std::string WebForm::Save(const formfile::SaveOptions& options) {
  formfile::FormToWrite w;
  w.width = width_;
  w.height = height_;
  w.font = font_;
  w.backColor = backColor_;
  if (default_) w.defaultButton = default_->Name();
  if (cancel_) w.cancelButton = cancel_->Name();
  std::vector<WebSite*> zorder;
  for (const auto& s : sites_) zorder.push_back(s.get());
  const bool ownTabOrder = tabOrder_ != zorder;
  for (WebSite* site : zorder) {
    formfile::FormToWrite::Control& c = w.controls.emplace_back();
    c.name = site->Name();
    c.left = site->Left();
    c.top = site->Top();
    c.width = site->Width();
    c.height = site->Height();
    if (ownTabOrder)
      c.tabIndex = int(std::find(tabOrder_.begin(), tabOrder_.end(), site) - tabOrder_.begin());
    c.save = [site](PropertyBag& store) { site->Save(store); };
  }
  return formfile::FormToJson(w, folder_, options);
}

void WebForm::Run(const std::function<void()>& work) {
  ++running_;
  work();
  --running_;
  if (running_ == 0 && !closing_) PerformKeys();
}

void WebForm::Forget(WebSite& site) {
  if (focused_ == &site) focused_ = nullptr;
  if (default_ == &site) default_ = nullptr;
  if (cancel_ == &site) cancel_ = nullptr;
  if (lastPress_ && lastPress_->site == &site) lastPress_.reset();
  std::erase(tabOrder_, &site);
  std::erase_if(due_, [&](const Due& d) { return d.site == &site; });
}

// =============================================================================================
// [SECTION] Focus and the keystroke service
// =============================================================================================
// The page's focus events are the truth: giving a site the focus asks the page, whose events
// then tell the old site it lost it and the new one it has it.
bool WebForm::Focus(WebSite& site) {
  if (!site.TakesInput()) return false;
  if (focused_ != &site) larkspur_dom_focus(site.Id(), 1);
  return true;
}

void WebForm::FocusChanged(WebSite& site, bool gained) {
  Run([&] {
    if (gained) {
      if (focused_ == &site) return;
      if (WebSite* old = focused_) {  // a focus event without the blur before it
        focused_ = nullptr;
        if (!old->Terminated()) old->LostFocus();
      }
      focused_ = &site;
      if (!site.Terminated()) site.GotFocus();
    } else {
      if (focused_ != &site) return;
      focused_ = nullptr;
      if (!site.Terminated()) site.LostFocus();
    }
  });
}

// Tab in the page is the browser's (the sites stand in the document in tab order); the
// keystroke service's "{Tab}" goes round the form's own tab stops, as on the form it was made for.
void WebForm::MoveFocus(bool backward) {
  const int n = int(tabOrder_.size());
  if (n == 0) return;
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (tabOrder_[size_t(i)] == focused_) start = i;
  if (start < 0) start = backward ? 0 : n - 1;  // from nowhere: the first (or the last) stop
  for (int step = 1; step <= n; ++step) {
    WebSite* site = tabOrder_[size_t(((start + (backward ? -step : step)) % n + n) % n)];
    if (site->TabStop() && Focus(*site)) return;
  }
}

void WebForm::QueueKeys(StringView keys) {
  keys_.emplace_back(keys);
}

void WebForm::PerformKeys() {
  // A control that answers every focus change with another keystroke would never let go.
  for (int guard = 0; guard < 10000 && !keys_.empty(); ++guard) {
    const String keys = keys_.front();
    keys_.erase(keys_.begin());
    ++running_;
    if (keys == u"{Tab}") MoveFocus(false);
    if (keys == u"+{Tab}") MoveFocus(true);
    --running_;
    // Other sequences are not supported and ignored.
  }
}

// =============================================================================================
// [SECTION] The keyboard
// =============================================================================================
//   key-down           goes to
//   Tab                the browser, which moves the focus through the page
//   Enter, Escape      the form's router (the default or cancel button), else the focused site
//   any other          the focused site
//   Escape, Backspace, Ctrl+letter also type their character here: the page has no key press
//                      for them
WebForm::KeyTaken WebForm::KeyDown(int16_t keyCode, int16_t shift) {
  if (keyCode == kKeyTab || keyCode == 0) return KeyTaken::No;
  KeyTaken taken = KeyTaken::No;
  Run([&] {
    if (router_.KeyDown(*this, keyCode, shift)) {
      taken = KeyTaken::ByForm;
    } else if (WebSite* site = focused_) {
      site->KeyDown(keyCode, shift);
      taken = KeyTaken::BySite;
    }
  });
  int16_t typed = 0;
  if (keyCode == kKeyEscape || keyCode == kKeyBack) typed = keyCode;
  if ((shift & (kCtrlMask | kAltMask)) == kCtrlMask && keyCode >= kKeyA && keyCode < kKeyA + 26)
    typed = int16_t(keyCode - kKeyA + 1);
  if (typed) CharTyped(typed);
  return taken;
}

void WebForm::CharTyped(int16_t charCode) {
  Run([&] {
    if (router_.SwallowsChar(charCode)) return;
    if (WebSite* site = focused_) site->KeyPress(charCode);
  });
}

void WebForm::KeyUp(int16_t keyCode, int16_t shift) {
  if (keyCode == 0) return;
  router_.KeyUp();
  Run([&] {
    if (WebSite* site = focused_) site->KeyUp(keyCode, shift);
  });
}

bool WebForm::AltKey(char16_t character) {
  bool taken = false;
  Run([&] { taken = router_.AccessKey(*this, character); });
  return taken;
}

// =============================================================================================
// [SECTION] Timers
// =============================================================================================
// The timers of all sites share one browser timeout, set for the earliest tick. Ticks come in
// time order, ties to the timer armed first; a tick the page was too busy to deliver in time
// comes once, late, and the timer goes on from its own schedule (as the platform's timer
// messages do, never piling up).
void WebForm::TimerChanged(WebSite& site, HostTimer& timer) {
  const TimerId id = timer.Id();
  std::erase_if(due_, [&](const Due& d) { return d.site == &site && d.timer == id; });
  if (timer.Running()) {
    const double now = ticking_ ? *ticking_ : emscripten_get_now() - start_;
    due_.push_back({&site, id, now + timer.CurrentInterval(), ++armed_});
  }
  if (!ticking_) Schedule();
}

void WebForm::Schedule() {
  if (closing_) return;
  const auto first = std::min_element(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
    return a.at < b.at || (a.at == b.at && a.armed < b.armed);
  });
  if (first == due_.end()) {
    if (timeout_) emscripten_clear_timeout(timeout_);
    timeout_ = 0;
    return;
  }
  if (timeout_ && timeoutAt_ == first->at) return;
  if (timeout_) emscripten_clear_timeout(timeout_);
  timeoutAt_ = first->at;
  const double wait = std::max(0.0, std::ceil(first->at - (emscripten_get_now() - start_)));
  timeout_ = emscripten_set_timeout([](void* form) { static_cast<WebForm*>(form)->Fire(); }, wait,
                                    this);
}

void WebForm::Fire() {
  timeout_ = 0;
  // The page's clock is coarse: the timeout ran because its tick was due.
  const double now = std::max(emscripten_get_now() - start_, timeoutAt_);
  for (int guard = 0; guard < 100000; ++guard) {
    const auto next = std::min_element(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
      return a.at < b.at || (a.at == b.at && a.armed < b.armed);
    });
    if (next == due_.end() || next->at > now) break;
    WebSite& site = *next->site;
    const TimerId id = next->timer;
    const double at = next->at;
    const double interval = std::max(1, site.TimerOf(id).CurrentInterval());
    next->at += interval;
    while (next->at <= now) next->at += interval;
    ticking_ = at;
    Run([&] { site.Tick(id); });
    ticking_.reset();
  }
  Schedule();
}

}  // namespace larkspur::web
