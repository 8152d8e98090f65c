// The headless form: sites, the window tree, the user's input, the clock and composition.
//
// [SECTION] Construction and the form's own properties
// [SECTION] Sites and plain windows
// [SECTION] The window tree
// [SECTION] The keystroke service
// [SECTION] Focus
// [SECTION] Mouse
// [SECTION] Keyboard
// [SECTION] The clock
// [SECTION] Composition
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "hosts/headless/form_state.h"
#include "larkspur/pixels.h"
#include "larkspur/resolution.h"

namespace larkspur::headless {

namespace {

// Refuses a resolution outside gdi::kMinDpi to gdi::kMaxDpi by throwing. The constructor and
// SetDpi both call it before they store anything, so a bad value leaves the form as it was.
void CheckDpi(int dpi) {
  if (!gdi::ValidDpi(dpi))
    throw std::invalid_argument("dpi must be between " + std::to_string(gdi::kMinDpi) + " and " +
                                std::to_string(gdi::kMaxDpi));
}

// The right and bottom edges are exclusive: with left 10 and right 20, x = 10 is inside and x = 20
// is not. Rectangles that share an edge therefore never both claim a pixel, and an empty one holds
// none.
bool Inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Whether a site's control may hear of input: made, initialised and not yet ended.
bool Running(const Site& site) {
  return site.Started() && !site.Terminated();
}

}  // namespace

// =============================================================================================
// [SECTION] Construction and the form's own properties
// =============================================================================================
Form::Form(int width, int height, int dpi) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("form size must be positive");
  CheckDpi(dpi);
  state_ = std::make_unique<State>(*this, width, height, dpi);
  state_->font = MakeFont(u"MS Sans Serif", 8.25);
  state_->hwnd = state_->handles.HandleOf(this, kFormWindow);
}

// Works in two passes: every control is asked to end before the first one is destroyed, so a
// control that reacts to ending still finds its neighbours' sites in place. The sites are cleared
// here, while state_ still exists, because their teardown may reach back into the form.
Form::~Form() {
  State& s = *state_;
  for (auto& site : s.sites) {
    try {
      site->Terminate();
    } catch (const HostError&) {
      // The form goes anyway; a control that refuses to end cannot stop that.
    }
  }
  for (auto& site : s.sites) site->DestroyControl();
  s.sites.clear();
}

int Form::Width() const {
  return state_->width;
}
int Form::Height() const {
  return state_->height;
}
int Form::Dpi() const {
  return state_->dpi;
}
gdi::HWND Form::Window() const {
  return state_->hwnd;
}
// Stored untranslated. ComposeInto turns it into a real colour each time it paints.
void Form::SetBackColor(OLE_COLOR color) {
  state_->backColor = color;
}
OLE_COLOR Form::BackColor() const {
  return state_->backColor;
}
// A null picture means none: ComposeInto then leaves the plain background colour showing.
void Form::SetBackPicture(PictureRef picture) {
  state_->backPicture = std::move(picture);
}
const FontRef& Form::Font() const {
  return state_->font;
}
// Where the form's pixel (0, 0) lies on the screen. WindowFromPoint subtracts it and CursorPos
// adds it; the mouse and composition code work in form pixels and ignore it.
void Form::SetScreenOrigin(POINT origin) {
  state_->screenOrigin = origin;
}
POINT Form::ScreenOrigin() const {
  return state_->screenOrigin;
}
// Optional: until this is called designSize stays unset, and DesignWidth and DesignHeight work
// from the pixel size and dpi alone.
void Form::SetDesignSize(int width, int height) {
  state_->designSize = Placement{0, 0, width, height};
}
// The form keeps a bare pointer, so the observer has to outlive the form or be replaced with null
// first. Sites are told only whether someone is watching, not who.
void Form::SetObserver(FormObserver* observer) {
  state_->observer = observer;
  for (auto& site : state_->sites) site->Watched(observer != nullptr);
}
FormObserver* Form::Observer() const {
  return state_->observer;
}

