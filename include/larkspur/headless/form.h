/// @file
/// The headless host container: a form with control sites, run in-process without a display.
///
/// A Form holds child sites in z-order (bottom to top) and in tab order. Each Site is the Host of
/// one control: it owns the control's surface (a memory context over a 32-bit bitmap of the
/// site's size), its window handle, the host-held properties, a property store and the two
/// timers, and it sends the control its notifications. The form adds what a window system gives:
/// a virtual pointer with capture and double-click detection, keyboard focus and tab order,
/// access keys and the default and cancel buttons, the keystroke service, a virtual clock that
/// delivers timer ticks, a window tree that answers WindowFromPoint, and composition of what the
/// user would see.
///
/// Everything is deterministic: no real time passes, and the order of notifications depends
/// only on the calls made. The form runs no thread of its own: notifications and timer ticks
/// (from Advance) reach its controls on the thread that made the call.
///
/// Threads: a form and what is on it (its sites, their controls and surfaces) are used by one
/// thread at a time. Distinct forms may be used on distinct threads at once, with nothing shared
/// between them by the caller: the library's own shared state (drawing-object tables, pixel
/// pools, font caches) is safe for that. A form may be handed to another thread between uses,
/// whole, as long as the hand-over orders the two uses (a mutex, a queue, a thread's start or
/// join). A picture or a font object on its own may be handed over the same way; one picture
/// object is drawn by one thread at a time, so forms on different threads do not share one
/// (give each its own, say by loading the file again), while an unchanging Font object may be
/// shared. A typical run:
///
/// @code{.cpp}
///   Form form(200, 100);                          // 96 dpi, "MS Sans Serif" 8.25 pt
///   Site& ok = form.AddControl<Button>("Command1", 10, 10, 80, 24);
///   ok.InitNew();                                 // or ok.Load(savedStore)
///   ok.Show();
///   form.Click(ok);                               // press, release, click
///   form.Advance(100);                            // timer ticks due within 100 ms
///   form.WritePng("form.png");
/// @endcode
///
/// Coordinates: form methods take form client pixels; notifications carry the control's own
/// pixels (the form position minus the site's top-left); GetCursorPos and WindowFromPoint use
/// screen pixels, which are form pixels offset by ScreenOrigin().
///
/// Failures: a control's notification handler may let a HostError through; the form method that
/// sent the notification then throws it on to its caller, after putting its own state (capture,
/// focus, the keystroke queue) in order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <larkspur/export.h>
#include <larkspur/gdi.h>
#include <larkspur/headless/failures.h>
#include <larkspur/headless/property_bag.h>
#include <larkspur/host.h>
#include <larkspur/host_base.h>
#include <larkspur/ole.h>
#include <larkspur/types.h>

namespace larkspur::platform {
struct Bitmap;
}

