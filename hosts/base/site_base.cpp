// The site behaviour every window system shares.
//
// [SECTION] Names
// [SECTION] Timers
// [SECTION] Window handles
// [SECTION] State and construction
// [SECTION] Sending notifications
// [SECTION] Lifecycle
// [SECTION] Mouse
// [SECTION] Keyboard, focus and ticks
// [SECTION] The window's size and resolution
#include "larkspur/site_base.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace larkspur {

// =============================================================================================
// [SECTION] Names
// =============================================================================================
std::string_view NameOf(Notification notification) {
  switch (notification) {
    case Notification::InitProperties: return "InitProperties";
    case Notification::ReadProperties: return "ReadProperties";
    case Notification::WriteProperties: return "WriteProperties";
    case Notification::Paint: return "Paint";
    case Notification::Resize: return "Resize";
    case Notification::Show: return "Show";
    case Notification::Hide: return "Hide";
    case Notification::AmbientChanged: return "AmbientChanged";
    case Notification::Terminate: return "Terminate";
    case Notification::MouseDown: return "MouseDown";
    case Notification::MouseMove: return "MouseMove";
    case Notification::MouseUp: return "MouseUp";
    case Notification::Click: return "Click";
    case Notification::DblClick: return "DblClick";
    case Notification::KeyDown: return "KeyDown";
    case Notification::KeyPress: return "KeyPress";
    case Notification::KeyUp: return "KeyUp";
    case Notification::AccessKeyPress: return "AccessKeyPress";
    case Notification::GotFocus: return "GotFocus";
    case Notification::LostFocus: return "LostFocus";
    case Notification::Timer: return "Timer";
  }
  return "";
}

// =============================================================================================
// [SECTION] Timers
// =============================================================================================
namespace {

// Each timer's name and the names its members pass the site's BeforeHostCall with (as views,
// so that no call measures them).
struct TimerNames {
  std::string_view name;
  std::string_view enabled;
  std::string_view setEnabled;
  std::string_view interval;
  std::string_view setInterval;
  int32_t interval0;  // the interval at creation
};
constexpr TimerNames kFadingNames{"timerFading", "timerFading.Enabled", "timerFading.SetEnabled",
                                  "timerFading.Interval", "timerFading.SetInterval", 50};
constexpr TimerNames kOverNames{"timerOver", "timerOver.Enabled", "timerOver.SetEnabled",
                                "timerOver.Interval", "timerOver.SetInterval", 10};

const TimerNames& NamesOf(TimerId id) {
  return id == TimerId::Fading ? kFadingNames : kOverNames;
}

}  // namespace

HostTimer::HostTimer(SiteBase& site, TimerId id)
    : site_(site), id_(id), interval_(NamesOf(id).interval0) {}

bool HostTimer::Enabled() {
  site_.HostCall(NamesOf(id_).enabled);
  return enabled_;
}

void HostTimer::SetEnabled(bool enabled) {
  site_.HostCall(NamesOf(id_).setEnabled);
  if (enabled == enabled_) return;  // re-enabling does not postpone the next tick
  enabled_ = enabled;
  site_.TimerChanged(*this, enabled ? TimerChange::SwitchedOn : TimerChange::SwitchedOff);
}

int32_t HostTimer::Interval() {
  site_.HostCall(NamesOf(id_).interval);
  return interval_;
}

void HostTimer::SetInterval(int32_t milliseconds) {
  site_.HostCall(NamesOf(id_).setInterval);
  interval_ = milliseconds;
  if (enabled_) site_.TimerChanged(*this, TimerChange::NewInterval);
}

bool HostTimer::IsEnabled() const {
  return enabled_;
}
int32_t HostTimer::CurrentInterval() const {
  return interval_;
}
bool HostTimer::Running() const {
  return enabled_ && interval_ > 0;
}
int64_t HostTimer::Ticks() const {
  return ticks_;
}
TimerId HostTimer::Id() const {
  return id_;
}
const char* HostTimer::Name() const {
  return NamesOf(id_).name.data();
}