void Form::Resize(int width, int height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("form size must be positive");
  state_->width = width;
  state_->height = height;
}

// Changes the resolution the sites draw at; the form's pixel size and the sites' positions are not
// rescaled here. The dpi is stored first, so a control that asks the form during the change sees
// the new value.
void Form::SetDpi(int dpi) {
  CheckDpi(dpi);
  state_->dpi = dpi;
  for (Site* site : Sites()) site->SetSurfaceResolution(dpi);
}

int Form::DesignWidth() const {
  const State& s = *state_;
  return s.designSize ? DesignLengthOf(s.width, s.dpi, s.designSize->width)
                      : DesignLengthOf(s.width, s.dpi);
}

int Form::DesignHeight() const {
  const State& s = *state_;
  return s.designSize ? DesignLengthOf(s.height, s.dpi, s.designSize->height)
                      : DesignLengthOf(s.height, s.dpi);
}

// The font is checked before anything is stored, so a refused one leaves the old font in place and
// no control is notified. A null font skips the check and is accepted.
void Form::SetFont(FontRef font) {
  if (const char* fault = font ? FontFault(*font) : nullptr)
    throw HostError(std::string("invalid property value: ") + fault, CTL_E_INVALIDPROPERTYVALUE);
  state_->font = std::move(font);
  // Sites() returns a copy of the list, so a control that reorders the windows while handling the
  // change does not disturb this loop.
  for (Site* site : Sites())
    if (Running(*site)) site->AmbientChanged("Font");
}

// The new default is stored before either control is told, because a control reacting to the
// change may ask which site is the default. The old one hears first, then the new one; setting the
// same site again tells nobody. Null clears the default.
void Form::SetDefault(Site* site) {
  State& s = *state_;
  Site* old = s.byDefault;
  if (old == site) return;
  s.byDefault = site;
  if (old && Running(*old)) old->AmbientChanged("DisplayAsDefault");
  if (site && Running(*site)) site->AmbientChanged("DisplayAsDefault");
}

// Unlike SetDefault, no ambient change is announced for this one.
void Form::SetCancel(Site* site) {
  state_->cancel = site;
}
Site* Form::Default() const {
  return state_->byDefault;
}
Site* Form::Cancel() const {
  return state_->cancel;
}

// =============================================================================================
// [SECTION] Sites and plain windows
// =============================================================================================
Site& Form::AddSite(std::string name, int left, int top, int width, int height,
                    const ControlFactory& factory) {
  State& s = *state_;
  // A negative width or height counts as 0 for this check only; the site itself is given the
  // numbers as passed.
  if (!SurfaceSizeFits(std::max(width, 0), std::max(height, 0)))
    throw std::invalid_argument(SurfaceSizeRefusal(name, width, height));
  std::unique_ptr<Site> site(new Site(*this, std::move(name), left, top, width, height, {}));
  // The handle is set before the control is made, so the control can already find its window while
  // it is being set up.
  site->SetWindowHandle(s.handles.HandleOf(site.get(), kSiteWindow));
  site->SetControl(factory);
  if (!site->control()) throw std::invalid_argument("the control factory made no control");
  // The address is taken before the move because the local pointer is empty afterwards. The lists
  // hold this plain pointer while s.sites owns the site. Pushing last puts the new site at the
  // front of the z-order and at the end of the tab order.
  Site* made = site.get();
  s.sites.push_back(std::move(site));
  s.zorder.push_back({made, nullptr});
  s.tabOrder.push_back(made);
  return *made;
}