namespace larkspur::headless {

class Form;
class Site;
// The host-held properties live in the shared host base; the old spelling keeps working.
using larkspur::HostProperties;

/// Makes the control of a site; the control keeps the Host it is given.
using ControlFactory = std::function<std::unique_ptr<Control>(Host& host)>;

/// Mouse button codes and shift-mask bits as the notifications carry them.
///@{
inline constexpr int16_t kLeftButton = 1;
inline constexpr int16_t kRightButton = 2;
inline constexpr int16_t kMiddleButton = 4;
inline constexpr int16_t kShiftMask = 1;
inline constexpr int16_t kCtrlMask = 2;
inline constexpr int16_t kAltMask = 4;
///@}

/// Key codes the form itself acts on.
///@{
inline constexpr int16_t kKeyTab = 9;
inline constexpr int16_t kKeyEnter = 13;
inline constexpr int16_t kKeyEscape = 27;
///@}

/// A place on the form: position and size, each length on its own (as form files keep them).
struct Placement {
  int left = 0;    ///< the left edge
  int top = 0;     ///< the top edge
  int width = 0;   ///< the width
  int height = 0;  ///< the height
  /// Compares every length.
  friend bool operator==(const Placement&, const Placement&) = default;
};

// ---------------------------------------------------------------------------------------------
// The journal: what the form sent and what the controls raised, in order, with the clock
// ---------------------------------------------------------------------------------------------
/// What a journal entry records.
enum class EntryKind : uint8_t {
  Notification,     ///< the form called the control: "MouseDown 1 0 5 6", "Timer timerOver"
  Event,            ///< the control raised an event to the program: "Click", "KeyDown 13 0"
  PropertyChanged,  ///< the control reported a changed property: "Caption"
  Keys,             ///< the control used the keystroke service: "{Tab}"
};

/// One line of the journal.
struct JournalEntry {
  int64_t time = 0;                          ///< the virtual clock, in milliseconds
  std::string site;                          ///< the site's name
  EntryKind kind = EntryKind::Notification;  ///< what it records
  std::string text;                          ///< the entry, as in the EntryKind examples
};

/// Handlers a program registers for a site's events. Each runs after the event is journaled and
/// after the site's EventSink (if any); a handler may change the by-reference arguments, and the
/// control then acts on the changed values.
struct EventHandlers {
  /// One handler per event of the button (see EventSink); an empty one is skipped.
  ///@{
  std::function<void()> Click, DblClick, FadeCycleEnd, MouseOver, MouseOut;
  std::function<void(int16_t&keyCode, int16_t&shift)> KeyDown, KeyUp;
#pragma push_macro("KeyPress")  // X11's KeyPress macro, as in EventSink
#undef KeyPress
  std::function<void(int16_t& keyAscii)> KeyPress;
#pragma pop_macro("KeyPress")
  std::function<void(int16_t&button, int16_t&shift, float&x, float&y)> MouseDown, MouseMove,
      MouseUp;
  ///@}
};

// ---------------------------------------------------------------------------------------------
// A host timer on the form's virtual clock
// ---------------------------------------------------------------------------------------------
/// Enabling a disabled timer schedules its first tick one interval from now; enabling an enabled
/// one changes nothing (so a stream of mouse moves does not postpone hover polling). Changing the
/// interval of an enabled timer restarts it from now. An interval of 0 or less never ticks.
/// Enabled and SetEnabled can be made to fail through the site's FailurePlan
/// ("timerOver.SetEnabled", "timerFading.Enabled").
class LARKSPUR_API SiteTimer : public Timer {
 public:
  /// A disabled timer of `site`, named as the Host calls it ("timerOver").
  SiteTimer(Site& site, TimerId id, const char* name, int32_t interval);

  bool Enabled() override;
  void SetEnabled(bool enabled) override;
  int32_t Interval() override;
  void SetInterval(int32_t milliseconds) override;

  /// State without failure injection, for tests and the form.
  ///@{
  bool IsEnabled() const { return enabled_; }
  int32_t CurrentInterval() const { return interval_; }
  ///@}
  int64_t DueAt() const { return due_; }      ///< the clock time of the next tick while enabled
  int64_t Ticks() const { return ticks_; }    ///< ticks delivered so far
  TimerId Id() const { return id_; }          ///< which of the two timers it is
  const char* Name() const { return name_; }  ///< "timerFading" or "timerOver"

 private:
  friend class Form;
  Site& site_;
  TimerId id_;
  const char* name_;
  std::string enabledName_, setEnabledName_;  // failure-plan names
  int32_t interval_;
  bool enabled_ = false;
  int64_t due_ = 0;
  uint64_t order_ = 0;  // breaks ties between timers due at the same time: earlier armed first
  int64_t ticks_ = 0;
};

// ---------------------------------------------------------------------------------------------
// A control site
// ---------------------------------------------------------------------------------------------
/// Created by Form::AddSite: not yet initialised, hidden, enabled, with a surface of its size
/// filled with the button-face colour. Send InitNew or Load, then Show.
///
/// The Host members are what the control calls. Each can be made to fail through Failures(),
/// by its member name as the control calls it ("AmbientFont", "Enabled", "SetBackStyle",
/// "PropertyChanged" or "PropertyChanged:Caption", "ReadProperty:Caption", ...). The other
/// members are the container's and never fail.
class LARKSPUR_API Site final : public HostBase {
 public:
  ~Site() override;
  /// Not copyable: the form owns its sites.
  ///@{
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;
  ///@}

