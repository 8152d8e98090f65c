/// @file
/// The site behaviour every window system needs, written once: a site owns one control and
/// sends it its notifications, keeps the rules of its two timers, fans each event out to the
/// program, and turns a window system's mouse input into the platform's (no click for the
/// release that ends a double click, a click only for a release over the window). A host derives
/// its site from SiteBase and adds only what its window system gives: painting the surface, real
/// timers, the real pointer, the keyboard and focus, the screen's resolution, accessibility.
///
/// What a host writes, per site:
/// @verbatim
///   SetWindowHandle      once: the handle hWnd answers (WindowHandles makes them)
///   TimerChanged         start, restart or stop a real timer; call Tick when it fires
///   AmbientFont, AmbientDisplayAsDefault, PropertyChanged   the form's answers
///   GetCursorPos, WindowFromPoint, SendKeys   the window system's pointer and keystrokes
///   HostPropertyChanged  the cursor (larkspur/cursors.h) and the window's shape (ShapeRuns)
///   SurfaceChanged       show the new pixels (ReadSurface, CopySwappingRedBlue)
///   NotificationFailed   how a failure the control lets through is told (Deliver's default
///                        then goes on, as an event loop must; a host may replace Deliver)
/// @endverbatim
/// and it calls, as its window system reports input: MouseMove, PointerAt, PointerLeft,
/// MouseDown, DoubleClick, MouseUp, KeyDown, KeyPress, KeyUp, AccessKeyPress (or the form's
/// KeyboardRouter, larkspur/form_keys.h), GotFocus, LostFocus, FollowWindow for size and
/// resolution, NotifyShow and NotifyHide, and Paint for an expose.
#pragma once

#include <larkspur/export.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <larkspur/gdi.h>
#include <larkspur/host.h>
#include <larkspur/host_base.h>
#include <larkspur/keys.h>
#include <larkspur/types.h>

namespace larkspur {

class SiteBase;

/// Makes the control of a site; the control keeps the Host it is given.
using ControlFactory = std::function<std::unique_ptr<Control>(Host& host)>;

// ---------------------------------------------------------------------------------------------
// Notifications
// ---------------------------------------------------------------------------------------------
/// What a site tells its control.
#pragma push_macro("KeyPress")  // X11's KeyPress macro, as in EventSink
#undef KeyPress
enum class Notification : uint8_t {
  /// The Control member of the same name (OnPaint for Paint, OnTimer for Timer, ...).
  ///@{
  InitProperties,
  ReadProperties,
  WriteProperties,
  Paint,
  Resize,
  Show,
  Hide,
  AmbientChanged,
  Terminate,
  MouseDown,
  MouseMove,
  MouseUp,
  Click,
  DblClick,
  KeyDown,
  KeyPress,
  KeyUp,
  AccessKeyPress,
  GotFocus,
  LostFocus,
  Timer,
  ///@}
};
#pragma pop_macro("KeyPress")

/// The notification's name ("MouseDown", "Timer").
LARKSPUR_API std::string_view NameOf(Notification notification);

/// A notification about to be sent, its arguments as they stand before the control sees them.
struct NotificationArgs {
  Notification what = Notification::Paint;  ///< which one
  /// MouseDown, MouseUp: the button; MouseMove: the buttons held; KeyDown, KeyUp: the key code;
  /// KeyPress, AccessKeyPress: the character code.
  int16_t code = 0;
  int16_t shift = 0;  ///< mouse and key notifications: the shift mask
  /// Mouse notifications: the position in the control's pixels.
  ///@{
  float x = 0;
  float y = 0;
  ///@}
  std::string_view name;  ///< AmbientChanged: the property; Timer: "timerFading" or "timerOver"
};

/// A callable borrowed for the length of one call (a Deliver's `send`).
class SendAction {
 public:
  /// Borrows `f`, which must outlive the call it is passed to.
  template <typename F>
  SendAction(F& f) : object_(&f), call_([](void* o) { (*static_cast<F*>(o))(); }) {}
  /// Sends the notification.
  void operator()() const { call_(object_); }