// Ends the control first, while its site is still fully registered, then clears each plain pointer
// the form holds to it, and destroys the site last. The reference passed in is dangling once this
// returns, as are any copies of the pointer the caller kept.
void Form::RemoveSite(Site& site) {
  try {
    site.Terminate();
  } catch (const HostError&) {
    // Removed anyway.
  }
  State& s = *state_;
  // Focus is dropped without a LostFocus call, since the control has already been asked to end. A
  // focus change in progress notices the cleared pointer and skips its GotFocus.
  if (s.focus == &site) s.focus = nullptr;
  // The buttons are forgotten together with the capture, so a later Release finds wasHeld false
  // and cannot count as a click on another site.
  if (s.capture == &site) s.capture = nullptr, s.held = 0;
  if (s.byDefault == &site) s.byDefault = nullptr;
  if (s.cancel == &site) s.cancel = nullptr;
  if (s.lastPress.site == &site) s.lastPress = {};
  std::erase_if(s.zorder, [&](const ZEntry& z) { return z.site == &site; });
  std::erase(s.tabOrder, &site);
  s.handles.Forget(&site);
  std::erase_if(s.sites, [&](const std::unique_ptr<Site>& p) { return p.get() == &site; });
}

Site* Form::FindSite(std::string_view name) {
  for (auto& s : state_->sites)
    if (s->Name() == name) return s.get();
  return nullptr;
}

// The handle table stores untyped addresses for the form, sites and plain windows alike, so the
// kind must be checked before the cast. The form's own handle, a plain window's or an unknown one
// gives null.
Site* Form::SiteOf(gdi::HWND window) {
  const WindowHandles::Window w = state_->handles.WindowOf(window);
  if (w.kind != kSiteWindow || !w.window) return nullptr;
  return static_cast<Site*>(const_cast<void*>(w.window));
}

// Lists the sites from back to front, leaving out plain windows. The result is a snapshot: later
// reordering does not show in it.
std::vector<Site*> Form::Sites() const {
  std::vector<Site*> out;
  for (const ZEntry& z : state_->zorder)
    if (z.site) out.push_back(z.site);
  return out;
}

std::vector<Site*> Form::TabOrder() const {
  return state_->tabOrder;
}

// Moves a site to a place in the tab order. The index refers to the list with the site already
// taken out: in A, B, C, moving A to 5 leaves B, C, clamps 5 to 2 and gives B, C, A. A negative
// index means first.
void Form::SetTabIndex(Site& site, int index) {
  std::vector<Site*>& order = state_->tabOrder;
  // Already there: a form loaded in its tab order sets each place as it stands.
  if (index >= 0 && size_t(index) < order.size() && order[size_t(index)] == &site) return;
  std::erase(order, &site);
  index = std::clamp(index, 0, int(order.size()));
  order.insert(order.begin() + index, &site);
}

void Form::BringToFront(Site& site) {
  std::vector<ZEntry>& z = state_->zorder;
  auto it = std::find_if(z.begin(), z.end(), [&](const ZEntry& e) { return e.site == &site; });
  if (it == z.end()) return;
  // Copied out because erase invalidates the iterator. The end of the vector is the front of the
  // z-order, as hit testing walks it from the end and painting from the start.
  const ZEntry e = *it;
  z.erase(it);
  z.push_back(e);
}

void Form::SendToBack(Site& site) {
  std::vector<ZEntry>& z = state_->zorder;
  auto it = std::find_if(z.begin(), z.end(), [&](const ZEntry& e) { return e.site == &site; });
  if (it == z.end()) return;
  const ZEntry e = *it;
  z.erase(it);
  z.insert(z.begin(), e);
}

namespace {

PlainWindow* FindPlainWindow(WindowHandles& handles, gdi::HWND window) {
  const WindowHandles::Window w = handles.WindowOf(window);
  if (w.kind != kPlainWindow || !w.window) return nullptr;
  return static_cast<PlainWindow*>(const_cast<void*>(w.window));
}

}  // namespace