  // ---- Identity ------------------------------------------------------------------------------
  const std::string& Name() const { return name_; }  ///< also the ambient DisplayName
  gdi::HWND Window() const { return hwnd_; }         ///< the site's window
  Form& form() { return form_; }                     ///< the form it is on
  Control* control() { return control_.get(); }      ///< its control
  /// The control as its concrete type (the caller knows what it created).
  template <typename T>
  T& As() {
    return static_cast<T&>(*control_);
  }

  // ---- Geometry (form pixels) ----------------------------------------------------------------
  /// The place and size on the form.
  ///@{
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return SurfaceWidth(); }
  int Height() const { return SurfaceHeight(); }
  RECT Bounds() const { return {left_, top_, left_ + Width(), top_ + Height()}; }
  ///@}
  /// The geometry in form-file units, pixels at 96 dpi (larkspur/resolution.h). SetDesign
  /// records the lengths the site was placed from; Design gives them back while the site still
  /// stands where they put it at the form's resolution, and otherwise its present geometry
  /// converted, so saving a form loaded at any resolution writes back what was loaded.
  ///@{
  void SetDesign(const Placement& design) { design_ = design; }
  Placement Design() const;
  ///@}
  /// Moves the site; the surface and the control are not told (no notification on the platform).
  void Move(int left, int top);
  /// Gives the surface the new size (keeping what fits of the old picture at the top-left, the
  /// rest filled with the button-face colour), then sends the resize notification. A size that
  /// does not change sends nothing.
  void Resize(int width, int height);

  // ---- Lifecycle notifications (each throws on what the control lets through) ---------------
  void InitNew();                              ///< InitProperties
  void Load(PropertyBag& store);               ///< ReadProperties with `store`
  void Load();                                 ///< ReadProperties with the site's own Store()
  void Save(PropertyBag& store);               ///< WriteProperties into `store`
  void Save();                                 ///< WriteProperties into the site's own Store()
  void Paint();                                ///< paint
  void AmbientChanged(std::string_view name);  ///< ambient-property change
  /// Terminate once; later calls and the form's destructor do nothing more.
  void Terminate();
  bool Terminated() const { return terminated_; }  ///< whether Terminate was sent

  // ---- Window state --------------------------------------------------------------------------
  /// Show makes the site visible and sends show; Hide makes it invisible and sends hide. Calls
  /// that do not change the visibility send nothing. Hiding or disabling the focused site takes
  /// the focus away from it (focus left), and the focus stays with no site.
  ///@{
  void Show();
  void Hide();
  ///@}
  bool Visible() const { return visible_; }  ///< whether the site is visible
  /// The host-held Enabled property, as the program sets it. A disabled site gets no mouse or
  /// keyboard input and is never a WindowFromPoint answer.
  ///@{
  void Enable() { SetEnabledState(kTrue); }
  void Disable() { SetEnabledState(kFalse); }
  ///@}
  /// Whether Tab and Shift+Tab stop at this site (default true).
  ///@{
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
  bool TabStop() const { return tabStop_; }
  ///@}
  bool Focused() const;  ///< whether the site has the focus

  // ---- The program side ----------------------------------------------------------------------
  /// Events raised by the control are journaled, then handed to this sink (not owned; null for
  /// none), then to `handlers`.
  void SetEventSink(EventSink* sink) { sink_ = sink; }
  EventHandlers handlers;  ///< the program's handlers for the control's events

  // ---- Store, failures, state for tests ------------------------------------------------------
  MemoryPropertyBag& Store() { return store_; }  ///< the site's own property store
  FailurePlan& Failures() { return failures_; }  ///< which host calls fail
  /// The PropertyChanged keys reported while events were journaled.
  const std::vector<std::string>& Changes() const { return changes_; }
  /// The two timers, without failure injection.
  ///@{
  SiteTimer& fading() { return fading_; }
  SiteTimer& over() { return over_; }
  ///@}

  // ---- The surface ---------------------------------------------------------------------------
  platform::Bitmap* SurfaceBitmap() const;        ///< null when creating the surface failed
  const platform::Bitmap* SurfaceToRead() const;  ///< the same, for reading (copies stay shared)
  COLORREF SurfacePixel(int x, int y) const;      ///< RGB, CLR_INVALID outside or without a surface
  std::vector<uint32_t> SurfacePixels() const;    ///< width * height RGB values, top-down
  void FillSurface(COLORREF color);               ///< fills the whole surface with one colour
  /// Writes the surface exactly as the control painted it; false with `error` on failure.
  bool WritePng(const std::string& path, std::string* error = nullptr) const;
  // ShapeContains and Shape (HostBase) give the window's shape in site pixels.

