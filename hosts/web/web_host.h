// The browser host: a form of buttons drawn into canvases of a web page, on the shared site base.
//
// A WebForm is built from a form file's description. Each WebSite is the Host of one Button and
// its canvas: it adds what the browser gives, namely real timers (one queue per form, driven by
// setTimeout), the real pointer and the element under it, the keyboard and the focus of the page,
// a clip path from the shape, a CSS cursor and ARIA attributes. The page's events reach the form
// through hosts/web/bindings.cpp; what the host does to the page goes through hosts/web/dom.h.
//
// Lengths: the form file's pixels are CSS pixels; a surface has ScaleDesignLength of them at
// 96 dpi times the device-pixel ratio, so it is drawn crisp at any ratio, and notifications carry
// the surface's (device) pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <larkspur/button.h>
#include <larkspur/form_keys.h>
#include <larkspur/formfile.h>
#include <larkspur/formfile/description.h>
#include <larkspur/site_base.h>

namespace larkspur::web {

class WebForm;

// ---------------------------------------------------------------------------------------------
// A site: one button and its canvas
// ---------------------------------------------------------------------------------------------
class WebSite final : public SiteBase {
 public:
  WebSite(WebForm& form, int id, const formfile::ControlDescription& description);
  ~WebSite() override;

  // The site of a number the page knows it by; null when there is none (any more).
  static WebSite* FromId(int id);

  int Id() const { return id_; }
  WebForm& Form() const { return form_; }
  Button& button() { return As<Button>(); }
  // Makes the button and loads it from `properties`.
  void Start(MemoryPropertyBag& properties);

  // ---- Geometry (CSS pixels) ------------------------------------------------------------------
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The surface follows the form's device-pixel ratio.
  void FollowRatio();

  // ---- Window state -------------------------------------------------------------------------
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop);
  // Visible, enabled and running: it takes the focus, the pointer and the keyboard.
  bool TakesInput() const;
  bool Focused() const;

  // ---- The page's pointer, in CSS pixels of the canvas ------------------------------------------
  void PointerMoved(int16_t buttons, int16_t shift, double x, double y);
  void PointerEntered(int16_t buttons, int16_t shift, double x, double y);
  void PointerLeft(double x, double y);
  // A press of `button`; `held` are the buttons down before it, `time` the event's time stamp
  // (milliseconds) and `slop` how far apart (device pixels) two presses of a double click may be.
  void PointerPressed(int16_t button, int16_t held, int16_t shift, double x, double y, double time,
                      int slop);
  void PointerReleased(int16_t button, int16_t shift, double x, double y);
  // The browser took the pointer away (a touch became a scroll, the capture was lost): the
  // buttons held on this site are let go without a click.
  void PointerCancelled(int16_t shift);
  bool HoldsPointer() const { return held_ != 0; }

  // ---- Host ------------------------------------------------------------------------------------
  FontRef AmbientFont() override;
  Bool16 AmbientDisplayAsDefault() override;
  void PropertyChanged(std::string_view key) override;
  POINT GetCursorPos() override;
  gdi::HWND WindowFromPoint(POINT screenPoint) override;
  void SendKeys(StringView keys) override;

  using SiteBase::NotifyHide;
  using SiteBase::NotifyShow;

 private:
  void Deliver(const NotificationArgs& args, SendAction send) override;
  void HostPropertyChanged(HostProperty which, const HostProperties& before) override;
  void SurfaceChanged(const RECT& area) override;
  void NotificationFailed(const NotificationArgs& args, const std::string& message) override;
  void TimerChanged(HostTimer& timer, TimerChange change) override;
  void Terminating() override;

  void Paint(const RECT& area);
  float ToSurface(double css) const;
  bool UnderPointer();
  void ApplyState();
  void ApplyShape();
  void ApplyCursor();
  void ApplyAccessible(bool names = false);

  WebForm& form_;
  const int id_;
  int left_, top_, width_, height_;
  bool visible_ = false;
  bool tabStop_ = true;
  std::unique_ptr<EventSink> events_;  // the page's listeners, after the program's sink
  int16_t held_ = 0;                   // buttons pressed on this site and not yet released
  float lastX_ = 0, lastY_ = 0;        // where the page last reported the pointer (device pixels)
  uint64_t movesHeard_ = 0;            // the page's moves, so an entry sends its own only alone
  uint64_t appliedShape_ = 0;          // the ShapeVersion the clip path was made from (0: none)
  double appliedRatio_ = 0;            // and the ratio it was made at
  std::vector<uint32_t> rgba_;         // the changed rectangle, as the canvas takes it
  struct Accessible {
    String name;
    std::string shortcut;
    int pressed = -2;  // not yet told
    int disabled = -1;
    friend bool operator==(const Accessible&, const Accessible&) = default;
  } accessible_;
  bool finishing_ = false;  // a failure while the button goes is no one's to hear
};