gdi::HWND Form::AddWindow(RECT bounds, COLORREF color) {
  State& s = *state_;
  auto w = std::make_unique<PlainWindow>();
  w->hwnd = s.handles.HandleOf(w.get(), kPlainWindow);
  w->bounds = bounds;
  w->color = color;
  // The z-order holds a plain pointer to the window. Moving the owner into s.windows on the next
  // line does not change the window's address, so both this entry and the handle stay good.
  s.zorder.push_back({nullptr, w.get()});
  s.windows.push_back(std::move(w));
  return s.windows.back()->hwnd;
}

void Form::MoveWindow(gdi::HWND window, RECT bounds) {
  if (PlainWindow* w = FindPlainWindow(state_->handles, window)) w->bounds = bounds;
}
void Form::ShowWindow(gdi::HWND window, bool visible) {
  if (PlainWindow* w = FindPlainWindow(state_->handles, window)) w->visible = visible;
}
void Form::EnableWindow(gdi::HWND window, bool enabled) {
  if (PlainWindow* w = FindPlainWindow(state_->handles, window)) w->enabled = enabled;
}
void Form::RemoveWindow(gdi::HWND window) {
  State& s = *state_;
  PlainWindow* w = FindPlainWindow(s.handles, window);
  if (!w) return;
  // The z-order entry and the handle go before the window itself, as both refer to it by address.
  std::erase_if(s.zorder, [&](const ZEntry& z) { return z.window == w; });
  s.handles.Forget(w);
  std::erase_if(s.windows, [&](const std::unique_ptr<PlainWindow>& p) { return p.get() == w; });
}

// =============================================================================================
// [SECTION] The window tree
// =============================================================================================
// Top-down: the first visible, enabled window whose shape holds form pixel (x, y); hidden and
// disabled windows are passed over, so the window behind them answers. An empty entry: the form
// itself.
ZEntry Form::State::TopWindowAt(int x, int y) const {
  for (auto it = zorder.rbegin(); it != zorder.rend(); ++it) {
    if (Site* site = it->site) {
      // The shape is tested in the site's own pixels: for a site at (10, 20), form pixel (12, 25)
      // is asked about as (2, 5). A point outside the shape falls through to whatever lies behind.
      if (site->state_->visible && site->IsEnabled() &&
          site->ShapeContains(x - site->state_->left, y - site->state_->top))
        return *it;
    } else if (PlainWindow* w = it->window) {
      if (w->visible && w->enabled && Inside(w->bounds, x, y)) return *it;
    }
  }
  return {};
}

gdi::HWND Form::WindowFromPoint(POINT screenPoint) {
  const State& s = *state_;
  // From screen to form pixels: with the origin at (100, 50), screen point (112, 60) becomes (12,
  // 10).
  const int x = screenPoint.x - s.screenOrigin.x, y = screenPoint.y - s.screenOrigin.y;
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return gdi::HWND{};  // the desktop
  const ZEntry top = s.TopWindowAt(x, y);
  if (top.site) return top.site->WindowHandle();
  return top.window ? top.window->hwnd : s.hwnd;
}

// Null has three causes: the point is off the form, on bare form, or on a plain window covering
// whatever site is below.
Site* Form::State::SiteAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  return TopWindowAt(x, y).site;
}

POINT Form::CursorPos() const {
  const State& s = *state_;
  return {s.pointer.x + s.screenOrigin.x, s.pointer.y + s.screenOrigin.y};
}

POINT Form::Pointer() const {
  return state_->pointer;
}

