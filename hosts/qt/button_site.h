// The site behind a ButtonWidget: the Host of its Button, on the shared site base. It adds what
// Qt gives: real timers, the real pointer and the window under it, the keystroke service through
// Qt's focus chain, a window mask from the shape, a cursor from MousePointer, and the reports
// assistive technology hears. The widget forwards Qt's events to it and paints its surface.
#pragma once

#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <larkspur/button.h>
#include <larkspur/site_base.h>

#include "larkspur/qt/button_widget.h"

namespace larkspur::qt {

class FormWidget;

// Qt scales a painter by the device-pixel ratio only when the ratio is above 1. Below 1 it paints
// one logical pixel on one device pixel, and clips a widget to its rectangle in device pixels,
// each edge rounded (qRound): there the surface covers that rectangle and is copied unscaled.
inline bool PaintsUnscaled(qreal dpr) {
  return dpr < 1;
}
// The device pixel that logical point `p` of a window falls on, below a ratio of 1.
inline QPoint DeviceOrigin(QPoint p, qreal dpr) {
  return {qRound(p.x() * dpr), qRound(p.y() * dpr)};
}

// Whether a widget's QFont shows a button's font (family, size and style).
bool ShowsFont(const QFont& shown, const FontRef& font);

class ButtonSite final : public SiteBase {
 public:
  ButtonSite(ButtonWidget& widget, const std::string& name);
  ~ButtonSite() override;

  // The site of a widget.
  static ButtonSite& Of(ButtonWidget& widget) { return *widget.site_; }
  static const ButtonSite& Of(const ButtonWidget& widget) { return *widget.site_; }

  ButtonWidget& Widget() { return widget_; }
  Button& button() { return As<Button>(); }
  FormWidget* Form() const { return form_; }
  void SetForm(FormWidget* form) { form_ = form; }

  // Makes the Button and initialises it: InitProperties, or ReadProperties from `store`.
  void Start(PropertyBag* store);
  // Terminates the button (failures swallowed); SiteBase::Dispose destroys it.
  void Finish();

  // The window: its size in device pixels and the screen's resolution follow the widget.
  void FollowWidget();
  qreal SurfaceRatio() const { return surfaceRatio_; }
  // Where a logical position of the widget lies on the surface, and the logical pixels a
  // rectangle of surface pixels touches.
  QPointF ToSurface(QPointF logical) const;
  QRect ToLogical(const QRect& surface) const;
  // The pointer over the window without a move for it: Qt reports an entry, and a press after a
  // jump, without one. `held` are the buttons down before the press.
  void PointerEntered(QPoint logical);
  void PointerLeft();
  void MovedTo(QPoint logical, int16_t held, int16_t shift);
  void PointerBefore(QPoint logical, int16_t held, int16_t shift);

  // Painting: a paint the button caused has its pixels already; any other is an expose.
  void PaintForExpose();
  QImage& Shown() { return shown_; }

  // Timers deliver their ticks through the widget's timerEvent.
  bool TimerFired(int timerId);

  // ---- Host ----------------------------------------------------------------------------------
  FontRef AmbientFont() override;
  Bool16 AmbientDisplayAsDefault() override;
  void PropertyChanged(std::string_view key) override;
  POINT GetCursorPos() override;
  gdi::HWND WindowFromPoint(POINT screenPoint) override;
  void SendKeys(StringView keys) override;

  // ---- For the widget and the form -----------------------------------------------------------
  using SiteBase::NotifyHide;
  using SiteBase::NotifyShow;
  void ApplyMask();
  void ApplyCursor();
  uint32_t& AccessibleBits() { return accessibleBits_; }

  // QWidget's own state, kept in step with the button's: the widget's font and cursor follow
  // the button's Font, MousePointer and MouseIcon, and a program's setFont, setCursor and
  // setEnabled reach the button as its own setters.
  void FontToWidget();
  void WidgetFontChanged();
  void WidgetCursorChanged();
  void WidgetEnabledChanged();
  // Alt + each access key is a shortcut of the widget's window; Qt delivers it here.
  void UpdateShortcuts();
  void ShortcutPressed(int id, bool ambiguous);
  // A click with the press shown for a moment (ButtonWidget::animateClick).
  bool AnimatingClick() const { return animating_; }
  void PressForAnimatedClick();
  void ReleaseForAnimatedClick();
  // A Click event was raised: clicked() follows once the notification is through.
  void ClickRaised() { clickRaised_ = true; }
  // The toggle's state: toggleValueChanged and toggled when it changed.
  void FollowToggle();

 private:
  void HostPropertyChanged(HostProperty which, const HostProperties& before) override;
  void SurfaceChanged(const RECT& area) override;
  void NotificationFailed(const NotificationArgs& args, const std::string& message) override;
  void TimerChanged(HostTimer& timer, TimerChange change) override;
  // Each notification: the widget's signals of what the button did (pressed, released,
  // toggled, clicked) once the outermost one has returned.
  void Deliver(const NotificationArgs& args, SendAction send) override;
  void AfterAction(bool wasPressed);

  ButtonWidget& widget_;
  std::unique_ptr<EventSink> signals_;  // the widget's signals, after the program's sink
  FormWidget* form_ = nullptr;  // set by the FormWidget that holds this button
  QBasicTimer timers_[2];       // by TimerId: timer events straight to the widget
  bool finishing_ = false;      // a failure while the button goes is no one's to hear
  bool surfaceFresh_ = false;   // the surface holds pixels no paint event has shown yet
  bool painting_ = false;       // an expose is repainting the surface
  uint32_t accessibleBits_ = 0;       // the state assistive technology was last told of
  uint64_t appliedShapeVersion_ = 0;  // the shape the window mask was made from (0: none)
  qreal appliedShapeRatio_ = 0;       // and the device-pixel ratio it was made at
  qreal surfaceRatio_ = 0;            // the device-pixel ratio the surface was last sized for
  // Below a ratio of 1 (PaintsUnscaled): the widget's top-left in its window, logical, and the
  // device pixel it falls on. Both zero otherwise.
  QPoint windowOffset_;
  QPoint deviceOrigin_;
  // The moves the control heard, counted, so an entry's own move is sent only when none came.
  uint64_t movesHeard_ = 0;
  QImage shown_;  // the general paint path's copy of the surface in the screen's pixel order
  int delivering_ = 0;        // notifications under way
  bool clickRaised_ = false;  // a Click event in the one under way
  bool toggleOn_ = false;     // the toggle's state the signals last told
  bool animating_ = false;    // an animated click's release is due
  bool syncing_ = false;      // the widget's font or cursor is being set from the button
  std::vector<std::pair<int, char16_t>> shortcuts_;  // the window's shortcut ids, by access key

  friend class ButtonWidget;
};

}  // namespace larkspur::qt