  // ---- Host (the surface and the host-held properties are HostBase's) -----------------------
  gdi::HWND hWnd() override;
  String AmbientDisplayName() override;
  FontRef AmbientFont() override;
  Bool16 AmbientDisplayAsDefault() override;
  void PropertyChanged(std::string_view key) override;
  EventSink& Events() override;
  Timer& timerFading() override { return fading_; }
  Timer& timerOver() override { return over_; }
  POINT GetCursorPos() override;
  gdi::HWND WindowFromPoint(POINT screenPoint) override;
  void SendKeys(StringView keys) override;

 private:
  friend class Form;
  friend class SiteTimer;
  class Dispatcher;
  class CheckedStore;

  Site(Form& form, std::string name, int left, int top, int width, int height, gdi::HWND hwnd);
  void BeforeHostCall(std::string_view member) override { failures_.Check(member); }
  void HostPropertyChanged(HostProperty which, const HostProperties& before) override;
  void Notify(std::string text);  // journals a notification
  void Check(std::string_view name) { failures_.Check(name); }

  Form& form_;
  std::string name_;
  int left_, top_;
  gdi::HWND hwnd_;
  std::unique_ptr<Control> control_;
  FailurePlan failures_;
  MemoryPropertyBag store_{&failures_};
  std::vector<std::string> changes_;
  SiteTimer fading_;
  SiteTimer over_;
  std::unique_ptr<Dispatcher> dispatcher_;
  EventSink* sink_ = nullptr;
  bool visible_ = false;
  bool tabStop_ = true;
  bool started_ = false;  // InitNew or Load was sent
  bool terminated_ = false;
  std::optional<Placement> design_;
};

// ---------------------------------------------------------------------------------------------
// The form
// ---------------------------------------------------------------------------------------------
/// A form: sites and plain windows in z-order, the pointer, the focus, the clock and the journal.
class LARKSPUR_API Form {
 public:
  /// `dpi` is the resolution of the form's screen, 72 to 480 (std::invalid_argument otherwise):
  /// the sites' surfaces are contexts of that resolution, so the fonts the controls draw and
  /// ScaleX/ScaleY follow it, whatever other forms of the process use. Sizes are form pixels at
  /// that resolution; non-positive sizes are invalid too.
  Form(int width, int height, int dpi = 96);
  /// Terminates every site that was not terminated yet (failures swallowed), then destroys the
  /// controls before their surfaces.
  ~Form();
  /// Not copyable: sites hold on to their form.
  ///@{
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  ///@}

  // ---- The form itself -----------------------------------------------------------------------
  /// The client size in pixels.
  ///@{
  int Width() const { return width_; }
  int Height() const { return height_; }
  ///@}
  /// A new client size (positive); sites keep their places and are not told.
  void Resize(int width, int height);
  int Dpi() const { return dpi_; }  ///< the form's resolution
  /// Another resolution (72 to 480) for the form and its sites' surfaces; controls are not told
  /// (they measure on every repaint), and sites keep their pixel geometry.
  void SetDpi(int dpi);
  /// The size in form-file units, as for Site::SetDesign: the recorded width and height while
  /// the form's size is still theirs scaled to its resolution, else the present size converted.
  ///@{
  void SetDesignSize(int width, int height) { designSize_ = Placement{0, 0, width, height}; }
  int DesignWidth() const;
  int DesignHeight() const;
  ///@}
  gdi::HWND Window() const { return hwnd_; }  ///< the form's own window
  /// Background: a colour (OLE_COLOR, default the button face 0x8000000F) and optionally a
  /// picture drawn unscaled at the top-left, over the colour.
  ///@{
  void SetBackColor(OLE_COLOR color) { backColor_ = color; }
  OLE_COLOR BackColor() const { return backColor_; }
  void SetBackPicture(PictureRef picture) { backPicture_ = std::move(picture); }
  ///@}
  /// The ambient font; changing it sends the ambient change "Font" to every site. A font with a
  /// FontFault throws HostError (CTL_E_INVALIDPROPERTYVALUE) and changes nothing.
  ///@{
  void SetFont(FontRef font);
  const FontRef& Font() const { return font_; }
  ///@}
  /// Where the form's client area lies on the screen (default 0, 0).
  ///@{
  void SetScreenOrigin(POINT origin) { screenOrigin_ = origin; }
  POINT ScreenOrigin() const { return screenOrigin_; }
  ///@}