// =============================================================================================
// [SECTION] The keystroke service
// =============================================================================================
// The keystroke service delivers what was queued, in order; whatever those focus moves queue
// in turn is delivered in the same loop.
void Form::State::PerformKeys() {
  // A focus move made below can lead back here. The inner call returns at once and leaves its
  // keystrokes to the loop already running, which keeps them in order. The Reset guard lowers the
  // flag even when a control throws.
  if (performingKeys) return;
  performingKeys = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{performingKeys};
  // A control that answers every focus change with another keystroke would never let go.
  for (int guard = 0; guard < 10000 && !keyQueue.empty(); ++guard) {
    // Copied and removed before it is acted on, because the focus move can add to the queue and so
    // invalidate a reference into it.
    const String keys = keyQueue.front();
    keyQueue.erase(keyQueue.begin());
    if (keys == u"{Tab}") {
      keyboard.MoveFocus(false);
    } else if (keys == u"+{Tab}") {
      keyboard.MoveFocus(true);
    }
    // Other sequences are told to the observer by the site and otherwise ignored.
  }
}

// =============================================================================================
// [SECTION] Focus
// =============================================================================================
namespace {

bool CanFocus(const Site& site) {
  return site.Visible() && site.IsEnabled() && Running(site);
}

}  // namespace

// The new focus is recorded before LostFocus runs, so that handler already sees it. If the handler
// moves the focus again or removes the target, focus no longer equals to, and the GotFocus for the
// outdated move is skipped.
void Form::State::MoveFocusTo(Site* to) {
  Site* old = focus;
  if (old == to) return;
  focus = to;
  if (old && !old->Terminated()) old->LostFocus();
  if (to && focus == to) to->GotFocus();
}

// True means the site was able to take the focus and the move was made; a handler may have sent
// the focus elsewhere by the time this returns.
bool Form::SetFocus(Site& site) {
  if (!CanFocus(site)) return false;
  state_->Run([&] { state_->MoveFocusTo(&site); });
  return true;
}

Site* Form::Focus() const {
  return state_->focus;
}

void Form::Tab(bool backward) {
  State& s = *state_;
  const int n = int(s.tabOrder.size());
  if (n == 0) return;
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (s.tabOrder[size_t(i)] == s.focus) start = i;
  if (start < 0) start = backward ? 0 : n - 1;  // from nowhere: the first (or the last) stop
  for (int step = 1; step <= n; ++step) {
    // The added n keeps the remainder from going negative: with 3 sites, going back from 0 gives
    // -1, then 2. Going forward from nowhere, start is 2 and the first step lands on 0. The last
    // step comes back to the start, so a lone stop keeps the focus, and with no usable stop
    // nothing moves.
    const int i = ((start + (backward ? -step : step)) % n + n) % n;
    Site* site = s.tabOrder[size_t(i)];
    if (site->TabStop() && CanFocus(*site)) {
      s.Run([&] { s.MoveFocusTo(site); });
      return;
    }
  }
}

size_t Form::State::Keyboard::TabCount() {
  return form_.state_->tabOrder.size();
}
SiteBase& Form::State::Keyboard::TabSite(size_t index) {
  return *form_.state_->tabOrder[index];
}
SiteBase* Form::State::Keyboard::FocusedSite() {
  return form_.state_->focus;
}
SiteBase* Form::State::Keyboard::DefaultSite() {
  return form_.state_->byDefault;
}
SiteBase* Form::State::Keyboard::CancelSite() {
  return form_.state_->cancel;
}
bool Form::State::Keyboard::TakesKeys(SiteBase& site) {
  return CanFocus(static_cast<Site&>(site));
}
// Moves the focus directly, without its own Run, as AltKey already wraps the router's call in one.
// MoveFocus goes through Tab, which does its own wrapping.
void Form::State::Keyboard::FocusForAccessKey(SiteBase& site) {
  form_.state_->MoveFocusTo(&static_cast<Site&>(site));
}
void Form::State::Keyboard::MoveFocus(bool backward) {
  form_.Tab(backward);
}

// =============================================================================================
// [SECTION] Mouse
// =============================================================================================
// The one holding the mouse, else the one under the pointer, and none while another window
// holds it.
Site* Form::State::MouseTarget(int x, int y) {
  if (capture) return capture;
  return captureElsewhere ? nullptr : SiteAt(x, y);
}