 private:
  void* object_;
  void (*call_)(void*);
};

// ---------------------------------------------------------------------------------------------
// Events: the program's handlers
// ---------------------------------------------------------------------------------------------
/// Handlers a program registers for a site's events (SiteBase::handlers), one per event of the
/// button (see EventSink); an empty one is skipped. A handler may change the by-reference
/// arguments, and the control then acts on the changed values.
struct EventHandlers {
  /// The events without arguments.
  ///@{
  std::function<void()> Click, DblClick, FadeCycleEnd, MouseOver, MouseOut;
  ///@}
  /// The key events.
  ///@{
  std::function<void(int16_t& keyCode, int16_t& shift)> KeyDown, KeyUp;
#pragma push_macro("KeyPress")  // X11's KeyPress macro, as in EventSink
#undef KeyPress
  std::function<void(int16_t& keyAscii)> KeyPress;
#pragma pop_macro("KeyPress")
  ///@}
  /// The mouse events.
  ///@{
  std::function<void(int16_t& button, int16_t& shift, float& x, float& y)> MouseDown, MouseMove,
      MouseUp;
  ///@}
};

// ---------------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------------
/// How a timer's schedule changed, as SiteBase::TimerChanged tells the host.
enum class TimerChange : uint8_t {
  SwitchedOn,   ///< a tick is due one interval from now
  NewInterval,  ///< the timer was on and its interval changed: it starts again from now
  SwitchedOff,  ///< no more ticks
};

/// One of a site's two timers, with the rules every host keeps: enabling a disabled timer
/// schedules its first tick one interval from now; enabling an enabled one changes nothing (so
/// a stream of mouse moves does not postpone hover polling); a new interval restarts a running
/// timer from now; an interval of 0 or less never ticks. Each member the control calls passes
/// the site's BeforeHostCall first, named "timerOver.SetEnabled", "timerFading.Interval", ...
class LARKSPUR_API HostTimer final : public Timer {
 public:
  bool Enabled() override;
  void SetEnabled(bool enabled) override;
  int32_t Interval() override;
  void SetInterval(int32_t milliseconds) override;

  /// State without the BeforeHostCall hook, for the host and tests.
  ///@{
  bool IsEnabled() const;
  int32_t CurrentInterval() const;
  ///@}
  /// Whether a tick is due: enabled, with an interval above 0.
  bool Running() const;
  int64_t Ticks() const;    ///< ticks delivered so far
  TimerId Id() const;       ///< which of the two timers it is
  const char* Name() const;  ///< "timerFading" or "timerOver"

 private:
  friend class SiteBase;
  HostTimer(SiteBase& site, TimerId id);

  SiteBase& site_;
  TimerId id_;
  int32_t interval_;
  bool enabled_ = false;
  int64_t ticks_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Window handles
// ---------------------------------------------------------------------------------------------
/// Handles for a window system's own windows, so that a WindowFromPoint answer names each window
/// with a handle the button can compare with its own. A window may be anything the host knows
/// its windows by, with a kind of the host's choosing beside it.
class LARKSPUR_API WindowHandles {
 public:
  /// Handles are numbered from `first` on, `step` apart.
  explicit WindowHandles(uint32_t first, uint32_t step = 1);
  ~WindowHandles();
  /// Not copyable: a handle names one window.
  ///@{
  WindowHandles(const WindowHandles&) = delete;
  WindowHandles& operator=(const WindowHandles&) = delete;
  ///@}

  /// The window's handle, made on first use (null for a null window).
  gdi::HWND HandleOf(const void* window, int kind = 0);
  /// What a handle names: the window (null for none) and its kind.
  struct Window {
    const void* window = nullptr;  ///< null: the handle names nothing
    int kind = 0;                  ///< as given to HandleOf
  };
  /// The window of a handle.
  Window WindowOf(gdi::HWND handle) const;
  /// The window's handle if it has one; null if none was made.
  gdi::HWND Find(const void* window) const;
  /// Forgets a window that is going away; its handle never names anything again.
  void Forget(const void* window);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// ---------------------------------------------------------------------------------------------
// The site
// ---------------------------------------------------------------------------------------------
/// A control site: the control, its notifications and the rules every window system shares.
/// Members that send a notification run it through Deliver.
class LARKSPUR_API SiteBase : public HostBase {
 public:
  ~SiteBase() override;

