// The site behind a ButtonWidget: the Host of its Button, on the shared site base. It adds what
// Qt gives: real timers, the real pointer and the window under it, the keystroke service through
// Qt's focus chain, a window mask from the shape, a cursor from MousePointer, and the reports
// assistive technology hears. The widget forwards Qt's events to it and paints its surface.
#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <larkspur/button.h>
#include <larkspur/site_base.h>

#include "larkspur/qt/button_widget.h"

namespace larkspur::qt {

class FormWidget;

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
  // Terminates the button (failures swallowed) and destroys it.
  void Finish();

  // The window: its size in device pixels and the screen's resolution follow the widget.
  void FollowWidget();
  qreal SurfaceRatio() const { return surfaceRatio_; }
  float ToSurface(qreal logical) const;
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
  void UpdateOpaque();
  void ApplyCursor();
  uint32_t& AccessibleBits() { return accessibleBits_; }

 private:
  void HostPropertyChanged(HostProperty which, const HostProperties& before) override;
  void SurfaceChanged(const RECT& area) override;
  void NotificationFailed(const NotificationArgs& args, const std::string& message) override;
  void TimerChanged(HostTimer& timer, TimerChange change) override;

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
  QSize refusedSize_;                 // the device size last refused (invalid: none)
  // The moves the control heard, counted, so an entry's own move is sent only when none came.
  uint64_t movesHeard_ = 0;
  QImage shown_;  // the general paint path's copy of the surface in the screen's pixel order

  friend class ButtonWidget;
};

}  // namespace larkspur::qt