// =============================================================================================
// [SECTION] Window handles
// =============================================================================================
struct WindowHandles::State {
  std::unordered_map<const void*, uint32_t> byWindow;
  std::unordered_map<uint32_t, Window> byHandle;
  uint32_t next;
  uint32_t step;
};

WindowHandles::WindowHandles(uint32_t first, uint32_t step) : state_(std::make_unique<State>()) {
  state_->next = first;
  state_->step = step;
}
WindowHandles::~WindowHandles() = default;

gdi::HWND WindowHandles::HandleOf(const void* window, int kind) {
  if (!window) return {};
  State& s = *state_;
  if (auto it = s.byWindow.find(window); it != s.byWindow.end()) return gdi::HWND{it->second};
  const uint32_t h = s.next;
  s.next += s.step;
  s.byWindow.emplace(window, h);
  s.byHandle.emplace(h, Window{window, kind});
  return gdi::HWND{h};
}

WindowHandles::Window WindowHandles::WindowOf(gdi::HWND handle) const {
  const auto it = state_->byHandle.find(handle.value);
  return it == state_->byHandle.end() ? Window{} : it->second;
}

gdi::HWND WindowHandles::Find(const void* window) const {
  const auto it = state_->byWindow.find(window);
  return it == state_->byWindow.end() ? gdi::HWND{} : gdi::HWND{it->second};
}

void WindowHandles::Forget(const void* window) {
  State& s = *state_;
  const auto it = s.byWindow.find(window);
  if (it == s.byWindow.end()) return;
  s.byHandle.erase(it->second);
  s.byWindow.erase(it);
}

// =============================================================================================
// [SECTION] State and construction
// =============================================================================================
namespace {

std::atomic<uint64_t> initialisations{0};

NotificationArgs Args(Notification what, int16_t code = 0, int16_t shift = 0, float x = 0,
                      float y = 0, std::string_view name = {}) {
  NotificationArgs a;
  a.what = what;
  a.code = code;
  a.shift = shift;
  a.x = x;
  a.y = y;
  a.name = name;
  return a;
}

// Hands each event to the host's journal, the program's sink and handlers and the host's
// delivery, in turn; each sees the arguments as the one before it left them. A handler may
// delete the site's window (or the whole form): once the site is detached, the rest hear
// nothing, as they may be gone with it.
class FanOut final : public EventSink {
 public:
  FanOut(const HostBase& site, EventHandlers& handlers) : site_(site), h(handlers) {}
  EventSink* before = nullptr;
  EventSink* sink = nullptr;
  EventSink* after = nullptr;

  void Click() override { Each(&EventSink::Click, h.Click); }
  void DblClick() override { Each(&EventSink::DblClick, h.DblClick); }
  void FadeCycleEnd() override { Each(&EventSink::FadeCycleEnd, h.FadeCycleEnd); }
  void MouseOver() override { Each(&EventSink::MouseOver, h.MouseOver); }
  void MouseOut() override { Each(&EventSink::MouseOut, h.MouseOut); }
  void KeyDown(int16_t& k, int16_t& s) override { Each(&EventSink::KeyDown, h.KeyDown, k, s); }
#pragma push_macro("KeyPress")
#undef KeyPress
  void KeyPress(int16_t& k) override { Each(&EventSink::KeyPress, h.KeyPress, k); }
#pragma pop_macro("KeyPress")
  void KeyUp(int16_t& k, int16_t& s) override { Each(&EventSink::KeyUp, h.KeyUp, k, s); }
  void MouseDown(int16_t& b, int16_t& s, float& x, float& y) override {
    Each(&EventSink::MouseDown, h.MouseDown, b, s, x, y);
  }
  void MouseMove(int16_t& b, int16_t& s, float& x, float& y) override {
    Each(&EventSink::MouseMove, h.MouseMove, b, s, x, y);
  }
  void MouseUp(int16_t& b, int16_t& s, float& x, float& y) override {
    Each(&EventSink::MouseUp, h.MouseUp, b, s, x, y);
  }

