// A control site of the headless form: the Host of one control, on the shared site base.
//
// [SECTION] Watching and checking
// [SECTION] Construction and geometry
// [SECTION] Lifecycle notifications
// [SECTION] Window state
// [SECTION] Timers
// [SECTION] The surface
// [SECTION] Host: ambient properties, reports, window system
#include <algorithm>
#include <stdexcept>

#include "hosts/headless/form_state.h"
#include "larkspur/pixels.h"
#include "larkspur/resolution.h"

namespace larkspur::headless {

namespace {

// A color that cannot be translated gives the fallback, even if the failed call has already
// written to rgb.
COLORREF Translate(OLE_COLOR color, COLORREF fallback) {
  COLORREF rgb = fallback;
  if (OleTranslateColor(color, gdi::HPALETTE{}, &rgb) != S_OK) return fallback;
  return rgb;
}

constexpr OLE_COLOR kButtonFace = 0x8000000F;

}  // namespace

FormObserver::~FormObserver() = default;
HostCallCheck::~HostCallCheck() = default;

// =============================================================================================
// [SECTION] Watching and checking
// =============================================================================================
// Hands each event to the form's observer, before the program's sink and handlers see it.
class Site::Journal final : public EventSink {
 public:
  explicit Journal(Site& site) : site_(site) {}

  void Click() override { Plain("Click"); }
  void DblClick() override { Plain("DblClick"); }
  void FadeCycleEnd() override { Plain("FadeCycleEnd"); }
  void MouseOver() override { Plain("MouseOver"); }
  void MouseOut() override { Plain("MouseOut"); }
  void KeyDown(int16_t& keyCode, int16_t& shift) override {
    Tell("KeyDown", RaisedEvent::Args::Key, keyCode, shift);
  }
  void KeyPress(int16_t& keyAscii) override {
    Tell("KeyPress", RaisedEvent::Args::Char, keyAscii);
  }
  void KeyUp(int16_t& keyCode, int16_t& shift) override {
    Tell("KeyUp", RaisedEvent::Args::Key, keyCode, shift);
  }
  void MouseDown(int16_t& button, int16_t& shift, float& x, float& y) override {
    Tell("MouseDown", RaisedEvent::Args::Mouse, button, shift, x, y);
  }
  void MouseMove(int16_t& button, int16_t& shift, float& x, float& y) override {
    Tell("MouseMove", RaisedEvent::Args::Mouse, button, shift, x, y);
  }
  void MouseUp(int16_t& button, int16_t& shift, float& x, float& y) override {
    Tell("MouseUp", RaisedEvent::Args::Mouse, button, shift, x, y);
  }

