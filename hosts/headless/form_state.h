// The private state of the headless form and its sites, shared by form.cpp and site.cpp.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "larkspur/form_keys.h"
#include "larkspur/headless/form.h"
#include "larkspur/site_base.h"

namespace larkspur::headless {

// The kinds of window the form's handles name.
enum WindowKind : int { kFormWindow, kSiteWindow, kPlainWindow };

struct PlainWindow {
  gdi::HWND hwnd;
  RECT bounds;
  COLORREF color;
  bool visible = true;
  bool enabled = true;
};

// One window of the z-order: a site or a plain window.
struct ZEntry {
  Site* site = nullptr;
  PlainWindow* window = nullptr;
};

// An enabled timer on the clock: due time, then the order it was armed in, breaking ties.
using ScheduleEntry = std::tuple<int64_t, uint64_t, Site*, TimerId>;

struct Form::State {
  // The form as the keyboard router sees it.
  class Keyboard final : public KeyboardForm {
   public:
    explicit Keyboard(Form& form) : form_(form) {}
    size_t TabCount() override;
    SiteBase& TabSite(size_t index) override;
    SiteBase* FocusedSite() override;
    SiteBase* DefaultSite() override;
    SiteBase* CancelSite() override;
    bool TakesKeys(SiteBase& site) override;
    void FocusForAccessKey(SiteBase& site) override;
    void MoveFocus(bool backward) override;

   private:
    Form& form_;
  };

  State(Form& f, int w, int h, int d) : form(f), width(w), height(h), dpi(d), keyboard(f) {}

  Form& form;
  int width, height;
  int dpi;
  std::optional<Placement> designSize;
  WindowHandles handles{0x10020, 0x10};  // handles that look like handles, never 0
  gdi::HWND hwnd;
  OLE_COLOR backColor = 0x8000000F;
  PictureRef backPicture;
  FontRef font;
  POINT screenOrigin;
  std::vector<std::unique_ptr<Site>> sites;  // ownership, in creation order
  std::vector<std::unique_ptr<PlainWindow>> windows;
  std::vector<ZEntry> zorder;  // bottom first
  std::vector<Site*> tabOrder;
  Site* byDefault = nullptr;
  Site* cancel = nullptr;
  Site* focus = nullptr;
  // Pointer state.
  POINT pointer;
  Site* capture = nullptr;
  // The buttons went down over a window that is not a site (the form, a plain window, the
  // desktop): that window holds the mouse, so no site hears of it until every button is up.
  bool captureElsewhere = false;
  int16_t held = 0;
  int doubleClickTime = 500;
  int doubleClickDistance = 2;
  struct LastPress {
    Site* site = nullptr;
    int16_t button = 0;
    int64_t time = 0;
    POINT at;
    bool armed = false;  // the next press may complete a double click
  } lastPress;
  // The keyboard.
  Keyboard keyboard;
  KeyboardRouter router;
  // The keystroke service.
  std::vector<String> keyQueue;
  int depth = 0;
  bool performingKeys = false;
  // The clock.
  int64_t now = 0;
  uint64_t timerOrder = 0;
  std::set<ScheduleEntry> schedule;  // enabled timers by due time
  FormObserver* observer = nullptr;

  // Runs one notification; when the outermost one returns, performs the queued keystrokes.
  template <typename Action>
  void Run(Action&& action) {
    ++depth;
    try {
      action();
    } catch (...) {
      --depth;
      throw;  // queued keys wait for the next notification that returns normally
    }
    --depth;
    if (depth == 0 && !keyQueue.empty()) PerformKeys();
  }
  void PerformKeys();
  // Moves the focus: the old site hears that it lost it first (a handler there may move it on).
  void MoveFocusTo(Site* to);
  // The site that hears of the mouse at form pixel (x, y).
  Site* MouseTarget(int x, int y);
  // The window on top at form pixel (x, y) (inside the form), and the site there if it is one.
  ZEntry TopWindowAt(int x, int y) const;
  Site* SiteAt(int x, int y) const;
};

struct Site::State {
  State(Form& f, int l, int t) : form(f), left(l), top(t) {}

  Form& form;
  int left, top;
  MemoryPropertyBag store;
  std::unique_ptr<HostCallCheck> check;
  std::unique_ptr<EventSink> journal;  // the events, to the form's observer
  bool visible = false;
  bool tabStop = true;
  std::optional<Placement> design;
  // A running timer's place on the clock, and its interval, so that the clock reads no more of
  // the site to step it.
  struct Due {
    int64_t at = 0;
    uint64_t order = 0;
    int32_t interval = 0;
  } due[2];  // by TimerId

  Due& DueOf(TimerId id) { return due[id == TimerId::Fading ? 0 : 1]; }
  const Due& DueOf(TimerId id) const { return due[id == TimerId::Fading ? 0 : 1]; }
};

}  // namespace larkspur::headless