// ---------------------------------------------------------------------------------------------
// A form
// ---------------------------------------------------------------------------------------------
class WebForm final : public KeyboardForm {
 public:
  // Builds the form's element and every site from `description` (whose pictures lie under
  // `folder`), each button made and loaded once; `ratio` is the page's device-pixel ratio.
  WebForm(int id, const formfile::FormDescription& description, std::string folder, double ratio);
  ~WebForm() override;

  int Id() const { return id_; }
  const std::string& Folder() const { return folder_; }
  const std::vector<std::unique_ptr<WebSite>>& Sites() const { return sites_; }  // z-order
  WebSite* Find(std::string_view name) const;
  const FontRef& Font() const { return font_; }
  // The form's clock: milliseconds since it opened (the tick's due time while a tick runs).
  int64_t Now() const;

  double Ratio() const { return ratio_; }
  int Dpi() const;
  void SetRatio(double ratio);

  WebSite* Default() const { return default_; }
  WebSite* Cancel() const { return cancel_; }
  void SetDefault(WebSite* site);
  void SetCancel(WebSite* site) { cancel_ = site; }

  // The form file's text of the form as it stands.
  std::string Save(const formfile::SaveOptions& options = {});

  // Runs what the page reported, then the focus moves the keystroke service queued meanwhile.
  void Run(const std::function<void()>& work);
  // Whether something the form runs is under way (an event's listener is running).
  bool Busy() const { return running_ > 0; }
  // No input and no ticks any more: the form is about to go.
  void Quiesce();
  bool Closing() const { return closing_; }

  // ---- Focus -----------------------------------------------------------------------------------
  WebSite* Focused() const { return focused_; }
  void FocusChanged(WebSite& site, bool gained);
  bool Focus(WebSite& site);  // false when it cannot take the focus
  void QueueKeys(StringView keys);

  // ---- The keyboard ----------------------------------------------------------------------------
  enum class KeyTaken { No, BySite, ByForm };  // the focused site got the key, or the form took it
  KeyTaken KeyDown(int16_t keyCode, int16_t shift);
  void KeyUp(int16_t keyCode, int16_t shift);
  void CharTyped(int16_t charCode);
  bool AltKey(char16_t character);

  // ---- The pointer: the last press, for double clicks -------------------------------------------
  struct Press {
    WebSite* site = nullptr;
    int16_t button = 0;
    double time = 0;
    float x = 0, y = 0;
  };
  std::optional<Press>& LastPress() { return lastPress_; }
  void Forget(WebSite& site);

  // ---- Timers ----------------------------------------------------------------------------------
  void TimerChanged(WebSite& site, HostTimer& timer);

  // ---- KeyboardForm ----------------------------------------------------------------------------
  size_t TabCount() override { return tabOrder_.size(); }
  SiteBase& TabSite(size_t index) override { return *tabOrder_[index]; }
  SiteBase* FocusedSite() override { return focused_; }
  SiteBase* DefaultSite() override { return default_; }
  SiteBase* CancelSite() override { return cancel_; }
  bool TakesKeys(SiteBase& site) override { return static_cast<WebSite&>(site).TakesInput(); }
  void FocusForAccessKey(SiteBase& site) override { Focus(static_cast<WebSite&>(site)); }
  void MoveFocus(bool backward) override;

 private:
  struct Due {
    WebSite* site;
    TimerId timer;
    double at;     // the form's clock, milliseconds
    uint64_t armed;  // ties go to the timer armed first
  };
  void Close();
  void Schedule();
  void Fire();
  void PerformKeys();

  const int id_;
  const std::string folder_;
  const double start_;  // the page's clock when the form opened
  double ratio_;
  int width_, height_;  // CSS pixels
  FontRef font_;
  OLE_COLOR backColor_;
  std::vector<WebSite*> tabOrder_;
  WebSite* default_ = nullptr;
  WebSite* cancel_ = nullptr;
  WebSite* focused_ = nullptr;
  KeyboardRouter router_;
  std::optional<Press> lastPress_;
  int running_ = 0;  // depth of Run
  std::vector<String> keys_;
  std::vector<Due> due_;
  uint64_t armed_ = 0;
  int timeout_ = 0;            // the browser timeout for the earliest tick (0: none)
  double timeoutAt_ = 0;       // and when it is due
  std::optional<double> ticking_;  // the due time of the tick being delivered
  bool closing_ = false;
  // Last, so that a site going away finds the rest of the form still there.
  std::vector<std::unique_ptr<WebSite>> sites_;
};

}  // namespace larkspur::web