 private:
  // One event through the four in turn, stopping when one of them detached the site.
  template <typename... Args>
  void Each(void (EventSink::*event)(Args&...), const std::function<void(Args&...)>& handler,
            Args&... args) {
    if (site_.Detached()) return;
    if (before) (before->*event)(args...);
    if (sink && !site_.Detached()) (sink->*event)(args...);
    if (handler && !site_.Detached()) handler(args...);
    if (after && !site_.Detached()) (after->*event)(args...);
  }

  const HostBase& site_;
  EventHandlers& h;
};

}  // namespace

struct SiteBase::State {
  std::string name;
  gdi::HWND window;
  std::unique_ptr<Control> control;
  FanOut events;
  int holds = 0;                    // Holds alive: notifications and host handlers under way
  std::unique_ptr<SiteBase> keep;   // a site Dispose detached, destroyed with the last Hold
  HostTimer fading;
  HostTimer over;
  bool started = false;
  bool terminated = false;
  int16_t doublePresses = 0;  // held buttons whose press was a double click's second
  // The position of the last move the control heard of, while the pointer is over the window.
  bool heard = false;
  float heardX = 0, heardY = 0;

  State(SiteBase& site, std::string n)
      : name(std::move(n)),
        events(site, site.handlers),
        fading(site, TimerId::Fading),
        over(site, TimerId::Over) {}
};

SiteBase::SiteBase(std::string name, int width, int height, COLORREF fill, int dpi)
    : HostBase(width, height, fill, dpi), state_(std::make_unique<State>(*this, std::move(name))) {}

SiteBase::~SiteBase() {
  DestroyControl();
}

// A handler of the program may delete the window of the site whose event it hears, or the whole
// form, from inside any notification: the control is then in the middle of a procedure that goes
// on once the handler returns. Dispose keeps the site and its control alive, detached from the
// window (every host call fails, which the control survives as any host failure), until the
// last Hold, the outermost notification's or the host handler's, lets go.
SiteBase::Hold::Hold(SiteBase& site) : site_(site) {
  ++site_.state_->holds;
}

SiteBase::Hold::~Hold() {
  State& s = *site_.state_;
  if (--s.holds == 0 && s.keep) {
    const std::unique_ptr<SiteBase> last = std::move(s.keep);  // the site goes with it
  }
}

void SiteBase::Dispose(std::unique_ptr<SiteBase> site) {
  if (!site) return;
  State& s = *site->state_;
  if (s.holds == 0) return;  // nothing of it is under way: it goes now
  site->Detach();
  s.keep = std::move(site);
}

void SiteBase::SetControl(const ControlFactory& factory) {
  if (!state_->control) state_->control = factory(*this);
}

void SiteBase::DestroyControl() {
  state_->control.reset();
}

void SiteBase::SetWindowHandle(gdi::HWND handle) {
  state_->window = handle;
}

void SiteBase::SetHostEvents(EventSink* before, EventSink* after) {
  state_->events.before = before;
  state_->events.after = after;
}

const std::string& SiteBase::Name() const {
  return state_->name;
}
gdi::HWND SiteBase::WindowHandle() const {
  return state_->window;
}
Control* SiteBase::control() const {
  return state_->control.get();
}
bool SiteBase::Started() const {
  return state_->started;
}
bool SiteBase::Terminated() const {
  return state_->terminated;
}
void SiteBase::SetEventSink(EventSink* sink) {
  state_->events.sink = sink;
}
EventSink* SiteBase::Sink() const {
  return state_->events.sink;
}
HostTimer& SiteBase::fading() {
  return state_->fading;
}
HostTimer& SiteBase::over() {
  return state_->over;
}
HostTimer& SiteBase::TimerOf(TimerId id) {
  return id == TimerId::Fading ? state_->fading : state_->over;
}
uint64_t SiteBase::Initialisations() {
  return initialisations.load(std::memory_order_relaxed);
}

gdi::HWND SiteBase::hWnd() {
  HostCall("hWnd");
  return state_->window;
}
String SiteBase::AmbientDisplayName() {
  HostCall("AmbientDisplayName");
  return FromUtf8(state_->name);
}
EventSink& SiteBase::Events() {
  return state_->events;
}
Timer& SiteBase::timerFading() {
  return state_->fading;
}
Timer& SiteBase::timerOver() {
  return state_->over;
}