 private:
  void Plain(std::string_view name) { Tell(name, RaisedEvent::Args::NoArgs); }
  // Asks for the observer at every event, so one that has since been removed from the form hears
  // nothing. The values arrive as copies, taken before later handlers can change them through
  // their references. The args kind tells how to read code: a MouseDown with button 1, shift 0 at
  // (5, 6) gives code 1, shift 0, x 5, y 6, while a KeyPress puts its character in code and leaves
  // the rest 0.
  void Tell(std::string_view name, RaisedEvent::Args args, int16_t code = 0, int16_t shift = 0,
            float x = 0, float y = 0) {
    FormObserver* observer = site_.state_->form.state_->observer;
    if (!observer) return;
    RaisedEvent event;
    event.name = name;
    event.args = args;
    event.code = code;
    event.shift = shift;
    event.x = x;
    event.y = y;
    observer->Raised(site_, event);
  }
  Site& site_;
};

// The check runs before the store is touched, so a check that throws keeps the read from reaching
// the inner store.
Variant CheckedStore::ReadProperty(std::string_view key, const Variant& defaultValue) {
  check_.Check("ReadProperty", key);
  return inner_.ReadProperty(key, defaultValue);
}

void CheckedStore::WriteProperty(std::string_view key, const Variant& value,
                                 const Variant& defaultValue) {
  check_.Check("WriteProperty", key);
  inner_.WriteProperty(key, value, defaultValue);
}

// Host calls have no property key, so the check gets an empty one; PropertyChanged, which has a
// key, goes to the check directly.
void Site::BeforeHostCall(std::string_view member) {
  if (HostCallCheck* c = state_->check.get()) c->Check(member, {});
}

// The site owns the check; installing another destroys the previous one, and null removes it.
void Site::SetHostCallCheck(std::unique_ptr<HostCallCheck> check) {
  state_->check = std::move(check);
  SetHostCallHook(state_->check != nullptr);  // without a check, host calls skip the hook
}

HostCallCheck* Site::HostCalls() const {
  return state_->check.get();
}

// Every notification runs inside the form's own bookkeeping: the observer hears of it first, a
// failure reaches the caller, and keystrokes are performed once the outermost one returns.
void Site::Deliver(const NotificationArgs& args, SendAction send) {
  Form::State& f = *state_->form.state_;
  // The observer and the send share one Run. If the observer throws, the control is not notified
  // at all. A notification sent from inside another raises the depth to 2, so its return performs
  // no keys; they wait until the depth is back at 0.
  f.Run([&] {
    if (f.observer) f.observer->Notified(*this, args);
    send();
  });
}

// =============================================================================================
// [SECTION] Construction and geometry
// =============================================================================================
Site::Site(Form& form, std::string name, int left, int top, int width, int height, gdi::HWND hwnd)
    : SiteBase(std::move(name), width, height, Translate(kButtonFace, 0xC0C0C0),
               form.state_->dpi),
      state_(std::make_unique<State>(form, left, top)) {
  SetWindowHandle(hwnd);
  SetHostCallHook(false);  // until a check is installed
  // The journal must exist before Watched, which hands its pointer to the base. A site created on
  // a form that already has an observer is thereby watched from the start.
  state_->journal = std::make_unique<Journal>(*this);
  Watched(form.state_->observer != nullptr);
}

// Events pass the journal only while someone watches: most forms are never watched.
void Site::Watched(bool watched) {
  SetHostEvents(watched ? state_->journal.get() : nullptr, nullptr);
}

Site::~Site() {
  DestroyControl();  // the control may still reach its host while it goes
  Form::State& f = *state_->form.state_;
  // The schedule holds plain pointers to this site, so both timers' entries must go before the
  // site does. An entry is found only by its exact due time and order, and erasing one that is not
  // there does nothing.
  for (TimerId id : {TimerId::Fading, TimerId::Over}) {
    const State::Due& d = state_->DueOf(id);
    f.schedule.erase({d.at, d.order, this, id});
  }
}

gdi::HWND Site::Window() const {
  return WindowHandle();
}
Form& Site::form() {
  return state_->form;
}
int Site::Left() const {
  return state_->left;
}
int Site::Top() const {
  return state_->top;
}
int Site::Width() const {
  return SurfaceWidth();
}
int Site::Height() const {
  return SurfaceHeight();
}
// Right and bottom lie one past the last pixel: a site at left 10 with width 80 ends at right 90.
RECT Site::Bounds() const {
  return {state_->left, state_->top, state_->left + Width(), state_->top + Height()};
}
void Site::SetDesign(const Placement& design) {
  state_->design = design;
}

// Starts from the current pixel position and size at each call, so it does not simply return the
// stored placement. A placement set by SetDesign only supplies the third argument of each
// conversion.
Placement Site::Design() const {
  const int dpi = state_->form.state_->dpi;
  const int left = state_->left, top = state_->top;
  const std::optional<Placement>& design = state_->design;
  if (!design)
    return {DesignLengthOf(left, dpi), DesignLengthOf(top, dpi), DesignLengthOf(Width(), dpi),
            DesignLengthOf(Height(), dpi)};
  return {DesignLengthOf(left, dpi, design->left), DesignLengthOf(top, dpi, design->top),
          DesignLengthOf(Width(), dpi, design->width),
          DesignLengthOf(Height(), dpi, design->height)};
}

// Only records the position; the surface and its size stay as they are, and no notification is
// sent from here.
void Site::Move(int left, int top) {
  state_->left = left;
  state_->top = top;
}

// Keeps the surface's current dpi and changes only the size. A refused size reaches the caller as
// an exception that names the site.
void Site::Resize(int width, int height) {
  if (FollowWindow(width, height, SurfaceDpi()).refused)
    throw std::invalid_argument(SurfaceSizeRefusal(Name(), width, height));
}

// =============================================================================================
// [SECTION] Lifecycle notifications
// =============================================================================================
void Site::Load(PropertyBag& store) {
  // The wrapper lives on the stack for this one call and puts the check between the control and
  // the given store, whichever store that is.
  if (HostCallCheck* c = state_->check.get()) {
    CheckedStore checked(store, *c);
    SiteBase::Load(checked);
  } else {
    SiteBase::Load(store);
  }
}

// Uses the site's own bag, the same one that Save without arguments writes, so a control can be
// saved and loaded again without an outside store.
void Site::Load() {
  Load(state_->store);
}

void Site::Save(PropertyBag& store) {
  if (HostCallCheck* c = state_->check.get()) {
    CheckedStore checked(store, *c);
    SiteBase::Save(checked);
  } else {
    SiteBase::Save(store);
  }
}

void Site::Save() {
  Save(state_->store);
}

MemoryPropertyBag& Site::Store() {
  return state_->store;
}

void Site::Terminating() {
  Form::State& f = *state_->form.state_;
  if (f.focus == this) f.focus = nullptr;  // no focus-left for a control that ends
  // The form must not go on naming an ended control as the holder of the mouse.
  if (f.capture == this) f.capture = nullptr;
}

// =============================================================================================
// [SECTION] Window state
// =============================================================================================
void Site::Show() {
  // Showing a visible site again sends no notification. The flag changes before the notification,
  // so a handler that asks Visible already gets true.
  if (state_->visible) return;
  state_->visible = true;
  NotifyShow();
}

void Site::Hide() {
  if (!state_->visible) return;
  state_->visible = false;
  Form& form = state_->form;
  // One Run spans both notifications, so keys requested while the control hears that it is hidden
  // wait until it has also heard that it lost the focus.
  form.state_->Run([&] {
    NotifyHide();
    // Tested only after NotifyHide, because a handler there may already have moved the focus. It
    // is cleared before LostFocus, so Focused is false by the time the control hears of the loss.
    if (form.state_->focus == this) {
      form.state_->focus = nullptr;
      LostFocus();
    }
  });
}

bool Site::Visible() const {
  return state_->visible;
}
void Site::SetTabStop(bool tabStop) {
  state_->tabStop = tabStop;
}
bool Site::TabStop() const {
  return state_->tabStop;
}

void Site::HostPropertyChanged(HostProperty which, const HostProperties& before) {
  if (which != HostProperty::Enabled) return;
  Form::State& f = *state_->form.state_;
  // The old value comes from before, while IsEnabled gives the new one; any value other than
  // kFalse counts as enabled.
  const bool wasEnabled = before.enabled != kFalse;
  // A disabled window gets no mouse input: it lets go of the mouse, and what the buttons still
  // held do from here goes to whatever lies under the pointer.
  if (!IsEnabled() && f.capture == this) f.capture = nullptr;
  // Only the step from enabled to disabled takes the focus away, so setting a disabled site to
  // disabled again sends no second LostFocus.
  if (wasEnabled && !IsEnabled() && f.focus == this) {
    f.focus = nullptr;
    LostFocus();
  }
}

bool Site::Focused() const {
  return state_->form.state_->focus == this;
}

// =============================================================================================
// [SECTION] Timers
// =============================================================================================
// The virtual clock: a running timer's next tick is in the form's schedule.
void Site::TimerChanged(HostTimer& timer, TimerChange change) {
  Form::State& f = *state_->form.state_;
  State::Due& d = state_->DueOf(timer.Id());
  // The old entry must go before d changes, since the set finds it by the old due time and order;
  // afterwards it could no longer be found and would remain as a stale tick.
  f.schedule.erase({d.at, d.order, this, timer.Id()});
  if (change == TimerChange::SwitchedOff) return;
  d.interval = timer.CurrentInterval();
  // Every change except switching off counts the full interval again from now. A timer armed at
  // 1000 with interval 50 is due at 1050; if its interval becomes 100 at 1030, it is due at 1130.
  d.at = f.now + d.interval;
  // Only switching on takes a new order number, so among timers due at the same time, one that is
  // switched on again goes last, while one with a changed interval keeps its rank.
  if (change == TimerChange::SwitchedOn) d.order = ++f.timerOrder;
  // A timer that is not running still has its due time stored but gets no place in the schedule.
  if (timer.Running()) f.schedule.insert({d.at, d.order, this, timer.Id()});
}

// The last computed due time, which stays after the timer is switched off, and 0 if it was never
// set. It does not tell whether a tick is pending.
int64_t Site::DueAt(TimerId timer) const {
  return state_->DueOf(timer).at;
}

// =============================================================================================
// [SECTION] The surface
// =============================================================================================
COLORREF Site::SurfacePixel(int x, int y) const {
  // The namespace is needed because the member function SurfacePixels hides the type of the same
  // name.
  const larkspur::SurfacePixels p = Pixels();
  if (!p || x < 0 || y < 0 || x >= p.width || y >= p.height) return gdi::CLR_INVALID;
  // Rows follow one another without gaps: at width 80, pixel (3, 2) is element 2 * 80 + 3 = 163.
  // The mask drops the top byte, so a real pixel cannot equal a marker that uses it.
  return p.data[size_t(y) * size_t(p.width) + size_t(x)] & 0xFFFFFF;
}

std::vector<uint32_t> Site::SurfacePixels() const {
  const larkspur::SurfacePixels p = Pixels();
  if (!p) return {};
  // A copy, so the result stays valid when the surface is later redrawn or replaced.
  std::vector<uint32_t> out(p.data, p.data + size_t(p.width) * size_t(p.height));
  for (uint32_t& v : out) v &= 0xFFFFFF;
  return out;
}

void Site::FillSurface(COLORREF color) {
  // Qualified to reach the free function; the bare name would find this member.
  larkspur::FillSurface(SurfaceDC(), color);
}

bool Site::WritePng(const std::string& path, std::string* error) const {
  const larkspur::SurfacePixels p = Pixels();
  // Without a surface nothing is written. The caller may pass a null error if it only needs the
  // result.
  if (!p) {
    if (error) *error = "the site " + Name() + " has no surface";
    return false;
  }
  return WritePngFile(path, p.width, p.height, p.data, error);
}

// =============================================================================================
// [SECTION] Host: ambient properties, reports, window system
// =============================================================================================
FontRef Site::AmbientFont() {
  // The host calls in this section announce themselves first, so an installed check can act before
  // the form's state is read.
  HostCall("AmbientFont");
  return state_->form.state_->font;
}

Bool16 Site::AmbientDisplayAsDefault() {
  HostCall("AmbientDisplayAsDefault");
  return ToBool16(state_->form.state_->byDefault == this);
}

void Site::PropertyChanged(std::string_view key) {
  // The check comes before the observer, so a report that the check stops by throwing is never
  // observed.
  if (HostCallCheck* c = state_->check.get()) c->Check("PropertyChanged", key);
  if (FormObserver* o = state_->form.state_->observer) o->PropertyReported(*this, key);
}

POINT Site::GetCursorPos() {
  HostCall("GetCursorPos");
  return state_->form.CursorPos();
}

gdi::HWND Site::WindowFromPoint(POINT screenPoint) {
  HostCall("WindowFromPoint");
  return state_->form.WindowFromPoint(screenPoint);
}

void Site::SendKeys(StringView keys) {
  HostCall("SendKeys");
  Form::State& f = *state_->form.state_;
  // The observer hears of the request when it is made, which may be well before the keys are
  // performed. A request from a Click handler inside a notification finds depth 1 or more, stays
  // in the queue, and is performed when the outermost Run returns.
  if (f.observer) f.observer->KeysRequested(*this, keys);
  f.keyQueue.emplace_back(keys);
  // Outside any notification there is nothing to wait for.
  if (f.depth == 0) f.PerformKeys();
}

}  // namespace larkspur::headless
