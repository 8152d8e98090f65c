/// @file
/// The headless host container: a form with control sites, run in-process without a display.
///
/// A Form holds child sites in z-order (bottom to top) and in tab order. Each Site is the Host of
/// one control, on the shared site base (larkspur/site_base.h): it owns the control's surface (a
/// memory context over a 32-bit bitmap of the site's size), its window handle, the host-held
/// properties, a property store and the two timers, and it sends the control its notifications.
/// The form adds what a window system gives: a virtual pointer with capture and double-click
/// detection, keyboard focus and tab order, access keys and the default and cancel buttons (the
/// shared keyboard router, larkspur/form_keys.h), the keystroke service, a virtual clock that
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
///
/// What passes between the form and its controls can be watched with a FormObserver (the test
/// aids' journal, <larkspur/testing/journal.h>, is one), and each site's host calls can be made
/// to fail through a HostCallCheck (<larkspur/testing/failures.h>).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <larkspur/export.h>
#include <larkspur/gdi.h>
#include <larkspur/headless/property_bag.h>
#include <larkspur/host.h>
#include <larkspur/host_base.h>
#include <larkspur/keys.h>
#include <larkspur/ole.h>
#include <larkspur/site_base.h>
#include <larkspur/types.h>

namespace larkspur::headless {

class Form;
class Site;
// The host layer's names, in the spelling this container has always used.
using larkspur::ControlFactory;
using larkspur::EventHandlers;
using larkspur::HostProperties;
using larkspur::kAltMask;
using larkspur::kCtrlMask;
using larkspur::kKeyEnter;
using larkspur::kKeyEscape;
using larkspur::kKeyTab;
using larkspur::kLeftButton;
using larkspur::kMiddleButton;
using larkspur::kRightButton;
using larkspur::kShiftMask;
using SiteTimer = larkspur::HostTimer;  ///< a site's timer (larkspur/site_base.h)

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
// Watching a form
// ---------------------------------------------------------------------------------------------
/// An event a control raised, its arguments as they stand before the program's sink and
/// handlers see them.
struct RaisedEvent {
  /// Which arguments it carries.
  enum class Args : uint8_t {
    NoArgs,  ///< Click, DblClick, FadeCycleEnd, MouseOver, MouseOut
    Key,    ///< KeyDown, KeyUp: the key code and the shift mask
    Char,   ///< KeyPress: the character code
    Mouse,  ///< MouseDown, MouseMove, MouseUp: the button, the shift mask, x and y
  };
  std::string_view name;  ///< the event's name ("Click")
  Args args = Args::NoArgs;  ///< which of the members below count
  /// The arguments, as Args says.
  ///@{
  int16_t code = 0;
  int16_t shift = 0;
  float x = 0, y = 0;
  ///@}
};

/// Watches what passes between a form and its controls, as it happens (a journal, a trace).
/// Each member is called on the form's thread, inside the call that caused it; the defaults do
/// nothing.
class LARKSPUR_API FormObserver {
 public:
  virtual ~FormObserver();
  /// The form is about to send `site` a notification.
  virtual void Notified(const Site& /*site*/, const NotificationArgs& /*args*/) {}
  /// The control of `site` raised an event.
  virtual void Raised(const Site& /*site*/, const RaisedEvent& /*event*/) {}
  /// The control of `site` reported a changed property (PropertyChanged).
  virtual void PropertyReported(const Site& /*site*/, std::string_view /*key*/) {}
  /// The control of `site` asked the keystroke service for `keys`.
  virtual void KeysRequested(const Site& /*site*/, StringView /*keys*/) {}
};

/// Runs before a site's host calls, and may make them fail by throwing HostError: `name` is the
/// Host member as the control calls it ("AmbientFont", "Enabled", "SetBackStyle",
/// "timerOver.SetEnabled"), a store operation ("ReadProperty", "WriteProperty") or the report
/// "PropertyChanged"; `key` is the property's key for the last two, else empty.
class LARKSPUR_API HostCallCheck {
 public:
  virtual ~HostCallCheck();
  /// Throws HostError when the call is to fail.
  virtual void Check(std::string_view name, std::string_view key) = 0;
};

/// A property store seen through a HostCallCheck: each operation passes the check first, as
/// "ReadProperty" or "WriteProperty" with its key. A site loads and saves through one.
class LARKSPUR_API CheckedStore final : public PropertyBag {
 public:
  /// `inner` holds the values; both must outlive the store.
  CheckedStore(PropertyBag& inner, HostCallCheck& check) : inner_(inner), check_(check) {}
  Variant ReadProperty(std::string_view key, const Variant& defaultValue) override;
  void WriteProperty(std::string_view key, const Variant& value,
                     const Variant& defaultValue) override;

 private:
  PropertyBag& inner_;
  HostCallCheck& check_;
};

// ---------------------------------------------------------------------------------------------
// A control site
// ---------------------------------------------------------------------------------------------
/// Created by Form::AddSite: not yet initialised, hidden, enabled, with a surface of its size
/// filled with the button-face colour. Send InitNew or Load, then Show.
///
/// The Host members are what the control calls; each passes the site's HostCallCheck first. The
/// other members are the container's and never fail.
class LARKSPUR_API Site final : public SiteBase {
 public:
  ~Site() override;
  /// Not copyable: the form owns its sites.
  ///@{
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;
  ///@}