  // ---- Identity and the control --------------------------------------------------------------
  const std::string& Name() const;  ///< also the ambient DisplayName
  gdi::HWND WindowHandle() const;   ///< what hWnd answers, without the BeforeHostCall hook
  Control* control() const;         ///< null until the host made it
  /// The control as its concrete type (the caller knows what it created).
  template <typename T>
  T& As() const {
    return static_cast<T&>(*control());
  }
  bool Started() const;     ///< whether InitNew or Load was sent
  bool Terminated() const;  ///< whether Terminate was sent

  // ---- Lifetime ------------------------------------------------------------------------------
  /// Keeps a site alive while it lives, even if Dispose is called meanwhile. Every notification
  /// holds its site; a host holds it across a handler of its own that goes on after one (a key
  /// press followed by the character it types) and checks Detached after each step.
  class LARKSPUR_API Hold {
   public:
    explicit Hold(SiteBase& site);  ///< holds `site`
    ~Hold();                        ///< destroys a disposed site when this was its last Hold
    /// One Hold per scope.
    ///@{
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ///@}

   private:
    SiteBase& site_;
  };
  /// Destroys a site whose window is going away (terminate it first). A program's handler may
  /// delete the window, or the whole form, from inside one of the site's own events, while the
  /// control is still in the middle of a procedure: then the site is detached instead (every
  /// host call of the control fails, no event reaches anyone, nothing more is sent) and
  /// destroyed, control and all, when its last Hold lets go.
  static void Dispose(std::unique_ptr<SiteBase> site);

  // ---- The program side ----------------------------------------------------------------------
  /// Receives every event first, with by-reference arguments (not owned; null for none).
  void SetEventSink(EventSink* sink);
  EventSink* Sink() const;  ///< the program's sink; null for none
  /// The program's handlers of the events, after the sink and before the host's own delivery
  /// (signals).
  EventHandlers handlers;

  // ---- Lifecycle notifications ---------------------------------------------------------------
  void InitNew();                              ///< InitProperties
  void Load(PropertyBag& store);               ///< ReadProperties from `store`
  void Save(PropertyBag& store);               ///< WriteProperties into `store`
  void Paint();                                ///< paint
  void AmbientChanged(std::string_view name);  ///< ambient-property change
  /// Terminate once; later calls do nothing.
  void Terminate();

  // ---- Input, as the window system reports it (site pixels) ----------------------------------
  /// A move; `buttons` is the mask of the buttons held down.
  void MouseMove(int16_t buttons, int16_t shift, float x, float y);
  /// The pointer is at (x, y) over the window, though the window system reported no move for it
  /// (an entry after a jump onto the window, a press right after one): the move notification,
  /// unless the control last heard of this very position. The platform sends a move whenever
  /// the pointer's position over a window changes.
  void PointerAt(int16_t buttons, int16_t shift, float x, float y);
  /// The pointer left the window: wherever it comes back, the control hears of it.
  void PointerLeft();
  /// A press of `button`.
  void MouseDown(int16_t button, int16_t shift, float x, float y);
  /// The second press of a double click: the double-click notification, and the release that
  /// follows gives no click.
  void DoubleClick(int16_t button);
  /// The release of `button`, then the click when the press was not a double click's second and
  /// the release is over the window: `overWindow` says, once the release notification has
  /// returned, whether the pointer is within the window's shape with nothing on top of it.
  void MouseUp(int16_t button, int16_t shift, float x, float y,
               const std::function<bool()>& overWindow);
  /// What assistive technology's Press action does, as the platform's click emulation: a press
  /// and a release of the primary button at the centre, then the click.
  void AccessiblePress();
  /// Keys while the control has the focus.
  ///@{
  void KeyDown(int16_t keyCode, int16_t shift);
#pragma push_macro("KeyPress")
#undef KeyPress
  void KeyPress(int16_t charCode);
#pragma pop_macro("KeyPress")
  void KeyUp(int16_t keyCode, int16_t shift);
  ///@}
  /// An access key (or Enter or Escape as 13 or 27) the form matched to this site.
  void AccessKeyPress(int16_t charCode);
  /// The focus came or went.
  ///@{
  void GotFocus();
  void LostFocus();
  ///@}
  /// A tick of one of the timers; false (and nothing sent) once terminated, when the host lets
  /// go of the timer.
  bool Tick(TimerId timer);