// =============================================================================================
// [SECTION] Sending notifications
// =============================================================================================
void SiteBase::Deliver(const NotificationArgs& args, SendAction send) {
  try {
    send();
  } catch (const std::exception& e) {
    if (!Detached()) NotificationFailed(args, e.what());  // no one is left to hear it
  } catch (...) {
    if (!Detached()) NotificationFailed(args, "unknown failure");
  }
}

// A detached site's window is gone: nothing more is sent to its control.
void SiteBase::Send(const NotificationArgs& args, SendAction send) {
  if (Detached()) return;
  const Hold hold(*this);
  Deliver(args, send);
}

// =============================================================================================
// [SECTION] Lifecycle
// =============================================================================================
void SiteBase::InitNew() {
  auto send = [&] {
    state_->started = true;
    initialisations.fetch_add(1, std::memory_order_relaxed);
    state_->control->InitProperties();
  };
  Send(Args(Notification::InitProperties), send);
}

void SiteBase::Load(PropertyBag& store) {
  auto send = [&] {
    state_->started = true;
    initialisations.fetch_add(1, std::memory_order_relaxed);
    state_->control->ReadProperties(store);
  };
  Send(Args(Notification::ReadProperties), send);
}

void SiteBase::Save(PropertyBag& store) {
  auto send = [&] { state_->control->WriteProperties(store); };
  Send(Args(Notification::WriteProperties), send);
}

void SiteBase::Paint() {
  auto send = [&] { state_->control->OnPaint(); };
  Send(Args(Notification::Paint), send);
}

void SiteBase::AmbientChanged(std::string_view name) {
  auto send = [&] { state_->control->OnAmbientChanged(name); };
  Send(Args(Notification::AmbientChanged, 0, 0, 0, 0, name), send);
}

void SiteBase::Terminate() {
  if (state_->terminated) return;
  const Hold hold(*this);
  state_->terminated = true;
  if (!Detached()) Terminating();
  auto send = [&] { state_->control->OnTerminate(); };
  Send(Args(Notification::Terminate), send);
}

void SiteBase::NotifyResize() {
  auto send = [&] { state_->control->OnResize(); };
  Send(Args(Notification::Resize), send);
}

void SiteBase::NotifyShow() {
  auto send = [&] { state_->control->OnShow(); };
  Send(Args(Notification::Show), send);
}

void SiteBase::NotifyHide() {
  auto send = [&] { state_->control->OnHide(); };
  Send(Args(Notification::Hide), send);
}

// =============================================================================================
// [SECTION] Mouse
// =============================================================================================
// Each press remembers whether it was the second of a double click, per button: its release
// gives no click, whatever other buttons do in between.
//
//   input            notification        later release of that button
//   press            MouseDown           MouseUp, then Click over the window
//   second press     DblClick            MouseUp only
void SiteBase::MouseMove(int16_t buttons, int16_t shift, float x, float y) {
  State& s = *state_;
  s.heard = true;
  s.heardX = x;
  s.heardY = y;
  const NotificationArgs args = Args(Notification::MouseMove, buttons, shift, x, y);
  auto send = [&] { state_->control->OnMouseMove(buttons, shift, x, y); };
  Send(args, send);
}

void SiteBase::PointerAt(int16_t buttons, int16_t shift, float x, float y) {
  const State& s = *state_;
  if (s.heard && s.heardX == x && s.heardY == y) return;
  MouseMove(buttons, shift, x, y);
}

void SiteBase::PointerLeft() {
  state_->heard = false;
}

void SiteBase::MouseDown(int16_t button, int16_t shift, float x, float y) {
  state_->doublePresses = int16_t(state_->doublePresses & ~button);
  const NotificationArgs args = Args(Notification::MouseDown, button, shift, x, y);
  auto send = [&] { state_->control->OnMouseDown(button, shift, x, y); };
  Send(args, send);
}