  // ---- Identity ------------------------------------------------------------------------------
  gdi::HWND Window() const;  ///< the site's window
  Form& form();              ///< the form it is on

  // ---- Geometry (form pixels) ----------------------------------------------------------------
  /// The place and size on the form.
  ///@{
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  RECT Bounds() const;
  ///@}
  /// The geometry in form-file units, pixels at 96 dpi (larkspur/resolution.h). SetDesign
  /// records the lengths the site was placed from; Design gives them back while the site still
  /// stands where they put it at the form's resolution, and otherwise its present geometry
  /// converted, so saving a form loaded at any resolution writes back what was loaded.
  ///@{
  void SetDesign(const Placement& design);
  Placement Design() const;
  ///@}
  /// Moves the site; the surface and the control are not told (no notification on the platform).
  void Move(int left, int top);
  /// Gives the surface the new size (keeping what fits of the old picture at the top-left, the
  /// rest filled with the button-face colour), then sends the resize notification. A size that
  /// does not change sends nothing.
  void Resize(int width, int height);

  // ---- Lifecycle notifications (each throws on what the control lets through) ---------------
  // InitNew, Paint, AmbientChanged and Terminate are SiteBase's.
  void Load(PropertyBag& store);  ///< ReadProperties with `store`
  void Load();                    ///< ReadProperties with the site's own Store()
  void Save(PropertyBag& store);  ///< WriteProperties into `store`
  void Save();                    ///< WriteProperties into the site's own Store()

  // ---- Window state --------------------------------------------------------------------------
  /// Show makes the site visible and sends show; Hide makes it invisible and sends hide. Calls
  /// that do not change the visibility send nothing. Hiding or disabling the focused site takes
  /// the focus away from it (focus left), and the focus stays with no site.
  ///@{
  void Show();
  void Hide();
  ///@}
  bool Visible() const;  ///< whether the site is visible
  /// The host-held Enabled property, as the program sets it. A disabled site gets no mouse or
  /// keyboard input and is never a WindowFromPoint answer.
  ///@{
  void Enable() { SetEnabledState(kTrue); }
  void Disable() { SetEnabledState(kFalse); }
  ///@}
  /// Whether Tab and Shift+Tab stop at this site (default true).
  ///@{
  void SetTabStop(bool tabStop);
  bool TabStop() const;
  ///@}
  bool Focused() const;  ///< whether the site has the focus

  // The program side: events raised by the control go to the form's observer, then to the
  // site's EventSink (SetEventSink), then to `handlers` (SiteBase's).

  // ---- The store, the host-call check, the clock ---------------------------------------------
  MemoryPropertyBag& Store();  ///< the site's own property store
  /// The check every host call passes first (owned by the site; null for none).
  ///@{
  void SetHostCallCheck(std::unique_ptr<HostCallCheck> check);
  HostCallCheck* HostCalls() const;
  ///@}
  /// The clock time of the timer's next tick while it runs.
  int64_t DueAt(TimerId timer) const;

  // ---- The surface ---------------------------------------------------------------------------
  COLORREF SurfacePixel(int x, int y) const;  ///< RGB, CLR_INVALID outside or without a surface
  std::vector<uint32_t> SurfacePixels() const;  ///< width * height RGB values, top-down
  void FillSurface(COLORREF color);             ///< fills the whole surface with one colour
  /// Writes the surface exactly as the control painted it; false with `error` on failure.
  bool WritePng(const std::string& path, std::string* error = nullptr) const;
  // Pixels, ShapeContains and Shape (HostBase) give the surface and the window's shape.

  // ---- Host (the surface and the host-held properties are HostBase's) -----------------------
  FontRef AmbientFont() override;
  Bool16 AmbientDisplayAsDefault() override;
  void PropertyChanged(std::string_view key) override;
  POINT GetCursorPos() override;
  gdi::HWND WindowFromPoint(POINT screenPoint) override;
  void SendKeys(StringView keys) override;

 private:
  friend class Form;
  struct State;
  class Journal;

  Site(Form& form, std::string name, int left, int top, int width, int height, gdi::HWND hwnd);
  void BeforeHostCall(std::string_view member) override;
  void HostPropertyChanged(HostProperty which, const HostProperties& before) override;
  void Deliver(const NotificationArgs& args, SendAction send) override;
  void TimerChanged(HostTimer& timer, TimerChange change) override;
  void Terminating() override;
  void Watched(bool watched);  // the form's observer hears of the events while watched