  // ---- Sites ---------------------------------------------------------------------------------
  /// Adds a site on top of the z-order and last in the tab order, and makes its control with
  /// `factory`. Names should be unique (FindSite returns the first).
  Site& AddSite(std::string name, int left, int top, int width, int height,
                const ControlFactory& factory);
  /// The same for a control type constructed from a Host& (for example larkspur::Button).
  template <typename T>
  Site& AddControl(std::string name, int left, int top, int width, int height) {
    static_assert(std::is_base_of_v<Control, T>);
    return AddSite(std::move(name), left, top, width, height,
                   [](Host& host) { return std::unique_ptr<Control>(new T(host)); });
  }
  /// Terminates the site (if not yet done; a failure is swallowed) and destroys it. Not from
  /// inside one of that site's own notifications or event handlers.
  void RemoveSite(Site& site);
  Site* FindSite(std::string_view name);  ///< the first site of that name; null if none
  Site* SiteOf(gdi::HWND window);         ///< the site of a window; null if none
  /// Sites in z-order, bottom first.
  std::vector<Site*> Sites() const;
  std::vector<Site*> TabOrder() const;  ///< sites in tab order
  /// Moves a site to position `index` of the tab order (clamped).
  void SetTabIndex(Site& site, int index);
  /// Moves a site to the top or the bottom of the z-order.
  ///@{
  void BringToFront(Site& site);
  void SendToBack(Site& site);
  ///@}

  /// The default button gets Enter and the cancel button Escape (as access keys 13 and 27);
  /// DisplayAsDefault is true for the default button only. Changing the default sends the ambient
  /// change "DisplayAsDefault" to the old and the new default. Null for none.
  ///@{
  void SetDefault(Site* site);
  void SetCancel(Site* site) { cancel_ = site; }
  Site* Default() const { return default_; }
  Site* Cancel() const { return cancel_; }
  ///@}

  /// Plain windows (a tooltip, another application's window), placed on top of the z-order as
  /// it stands (a site added later lies above): they take WindowFromPoint answers and mouse
  /// input away from what lies below. Visible and enabled when placed; composition fills them
  /// with `color`.
  ///@{
  gdi::HWND AddWindow(RECT bounds, COLORREF color = 0xE1FFFF);
  void MoveWindow(gdi::HWND window, RECT bounds);
  void ShowWindow(gdi::HWND window, bool visible);
  void EnableWindow(gdi::HWND window, bool enabled);
  void RemoveWindow(gdi::HWND window);
  ///@}

  // ---- The window system ---------------------------------------------------------------------
  /// The top-most visible, enabled window whose shape includes the screen point: a site, a plain
  /// window, the form (inside its client area) or the desktop (null handle) outside it.
  gdi::HWND WindowFromPoint(POINT screenPoint);
  POINT CursorPos() const;                    ///< screen coordinates
  POINT Pointer() const { return pointer_; }  ///< form coordinates