void Form::MovePointer(int x, int y, int16_t shift) {
  State& s = *state_;
  s.pointer = {x, y};
  Site* target = s.MouseTarget(x, y);
  if (!target || !Running(*target)) return;
  // Coordinates are relative to the site and are not clipped. While a site at left 40 holds the
  // capture, a pointer at 30 reaches it as -10.
  target->MouseMove(s.held, shift, float(x - target->Left()), float(y - target->Top()));
}

void Form::Press(int16_t button, int16_t shift) {
  State& s = *state_;
  Site* target = s.MouseTarget(s.pointer.x, s.pointer.y);
  s.held = int16_t(s.held | button);
  if (!target || !Running(*target)) {
    // A press on bare form or a plain window claims the mouse too, so sites passed over while
    // dragging hear nothing until the last button is up.
    if (!s.capture) s.captureElsewhere = true;
    s.lastPress = {};  // a press elsewhere breaks a double click
    return;
  }
  // The first site pressed keeps the mouse until all buttons are released; a second button pressed
  // meanwhile goes to the same site.
  if (!s.capture) s.capture = target;
  const State::LastPress& last = s.lastPress;
  // A double click needs the same site and button as the last press, within the time limit and
  // within the distance on each axis separately. Both limits are inclusive: with a distance of 4,
  // moving 4 across and 4 down still counts. This is worked out before lastPress is overwritten
  // below, as last is a reference to it.
  const bool isDouble = last.armed && last.site == target && last.button == button &&
                        s.now - last.time <= s.doubleClickTime &&
                        std::abs(s.pointer.x - last.at.x) <= s.doubleClickDistance &&
                        std::abs(s.pointer.y - last.at.y) <= s.doubleClickDistance;
  if (isDouble) {
    s.lastPress.armed = false;  // a third press starts a new click
  } else {
    s.lastPress = {target, button, s.now, s.pointer, true};
  }
  s.Run([&] {
    // Focus moves before the press is delivered, so the old control's LostFocus comes ahead of the
    // new one's MouseDown. Only the left button moves it.
    if (button == kLeftButton && s.focus != target && CanFocus(*target)) s.MoveFocusTo(target);
    if (isDouble) {
      target->DoubleClick(button);
    } else {
      target->MouseDown(button, shift, float(s.pointer.x - target->Left()),
                        float(s.pointer.y - target->Top()));
    }
  });
}

void Form::Release(int16_t button, int16_t shift) {
  State& s = *state_;
  const bool wasHeld = (s.held & button) != 0;
  // The pressed site and the target must both be read before the capture is cleared below.
  // Afterwards a release outside the pressed site would go to whatever is under the pointer, and
  // its MouseUp would be lost.
  Site* pressedOn = wasHeld ? s.capture : nullptr;
  Site* target = s.MouseTarget(s.pointer.x, s.pointer.y);
  // Only this button's bit is cleared: with 3 held, releasing 1 leaves 2, so the capture stays
  // until that one is released as well.
  s.held = int16_t(s.held & ~button);
  if (s.held == 0) s.capture = nullptr, s.captureElsewhere = false;
  if (!target || !Running(*target)) return;
  // A click needs the press and the release on the same window.
  s.Run([&] {
    // The click test is handed over as a function, so it reads the pointer and windows as they
    // stand when it is called. It uses SiteAt because the capture would otherwise name the pressed
    // site even with the pointer far outside it.
    target->MouseUp(button, shift, float(s.pointer.x - target->Left()),
                    float(s.pointer.y - target->Top()), [&] {
                      return pressedOn == target && s.SiteAt(s.pointer.x, s.pointer.y) == target;
                    });
  });
}

// Plays the input through the ordinary mouse path at the site's middle, so a window covering that
// point receives the click instead. Disarming lastPress stops an earlier press from turning this
// one into a double click.
void Form::Click(Site& site, int16_t button, int16_t shift) {
  MovePointer(site.Left() + site.Width() / 2, site.Top() + site.Height() / 2, shift);
  state_->lastPress.armed = false;
  Press(button, shift);
  Release(button, shift);
}