  std::unique_ptr<State> state_;
};

// ---------------------------------------------------------------------------------------------
// The form
// ---------------------------------------------------------------------------------------------
/// A form: sites and plain windows in z-order, the pointer, the focus and the clock.
class LARKSPUR_API Form {
 public:
  /// `dpi` is the resolution of the form's screen, 48 to 480 (std::invalid_argument otherwise):
  /// the sites' surfaces are contexts of that resolution, so the fonts the controls draw and
  /// ScaleX/ScaleY follow it, whatever other forms of the process use. Sizes are form pixels at
  /// that resolution; non-positive sizes are invalid too.
  Form(int width, int height, int dpi = 96);
  /// Terminates every site that was not terminated yet (failures swallowed), then destroys the
  /// controls before their surfaces.
  virtual ~Form();
  /// Not copyable: sites hold on to their form.
  ///@{
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  ///@}

  // ---- The form itself -----------------------------------------------------------------------
  /// The client size in pixels.
  ///@{
  int Width() const;
  int Height() const;
  ///@}
  /// A new client size (positive); sites keep their places and are not told.
  void Resize(int width, int height);
  int Dpi() const;  ///< the form's resolution
  /// Another resolution (48 to 480) for the form and its sites' surfaces; controls are not told
  /// (they measure on every repaint), and sites keep their pixel geometry.
  void SetDpi(int dpi);
  /// The size in form-file units, as for Site::SetDesign: the recorded width and height while
  /// the form's size is still theirs scaled to its resolution, else the present size converted.
  ///@{
  void SetDesignSize(int width, int height);
  int DesignWidth() const;
  int DesignHeight() const;
  ///@}
  gdi::HWND Window() const;  ///< the form's own window
  /// Background: a colour (OLE_COLOR, default the button face 0x8000000F) and optionally a
  /// picture drawn unscaled at the top-left, over the colour.
  ///@{
  void SetBackColor(OLE_COLOR color);
  OLE_COLOR BackColor() const;
  void SetBackPicture(PictureRef picture);
  ///@}
  /// The ambient font; changing it sends the ambient change "Font" to every site. A font with a
  /// FontFault throws HostError (CTL_E_INVALIDPROPERTYVALUE) and changes nothing.
  ///@{
  void SetFont(FontRef font);
  const FontRef& Font() const;
  ///@}
  /// Where the form's client area lies on the screen (default 0, 0).
  ///@{
  void SetScreenOrigin(POINT origin);
  POINT ScreenOrigin() const;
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
  void SetCancel(Site* site);
  Site* Default() const;
  Site* Cancel() const;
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
  POINT CursorPos() const;  ///< screen coordinates
  POINT Pointer() const;    ///< form coordinates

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
  Site* Capture() const;      ///< the site holding the mouse; null if none
  int16_t HeldButtons() const;  ///< the mask of buttons held down
  /// How far apart in time (milliseconds, default 500) and space (pixels, default 2) two presses
  /// may be to make a double click.
  ///@{
  void SetDoubleClickTime(int milliseconds);
  int DoubleClickTime() const;
  void SetDoubleClickDistance(int pixels);
  int DoubleClickDistance() const;
  ///@}

  // ---- The user: keyboard --------------------------------------------------------------------
  /// Keys go to the focused site (nothing happens without one), except what the form takes at
  /// key-down (larkspur/form_keys.h): Tab moves the focus (Shift+Tab backwards); Enter, while a
  /// default button other than the focused site exists, reaches that button as the access-key
  /// notification 13; Escape, while a cancel button exists, reaches it as the access-key
  /// notification 27. The character of a key the form took is not delivered; key-ups always go
  /// to the site focused then.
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
  /// Alt+character: the first visible, enabled site in tab order whose AccessKeys hold the
  /// character (compared as larkspur::AccessKeyFold folds it) gets the focus, then the
  /// access-key notification with `character` as typed. Returns false when no site matched.
  bool AltKey(char16_t character);
  /// Moves the focus to the site (focus left, focus gained); false when it cannot take it.
  bool SetFocus(Site& site);
  Site* Focus() const;  ///< the focused site; null if none
  // The keystroke service: "{Tab}" and "+{Tab}" move the focus once the notification that asked
  // has returned; other sequences are ignored.

  // ---- The clock -----------------------------------------------------------------------------
  /// Delivers every timer tick due within the next `milliseconds`, in time order (ties: the timer
  /// armed first), the clock standing at each tick's time while it runs; then the clock stands at
  /// the end. A timer disabled by any notification stops at once.
  void Advance(int64_t milliseconds);
  int64_t Now() const;  ///< the virtual clock, in milliseconds

  // ---- Pictures ------------------------------------------------------------------------------
  /// The form as the user sees it: the background, then each visible site in z-order from its
  /// surface (only inside its shape while BackStyle is 0), then the visible plain windows.
  /// width * height RGB values, top-down.
  std::vector<uint32_t> Compose();
  /// Compose into a buffer the caller keeps (resized as needed).
  void ComposeInto(std::vector<uint32_t>& pixels);
  /// Writes the composed form as a PNG file; false (and `error`, when given) on failure.
  bool WritePng(const std::string& path, std::string* error = nullptr);

  // ---- Watching ------------------------------------------------------------------------------
  /// The observer of what passes between the form and its controls (not owned; null for none).
  ///@{
  void SetObserver(FormObserver* observer);
  FormObserver* Observer() const;
  ///@}

 private:
  friend class Site;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace larkspur::headless