  // ---- The user: mouse -----------------------------------------------------------------------
  /// Moves the pointer to form pixel (x, y) and sends a move notification (held-button mask,
  /// shift, site pixels) to the capturing site, or else to the site under the pointer.
  void MovePointer(int x, int y, int16_t shift = 0);
  /// A press of `button` at the pointer. The primary button on an enabled site that is not
  /// focused first moves the focus there. The window under the pointer, site or not, holds the
  /// mouse until every button is released (Capture() names it when it is a site); disabling the
  /// site lets go of it.
  /// A second press of the same button on the same site within DoubleClickTime() milliseconds
  /// and DoubleClickDistance() pixels of the first one's position reaches the control as the
  /// double-click notification instead of a press.
  void Press(int16_t button = kLeftButton, int16_t shift = 0);
  /// The release notification goes to the capturing site; the click notification follows when
  /// the press was not a double click's second and the pointer is still over that site.
  void Release(int16_t button = kLeftButton, int16_t shift = 0);
  /// The pointer to the site's centre, then a press and a release that never count as the second
  /// half of a double click.
  void Click(Site& site, int16_t button = kLeftButton, int16_t shift = 0);
  /// The pointer to the site's centre, then two presses and releases within the double-click
  /// time: press, release, click, double-click, release.
  void DoubleClick(Site& site, int16_t button = kLeftButton, int16_t shift = 0);
  Site* Capture() const { return capture_; }     ///< the site holding the mouse; null if none
  int16_t HeldButtons() const { return held_; }  ///< the mask of buttons held down
  /// How far apart in time (milliseconds, default 500) and space (pixels, default 2) two presses
  /// may be to make a double click.
  ///@{
  void SetDoubleClickTime(int milliseconds) { doubleClickTime_ = milliseconds; }
  int DoubleClickTime() const { return doubleClickTime_; }
  void SetDoubleClickDistance(int pixels) { doubleClickDistance_ = pixels; }
  int DoubleClickDistance() const { return doubleClickDistance_; }
  ///@}

  // ---- The user: keyboard --------------------------------------------------------------------
  /// Keys go to the focused site (nothing happens without one), except what the form takes at
  /// key-down: Tab moves the focus (Shift+Tab backwards); Enter, while a default button other
  /// than the focused site exists, reaches that button as the access-key notification 13; Escape,
  /// while a cancel button exists, reaches it as the access-key notification 27. The character
  /// of a key the form took is not delivered; key-ups always go to the site focused then.
  ///@{
  void KeyDown(int16_t keyCode, int16_t shift = 0);
  void Char(int16_t charCode);
  void KeyUp(int16_t keyCode, int16_t shift = 0);
  ///@}
  /// Key-down, the character (when `charCode` is not 0) and key-up.
  void Key(int16_t keyCode, int16_t charCode = 0, int16_t shift = 0);
  /// Moves the focus to the next (or previous) visible, enabled tab stop, wrapping around:
  /// focus left on the old site, focus gained on the new one.
  void Tab(bool backward = false);
  /// Alt+character: the first visible, enabled site in tab order whose AccessKeys contains the
  /// character (case-insensitively) gets the focus, then the access-key notification with
  /// `character` as typed. Returns false when no site matched.
  bool AltKey(char16_t character);
  /// Moves the focus to the site (focus left, focus gained); false when it cannot take it.
  bool SetFocus(Site& site);
  Site* Focus() const { return focus_; }  ///< the focused site; null if none
  /// Keystroke service requests, performed after the notification that made them returns:
  /// "{Tab}" and "+{Tab}" move the focus; other sequences are journaled and ignored. SentKeys
  /// lists the requests made while events were journaled.
  const std::vector<String>& SentKeys() const { return sentKeys_; }

  // ---- The clock -----------------------------------------------------------------------------
  /// Delivers every timer tick due within the next `milliseconds`, in time order (ties: the timer
  /// armed first), the clock standing at each tick's time while it runs; then the clock stands at
  /// the end. A timer disabled by any notification stops at once.
  void Advance(int64_t milliseconds);
  int64_t Now() const { return now_; }  ///< the virtual clock, in milliseconds

  // ---- Pictures ------------------------------------------------------------------------------
  /// The form as the user sees it: the background, then each visible site in z-order from its
  /// surface (only inside its shape while BackStyle is 0), then the visible plain windows.
  /// width * height RGB values, top-down.
  std::vector<uint32_t> Compose();
  /// Compose into a buffer the caller keeps (resized as needed).
  void ComposeInto(std::vector<uint32_t>& pixels);
  /// Writes the composed form as a PNG file; false (and `error`, when given) on failure.
  bool WritePng(const std::string& path, std::string* error = nullptr);