// The first press is forced to be a single one and arms lastPress. The second follows at the same
// point with no clock step in between here, so it passes the time and distance test.
void Form::DoubleClick(Site& site, int16_t button, int16_t shift) {
  MovePointer(site.Left() + site.Width() / 2, site.Top() + site.Height() / 2, shift);
  state_->lastPress.armed = false;
  Press(button, shift);
  Release(button, shift);
  Press(button, shift);
  Release(button, shift);
}

Site* Form::Capture() const {
  return state_->capture;
}
int16_t Form::HeldButtons() const {
  return state_->held;
}
// The comparison includes the limit, so 0 still allows a double click when both presses fall on
// the same clock value.
void Form::SetDoubleClickTime(int milliseconds) {
  state_->doubleClickTime = milliseconds;
}
int Form::DoubleClickTime() const {
  return state_->doubleClickTime;
}
void Form::SetDoubleClickDistance(int pixels) {
  state_->doubleClickDistance = pixels;
}
int Form::DoubleClickDistance() const {
  return state_->doubleClickDistance;
}

// =============================================================================================
// [SECTION] Keyboard
// =============================================================================================
void Form::KeyDown(int16_t keyCode, int16_t shift) {
  State& s = *state_;
  if (s.router.KeyDown(s.keyboard, keyCode, shift)) return;
  if (Site* target = s.focus) target->KeyDown(keyCode, shift);
}

void Form::Char(int16_t charCode) {
  State& s = *state_;
  if (s.router.SwallowsChar(charCode)) return;
  if (Site* target = s.focus) target->KeyPress(charCode);
}

// The router is told even when nothing has the focus. The focus is read afresh, so if the key's
// press moved it, the release goes to the newly focused control.
void Form::KeyUp(int16_t keyCode, int16_t shift) {
  State& s = *state_;
  s.router.KeyUp();
  if (Site* target = s.focus) target->KeyUp(keyCode, shift);
}

// A charCode of 0 stands for a key that types nothing, and no KeyPress is sent for it.
void Form::Key(int16_t keyCode, int16_t charCode, int16_t shift) {
  KeyDown(keyCode, shift);
  if (charCode != 0) Char(charCode);
  KeyUp(keyCode, shift);
}

bool Form::AltKey(char16_t character) {
  State& s = *state_;
  bool taken = false;
  s.Run([&] { taken = s.router.AccessKey(s.keyboard, character); });
  return taken;
}

// =============================================================================================
// [SECTION] The clock
// =============================================================================================
void Form::Advance(int64_t milliseconds) {
  State& s = *state_;
  const int64_t end = s.now + std::max<int64_t>(milliseconds, 0);
  while (!s.schedule.empty()) {
    auto [due, order, site, id] = *s.schedule.begin();
    if (due > end) break;
    // A handler may itself call Advance and leave the clock beyond this entry's due time; taking
    // the larger value keeps time from running backwards.
    s.now = std::max(s.now, due);
    Site::State::Due& d = site->state_->DueOf(id);
    // The next time is counted from when this tick was due, not from the clock, so late ticks do
    // not drift. It is put back before Tick runs, so a handler that advances the clock finds the
    // following tick, not this one again.
    d.at = due + d.interval;
    // The next tick reuses the node: a step of the clock allocates nothing.
    auto node = s.schedule.extract(s.schedule.begin());
    node.value() = {d.at, order, site, id};
    s.schedule.insert(std::move(node));
    if (!site->Tick(id)) s.schedule.erase({d.at, order, site, id});  // the window is gone
  }
  s.now = std::max(s.now, end);  // a handler that advanced the clock itself may be ahead
}