  /// What FollowWindow changed.
  struct Followed {
    bool resized = false;     ///< the surface took the new size
    bool resolution = false;  ///< the surface draws at the new resolution
  };
  /// The window's size (device pixels) and resolution, as the window system reports them: a new
  /// size gives the surface that size and sends the resize notification; a new resolution alone
  /// repaints, drawn for the new screen. The same as SurfaceToWindow, then NotifyFollowed.
  Followed FollowWindow(int width, int height, int dpi);
  /// FollowWindow in two steps, for a host with work of its own in between: the surface takes
  /// the size and the resolution, then the control hears of what changed.
  ///@{
  Followed SurfaceToWindow(int width, int height, int dpi);
  void NotifyFollowed(const Followed& followed);
  ///@}

  // ---- Timers --------------------------------------------------------------------------------
  /// The two timers, with their state for the host.
  ///@{
  HostTimer& fading();
  HostTimer& over();
  HostTimer& TimerOf(TimerId id);
  ///@}

  // ---- Host members every site answers alike -------------------------------------------------
  gdi::HWND hWnd() override;  ///< the handle given with SetWindowHandle
  String AmbientDisplayName() override;  ///< the site's name
  /// The host's journal, then the program's sink, its handlers, then the host's delivery.
  EventSink& Events() override;
  Timer& timerFading() override;
  Timer& timerOver() override;

  /// How many controls the sites of this process have initialised (InitNew or Load), for
  /// tests and diagnostics: a host that makes each control once moves it on once per control.
  static uint64_t Initialisations();

 protected:
  /// A site named `name` with a surface of the given size (see HostBase). The host makes the
  /// control with SetControl once it can answer the control's calls.
  SiteBase(std::string name, int width, int height, COLORREF fill, int dpi = gdi::kDefaultDpi);
  /// Makes the site's control with `factory` (once).
  void SetControl(const ControlFactory& factory);
  /// Destroys the control; a host's destructor calls this first, while the host still answers
  /// what the control asks as it goes.
  void DestroyControl();
  /// The handle hWnd gives.
  void SetWindowHandle(gdi::HWND handle);
  /// Where events go besides the program's sink and handlers: `before` hears each one first (a
  /// journal), `after` last (signals). Not owned; null for none.
  void SetHostEvents(EventSink* before, EventSink* after);
  /// The notifications FollowWindow and a window system's show and hide send.
  ///@{
  void NotifyResize();
  void NotifyShow();
  void NotifyHide();
  ///@}

  /// Sends one notification: `send` calls the control. By default a failure the control lets
  /// through is given to NotificationFailed (unless the site is detached) and goes no further,
  /// as an event loop needs; a host that passes failures on to its caller (the headless one)
  /// lets them through instead.
  virtual void Deliver(const NotificationArgs& args, SendAction send);
  /// A notification failed with `message`; the default does nothing.
  virtual void NotificationFailed(const NotificationArgs& /*args*/, const std::string& /*message*/) {}
  /// A timer's schedule changed (see TimerChange); a host with real timers starts, restarts or
  /// stops one, and calls Tick as it fires. The default does nothing.
  virtual void TimerChanged(HostTimer& /*timer*/, TimerChange /*change*/) {}
  /// Terminate is about to be sent (the first time): the host lets go of the site's focus and
  /// capture. The default does nothing.
  virtual void Terminating() {}

 private:
  friend class HostTimer;
  struct State;
  void Send(const NotificationArgs& args, SendAction send);

  std::unique_ptr<State> state_;
};

}  // namespace larkspur