  // ---- The journal ---------------------------------------------------------------------------
  const std::vector<JournalEntry>& Journal() const { return journal_; }  ///< every entry, in order
  /// The journal's lines of one kind, as "<site>.<text>": "Command1.Click".
  std::vector<std::string> Lines(EntryKind kind) const;
  std::vector<std::string> EventLines() const { return Lines(EntryKind::Event); }  ///< the events
  /// Hands the journal over and starts a new one; the sites' Changes() and SentKeys() are
  /// emptied with it, so a long run that drains the journal now and then stays flat.
  std::vector<JournalEntry> TakeJournal();
  void ClearJournal() { TakeJournal(); }  ///< forgets every entry
  /// Journaling can be switched off (benchmarks, long runs): `notifications` covers what the
  /// form sends, `events` what the controls raise, report and send as keystrokes. While it is
  /// off nothing of it is kept: no journal entries, Changes() or SentKeys().
  void SetJournaling(bool notifications, bool events) {
    journalNotifications_ = notifications;
    journalEvents_ = events;
  }

 private:
  friend class Site;
  friend class SiteTimer;
  struct PlainWindow {
    gdi::HWND hwnd;
    RECT bounds;
    COLORREF color;
    bool visible = true;
    bool enabled = true;
  };
  struct ZEntry {  // one window of the z-order: a site or a plain window
    Site* site = nullptr;
    PlainWindow* window = nullptr;
  };
  // Runs one notification; when the outermost one returns, performs the queued keystrokes.
  template <typename Action>
  void Run(Action&& action) {
    ++depth_;
    try {
      action();
    } catch (...) {
      --depth_;
      throw;  // queued keys wait for the next notification that returns normally
    }
    --depth_;
    if (depth_ == 0 && !keyQueue_.empty()) PerformKeys();
  }

  void Record(const Site& site, EntryKind kind, std::string text);
  gdi::HWND NextHandle();
  Site* SiteAt(int x, int y);       // form coordinates; the window under the point, if a site
  Site* MouseTarget(int x, int y);  // form coordinates; the site that hears of the mouse
  bool CanFocus(const Site& site) const;
  void MoveFocus(Site* to);
  void LoseFocusOf(Site& site);
  void Schedule(SiteTimer& timer);
  void Unschedule(SiteTimer& timer);
  void PerformKeys();
  void SendAccessKey(Site& site, int16_t code);
  PlainWindow* FindWindow(gdi::HWND window);

  int width_, height_;
  int dpi_ = 96;
  std::optional<Placement> designSize_;
  gdi::HWND hwnd_;
  uint32_t nextHandle_ = 0x10010;
  OLE_COLOR backColor_ = 0x8000000F;
  PictureRef backPicture_;
  FontRef font_;
  POINT screenOrigin_;
  std::vector<std::unique_ptr<Site>> sites_;  // ownership, in creation order
  std::vector<std::unique_ptr<PlainWindow>> windows_;
  std::vector<ZEntry> zorder_;  // bottom first
  std::vector<Site*> tabOrder_;
  Site* default_ = nullptr;
  Site* cancel_ = nullptr;
  Site* focus_ = nullptr;
  // Pointer state.
  POINT pointer_;
  Site* capture_ = nullptr;
  // The buttons went down over a window that is not a site (the form, a plain window, the
  // desktop): that window holds the mouse, so no site hears of it until every button is up.
  bool captureElsewhere_ = false;
  int16_t held_ = 0;
  int doubleClickTime_ = 500;
  int doubleClickDistance_ = 2;
  struct LastPress {
    Site* site = nullptr;
    int16_t button = 0;
    int64_t time = 0;
    POINT at;
    bool armed = false;  // the next press may complete a double click
  } lastPress_;
  int16_t doublePresses_ = 0;  // held buttons whose press was a double click's second
  // Keys the form consumed at key-down, whose character it then swallows.
  int16_t swallowChar_ = 0;
  // The keystroke service.
  std::vector<String> keyQueue_;
  std::vector<String> sentKeys_;
  int depth_ = 0;
  bool performingKeys_ = false;
  // The clock.
  int64_t now_ = 0;
  uint64_t timerOrder_ = 0;
  std::set<std::tuple<int64_t, uint64_t, SiteTimer*>> schedule_;  // enabled timers by due time
  // The journal.
  std::vector<JournalEntry> journal_;
  bool journalNotifications_ = true;
  bool journalEvents_ = true;
};

}  // namespace larkspur::headless