int64_t Form::Now() const {
  return state_->now;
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
  const State& s = *state_;
  const int width = s.width, height = s.height;
  COLORREF back = 0xC0C0C0;
  // A system colour is resolved here; one that cannot be translated falls back to light grey.
  if (OleTranslateColor(s.backColor, gdi::HPALETTE{}, &back) != S_OK) back = 0xC0C0C0;
  pixels.assign(size_t(width) * size_t(height), back);
  const auto W = size_t(width);

  // Only bitmap pictures are drawn; with any other kind the background colour remains.
  if (s.backPicture && s.backPicture->Type() == PICTYPE_BITMAP)
    CopyBitmapRgb(gdi::HBITMAP{s.backPicture->Handle()}, pixels.data(), width, height, W);

  // Paints from back to front, so later entries cover earlier ones. Being disabled matters for hit
  // testing but not here: a disabled window is still drawn.
  for (const ZEntry& z : s.zorder) {
    if (PlainWindow* pw = z.window) {
      if (!pw->visible) continue;
      // Clipped to the form: bounds from -5 to 20 on a form 10 wide fill columns 0 to 9.
      const int x0 = std::max(pw->bounds.left, 0), x1 = std::min(pw->bounds.right, width);
      const int y0 = std::max(pw->bounds.top, 0), y1 = std::min(pw->bounds.bottom, height);
      for (int y = y0; y < y1; ++y)
        if (x1 > x0) std::fill_n(pixels.data() + size_t(y) * W + size_t(x0), x1 - x0, pw->color);
      continue;
    }
    Site* site = z.site;
    if (!site->state_->visible) continue;
    const SurfacePixels p = site->Pixels();
    if (!p) continue;
    const int left = site->state_->left, top = site->state_->top;
    // The control's surface may differ in size from its site; the smaller of the two is used, so
    // no read goes past the surface and no write past the site.
    const int w = std::min(p.width, site->Width()), h = std::min(p.height, site->Height());
    // These bounds are in the site's own pixels. With left -3, w 20 and a form 10 wide, x0 is 3
    // and x1 is 13, which land on form columns 0 to 9.
    const int x0 = std::max(0, -left), x1 = std::min(w, width - left);
    const int y0 = std::max(0, -top), y1 = std::min(h, height - top);
    if (x1 <= x0 || y1 <= y0) continue;
    // Pixels x0 .. x1 - 1 of row y, each pointer inside its buffer.
    const auto copy = [&](int y, int from, int to) {
      // Rows are p.width apart even when fewer columns are copied: with a surface 100 wide and 80
      // shown, row 2 still starts at 200.
      const uint32_t* src = p.data + size_t(y) * size_t(p.width) + size_t(from);
      uint32_t* dst = pixels.data() + size_t(y + top) * W + size_t(left + from);
      // The top byte is dropped, leaving plain colour like the rest of the buffer; nothing is
      // blended.
      for (int i = 0; i < to - from; ++i) dst[i] = src[i] & 0xFFFFFF;
    };
    // Any back style but 0 copies the whole visible rectangle. With 0, only the runs of the shape
    // are copied, and what was painted earlier shows around them.
    if (site->Props().backStyle != 0) {
      for (int y = y0; y < y1; ++y) copy(y, x0, x1);
      continue;
    }
    for (const ShapeRun& run : site->ShapeRuns()) {
      if (run.y < y0 || run.y >= y1) continue;
      // Each run is cut to the visible columns: with x0 at 3, a run from 2 to 8 copies 3 to 7, and
      // one lying wholly outside copies nothing.
      const int from = std::max(run.x0, x0), to = std::min(run.x1, x1);
      if (from < to) copy(run.y, from, to);
    }
  }
}

bool Form::WritePng(const std::string& path, std::string* error) {
  const std::vector<uint32_t> pixels = Compose();
  return WritePngFile(path, state_->width, state_->height, pixels.data(), error);
}

}  // namespace larkspur::headless
