/// @file
/// A Larkspur Button in a Qt widget: the widget owns the button and, through a site of its own,
/// is its host.
///
/// The widget gives the button a real window: its pixels on screen, the real pointer (capture,
/// double clicks, hover), the keyboard and focus (Tab, access keys with Alt, Enter and Escape
/// through the FormWidget it sits on), two real timers, a cursor from MousePointer/MouseIcon, a
/// window mask from the button's shape while BackStyle is 0, the screen's resolution and device
/// pixel ratio, and an accessibility interface.
///
/// @code{.cpp}
///   larkspur::qt::ButtonWidget ok("OK");       // a new button with its defaults
///   ok.button().put_Caption(u"&OK");
///   QObject::connect(&ok, &larkspur::qt::ButtonWidget::Click, [] { ... });
///   ok.show();
/// @endcode
///
/// Events reach the program twice: first an EventSink (SetEventSink), whose by-reference
/// arguments a handler may change (the button acts on the changed value), then the Qt signal of
/// the same name, carrying the values as they stand after the sink. Mouse X and Y are pixels of
/// the button's surface (device pixels at a device-pixel ratio above 1).
///
/// A failure the button lets through a notification (a HostError) cannot travel through Qt's
/// event loop; the widget reports it with the signal HostFailure and carries on.
#pragma once

#include <larkspur/export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <QWidget>

#include <larkspur/button.h>
#include <larkspur/dispatch.h>
#include <larkspur/host.h>
#include <larkspur/host_base.h>
#include <larkspur/pixels.h>

namespace larkspur::qt {

class ButtonSite;
class FormWidget;

/// A widget that owns one Button and hosts it.
class LARKSPUR_API ButtonWidget : public QWidget {
  Q_OBJECT

 public:
  /// A new button: InitProperties with the defaults, or ReadProperties from `store` when given.
  /// `name` is the ambient DisplayName (and the widget's objectName).
  explicit ButtonWidget(const std::string& name = "Command1", QWidget* parent = nullptr,
                        PropertyBag* store = nullptr);
  /// Terminates the button, then destroys it before its surface.
  ~ButtonWidget() override;

  // ---- The program side ----------------------------------------------------------------------
  Button& button();               ///< the button
  const std::string& name() const;  ///< the ambient DisplayName
  /// Late-bound access by member name (larkspur/dispatch.h has the rules).
  ///@{
  HRESULT GetProperty(std::string_view member, Variant* value,
                      dispatch::ExcepInfo* excep = nullptr);
  HRESULT PutProperty(std::string_view member, const Variant& value,
                      dispatch::ExcepInfo* excep = nullptr);
  HRESULT CallMethod(std::string_view member, Variant* result = nullptr,
                     dispatch::ExcepInfo* excep = nullptr);
  ///@}
  /// Receives every event first, with by-reference arguments (not owned; null for none).
  void SetEventSink(EventSink* sink);
  /// Saves the button's persisted properties into `store`.
  void Save(PropertyBag& store);
  /// What assistive technology's Press action does: a click.
  void AccessiblePress();

  // ---- What the host holds for the button ----------------------------------------------------
  /// The host-held properties (Enabled, MousePointer, BackStyle, the mask, the access keys...).
  const HostProperties& Props() const;
  /// Sets the host-held Enabled property as the program does (the disabled look follows the
  /// button's next repaint, as on every host).
  void SetEnabledState(Bool16 value);
  /// The button's surface, in device pixels, and the resolution it draws for.
  ///@{
  SurfacePixels Pixels() const;
  int SurfaceWidth() const;
  int SurfaceHeight() const;
  int SurfaceDpi() const;
  ///@}
  /// The button's two timers, as the button sees them.
  ///@{
  Timer& timerFading();
  Timer& timerOver();
  ///@}

  // ---- The container side --------------------------------------------------------------------
  /// Sends the ambient-change notification (the FormWidget does so for "Font" and
  /// "DisplayAsDefault").
  void AmbientChanged(std::string_view name);
  /// Whether Tab stops here (default true).
  ///@{
  void SetTabStop(bool tabStop);
  bool TabStop() const;
  ///@}
  /// The window handle the button knows this widget by; WindowFromPoint answers in these.
  gdi::HWND Handle() const;
  /// The widget that owns a handle a button's WindowFromPoint gave, or null.
  static QWidget* WidgetOf(gdi::HWND window);

  QSize sizeHint() const override;  ///< a size that fits a default button

 signals:
  /// The button's events (see EventSink), with the arguments as they stand after the sink.
  ///@{
  void Click();
  void DblClick();
  void KeyDown(int keyCode, int shift);
  void KeyPress(int keyAscii);
  void KeyUp(int keyCode, int shift);
  void MouseDown(int button, int shift, float x, float y);
  void MouseMove(int button, int shift, float x, float y);
  void MouseUp(int button, int shift, float x, float y);
  void FadeCycleEnd();
  void MouseOver();
  void MouseOut();
  ///@}
  /// The button reported a change of a persisted property (by its key).
  void PropertyReported(const QString& key);
  /// A failure the button let through a notification, with the notification's name.
  void HostFailure(const QString& notification, const QString& message);

 protected:
  /// Qt's event handlers: they hand the window system's input and changes to the button.
  ///@{
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  ///@}

 private:
  friend class ButtonSite;
  friend class FormWidget;

  std::unique_ptr<ButtonSite> site_;
};

}  // namespace larkspur::qt