void SiteBase::DoubleClick(int16_t button) {
  state_->doublePresses = int16_t(state_->doublePresses | button);
  auto send = [&] { state_->control->OnDblClick(); };
  Send(Args(Notification::DblClick), send);
}

void SiteBase::MouseUp(int16_t button, int16_t shift, float x, float y,
                       const std::function<bool()>& overWindow) {
  const Hold hold(*this);
  const bool wasDouble = (state_->doublePresses & button) != 0;
  state_->doublePresses = int16_t(state_->doublePresses & ~button);
  const NotificationArgs args = Args(Notification::MouseUp, button, shift, x, y);
  auto up = [&] { state_->control->OnMouseUp(button, shift, x, y); };
  Send(args, up);
  // A click needs the press and the release on the same window, the release over it.
  if (wasDouble || state_->terminated || Detached() || !overWindow()) return;
  auto click = [&] { state_->control->OnClick(); };
  Send(Args(Notification::Click), click);
}

void SiteBase::AccessiblePress() {
  const Hold hold(*this);
  const float x = float(SurfaceWidth() / 2), y = float(SurfaceHeight() / 2);
  MouseDown(kLeftButton, 0, x, y);
  MouseUp(kLeftButton, 0, x, y, [] { return true; });
}

// =============================================================================================
// [SECTION] Keyboard, focus and ticks
// =============================================================================================
void SiteBase::KeyDown(int16_t keyCode, int16_t shift) {
  const NotificationArgs args = Args(Notification::KeyDown, keyCode, shift);
  auto send = [&] { state_->control->OnKeyDown(keyCode, shift); };
  Send(args, send);
}

void SiteBase::KeyPress(int16_t charCode) {
  const NotificationArgs args = Args(Notification::KeyPress, charCode);
  auto send = [&] { state_->control->OnKeyPress(charCode); };
  Send(args, send);
}

void SiteBase::KeyUp(int16_t keyCode, int16_t shift) {
  const NotificationArgs args = Args(Notification::KeyUp, keyCode, shift);
  auto send = [&] { state_->control->OnKeyUp(keyCode, shift); };
  Send(args, send);
}

void SiteBase::AccessKeyPress(int16_t charCode) {
  const NotificationArgs args = Args(Notification::AccessKeyPress, charCode);
  auto send = [&] { state_->control->OnAccessKeyPress(charCode); };
  Send(args, send);
}

void SiteBase::GotFocus() {
  auto send = [&] { state_->control->OnGotFocus(); };
  Send(Args(Notification::GotFocus), send);
}

void SiteBase::LostFocus() {
  auto send = [&] { state_->control->OnLostFocus(); };
  Send(Args(Notification::LostFocus), send);
}

bool SiteBase::Tick(TimerId timer) {
  if (state_->terminated) return false;  // the window is gone; its timers with it
  HostTimer& t = TimerOf(timer);
  ++t.ticks_;
  const NotificationArgs args = Args(Notification::Timer, 0, 0, 0, 0, NamesOf(timer).name);
  auto send = [&] { state_->control->OnTimer(timer); };
  Send(args, send);
  return true;
}

// =============================================================================================
// [SECTION] The window's size and resolution
// =============================================================================================
SiteBase::Followed SiteBase::FollowWindow(int width, int height, int dpi) {
  const Hold hold(*this);
  const Followed f = SurfaceToWindow(width, height, dpi);
  NotifyFollowed(f);
  return f;
}

SiteBase::Followed SiteBase::SurfaceToWindow(int width, int height, int dpi) {
  Followed f;
  width = std::max(width, 0);
  height = std::max(height, 0);
  f.resolution = gdi::ValidDpi(dpi) && dpi != SurfaceDpi();
  SetSurfaceResolution(dpi);
  f.resized = width != SurfaceWidth() || height != SurfaceHeight();
  if (f.resized) ResizeSurface(width, height);
  return f;
}

void SiteBase::NotifyFollowed(const Followed& f) {
  if (!state_->control || state_->terminated) return;
  if (f.resized) {
    NotifyResize();
  } else if (f.resolution) {
    Paint();  // the same size, drawn for another screen
  }
}

}  // namespace larkspur
