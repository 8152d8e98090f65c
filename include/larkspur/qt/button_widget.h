/// @file
/// A Larkspur Button in a Qt widget: the widget owns the button and, through a site of its own,
/// is its host.
///
/// The widget gives the button a real window: its pixels on screen, the real pointer (capture,
/// double clicks, hover), the keyboard and focus (Tab, access keys through Qt's shortcuts, Enter
/// and Escape through the FormWidget it sits on), two real timers, a cursor from
/// MousePointer/MouseIcon, a window mask from the button's shape while BackStyle is 0, the
/// screen's resolution and device pixel ratio, and an accessibility interface.
///
/// @code{.cpp}
///   auto* ok = new larkspur::qt::ButtonWidget(parent);   // a new button, named Command1, ...
///   ok->setCaption("&OK");
///   ok->setAppearance(larkspur::qt::ButtonWidget::XPStandard);
///   QObject::connect(ok, &larkspur::qt::ButtonWidget::clicked, [] { ... });
///   layout->addWidget(ok);
/// @endcode
///
/// Every property of the type library is a Q_PROPERTY of the same name (`Caption`, `Appearance`,
/// `BackColor`, ...) with a getter in lower camel case, a setter `set` + the name and a notify
/// signal (`captionChanged`, ...), so Qt Designer, .ui files, QUiLoader and uic-generated code
/// reach them all. Choices are the enumerations below, whose keys read as the type library's
/// display texts; colours are QColor, with the platform's system colours kept (toQColor,
/// larkspur/qt/conversions.h); fonts QFont; pictures QPixmap. `Enabled` and `Font` are
/// QWidget's own: setEnabled and setFont act on the button as its Enabled and Font do, and
/// setCursor as MousePointer and MouseIcon do.
///
/// Beside them are the names a QAbstractButton has: text/setText, icon/setIcon, checkable,
/// checked (ToggleMode and ToggleValue), click(), animateClick(), and the signals pressed(),
/// released(), toggled(bool) and clicked(bool), each after the button has acted, with the new
/// state. The button's own eleven events are the signals onClick, onDblClick, onKeyDown, ...,
/// emitted while the event is raised: an EventSink (setEventSink) hears each first with its
/// arguments by reference (the button acts on what a handler leaves in them), the signal then
/// carries the values as they stand. Mouse X and Y are pixels of the button's surface (device
/// pixels at a device-pixel ratio other than 1).
///
/// A slot may delete the widget, or its whole form, from inside any of these signals.
///
/// A failure the button lets through a notification (a HostError) cannot travel through Qt's
/// event loop; the widget reports it with the signal hostFailure and carries on.
#pragma once

#include <larkspur/export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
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

  // The type library's properties, in interface order but for Appearance, which comes first:
  // Qt Designer writes a .ui's properties in this order, and uic's code and QUiLoader set them in
  // the file's order, so a style's presets come before the colours that were set after them.
  // Enabled and Font are QWidget's own.
  Q_PROPERTY(Appearance Appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
  Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
  Q_PROPERTY(QString Caption READ caption WRITE setCaption NOTIFY captionChanged)
  Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)
  Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
  Q_PROPERTY(QFont Font READ font WRITE setFont NOTIFY fontChanged)
  Q_PROPERTY(bool BeTransparent READ beTransparent WRITE setBeTransparent
                 NOTIFY beTransparentChanged)
  Q_PROPERTY(QColor BeTransparentColor READ beTransparentColor WRITE setBeTransparentColor
                 NOTIFY beTransparentColorChanged)
  Q_PROPERTY(int hwnd READ hwnd CONSTANT DESIGNABLE false STORED false)
  Q_PROPERTY(QColor MaskColor READ maskColor WRITE setMaskColor NOTIFY maskColorChanged)
  Q_PROPERTY(QPixmap MouseIcon READ mouseIcon WRITE setMouseIcon NOTIFY mouseIconChanged)
  Q_PROPERTY(int MousePointer READ mousePointer WRITE setMousePointer NOTIFY mousePointerChanged)
  Q_PROPERTY(QPixmap Picture READ picture WRITE setPicture NOTIFY pictureChanged)
  Q_PROPERTY(bool RightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY rightToLeftChanged)
  Q_PROPERTY(QColor BackOver READ backOver WRITE setBackOver NOTIFY backOverChanged)
  Q_PROPERTY(QColor BorderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
  Q_PROPERTY(QColor BorderColorDark READ borderColorDark WRITE setBorderColorDark
                 NOTIFY borderColorDarkChanged)
  Q_PROPERTY(QColor BorderColorMedium READ borderColorMedium WRITE setBorderColorMedium
                 NOTIFY borderColorMediumChanged)
  Q_PROPERTY(QColor BorderColorLight READ borderColorLight WRITE setBorderColorLight
                 NOTIFY borderColorLightChanged)
  Q_PROPERTY(Events BorderDrawEvent READ borderDrawEvent WRITE setBorderDrawEvent
                 NOTIFY borderDrawEventChanged)
  Q_PROPERTY(int BorderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
  Q_PROPERTY(Alignment CaptionAlign READ captionAlign WRITE setCaptionAlign
                 NOTIFY captionAlignChanged)
  Q_PROPERTY(CaptionEffect CaptionEffect READ captionEffect WRITE setCaptionEffect
                 NOTIFY captionEffectChanged)
  Q_PROPERTY(Events CaptionEffectEvent READ captionEffectEvent WRITE setCaptionEffectEvent
                 NOTIFY captionEffectEventChanged)
  Q_PROPERTY(int CaptionOffsetX READ captionOffsetX WRITE setCaptionOffsetX
                 NOTIFY captionOffsetXChanged)
  Q_PROPERTY(int CaptionOffsetY READ captionOffsetY WRITE setCaptionOffsetY
                 NOTIFY captionOffsetYChanged)
  Q_PROPERTY(CaptionPosition CaptionPosition READ captionPosition WRITE setCaptionPosition
                 NOTIFY captionPositionChanged)
  Q_PROPERTY(int CornerRounded READ cornerRounded WRITE setCornerRounded
                 NOTIFY cornerRoundedChanged)
  Q_PROPERTY(int DropDepth READ dropDepth WRITE setDropDepth NOTIFY dropDepthChanged)
  Q_PROPERTY(Events DropEvent READ dropEvent WRITE setDropEvent NOTIFY dropEventChanged)
  Q_PROPERTY(DropMode DropMode READ dropMode WRITE setDropMode NOTIFY dropModeChanged)
  Q_PROPERTY(QColor FadeColorEnd READ fadeColorEnd WRITE setFadeColorEnd
                 NOTIFY fadeColorEndChanged)
  Q_PROPERTY(QColor FadeColorStart READ fadeColorStart WRITE setFadeColorStart
                 NOTIFY fadeColorStartChanged)
  Q_PROPERTY(int FadeCycle READ fadeCycle WRITE setFadeCycle NOTIFY fadeCycleChanged)
  Q_PROPERTY(FadeEvents FadeEvent READ fadeEvent WRITE setFadeEvent NOTIFY fadeEventChanged)
  Q_PROPERTY(int FadeStep READ fadeStep WRITE setFadeStep NOTIFY fadeStepChanged)
  Q_PROPERTY(QColor ForeHighlight READ foreHighlight WRITE setForeHighlight
                 NOTIFY foreHighlightChanged)
  Q_PROPERTY(Events ForeHighlightEvent READ foreHighlightEvent WRITE setForeHighlightEvent
                 NOTIFY foreHighlightEventChanged)
  Q_PROPERTY(QColor ForeDisable READ foreDisable WRITE setForeDisable NOTIFY foreDisableChanged)
  Q_PROPERTY(bool ShowFocus READ showFocus WRITE setShowFocus NOTIFY showFocusChanged)
  Q_PROPERTY(QPixmap PictureDisabled READ pictureDisabled WRITE setPictureDisabled
                 NOTIFY pictureDisabledChanged)
  Q_PROPERTY(QPixmap PictureDown READ pictureDown WRITE setPictureDown NOTIFY pictureDownChanged)
  Q_PROPERTY(QPixmap PictureFocus READ pictureFocus WRITE setPictureFocus
                 NOTIFY pictureFocusChanged)
  Q_PROPERTY(QPixmap PictureOver READ pictureOver WRITE setPictureOver NOTIFY pictureOverChanged)
  Q_PROPERTY(Alignment PicturePosition READ picturePosition WRITE setPicturePosition
                 NOTIFY picturePositionChanged)
  Q_PROPERTY(int PictureOffsetX READ pictureOffsetX WRITE setPictureOffsetX
                 NOTIFY pictureOffsetXChanged)
  Q_PROPERTY(int PictureOffsetY READ pictureOffsetY WRITE setPictureOffsetY
                 NOTIFY pictureOffsetYChanged)
  Q_PROPERTY(bool ToggleMode READ toggleMode WRITE setToggleMode NOTIFY toggleModeChanged)
  Q_PROPERTY(bool ToggleValue READ toggleValue WRITE setToggleValue NOTIFY toggleValueChanged)
  Q_PROPERTY(bool AutoColor READ autoColor WRITE setAutoColor NOTIFY autoColorChanged)

  // A QAbstractButton's names for the same things, left out of Designer's editor.
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY captionChanged DESIGNABLE false
                 STORED false)
  Q_PROPERTY(QIcon icon READ icon WRITE setIcon NOTIFY pictureChanged DESIGNABLE false
                 STORED false)
  Q_PROPERTY(bool checkable READ isCheckable WRITE setCheckable NOTIFY toggleModeChanged
                 DESIGNABLE false STORED false)
  Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY toggled DESIGNABLE false
                 STORED false)
  // QWidget's own names of Enabled and Font: one entry each in Designer's editor.
  Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled DESIGNABLE false STORED false)
  Q_PROPERTY(QFont font READ font WRITE setFont DESIGNABLE false STORED false)

 public:
  /// The choices of the type library, value for value. Each key reads as the choice's display
  /// text ("XP Standard" is XPStandard; "3d", which begins with a digit, is ThreeD). A property
  /// of one of these types stores any value it is given, as the type library's do.
  ///@{
  enum Appearance : int32_t {
    ThreeD = 0,
    Flat = 1,
    XPStandard = 2,
    XPOffice = 3,
    Mac = 4,
    XPStrong = 5,
    Office2003 = 6,
    Office2003WithBorder = 7,
    Office2003LeftBorder = 8,
    Office2003RightBorder = 9,
  };
  Q_ENUM(Appearance)
  enum Events : int32_t {
    Always = 0,
    Never = 1,
    OnFocus = 2,
    OnClick = 3,
    OnMouseOver = 4,
    OnFocusOrMouseOver = 5,
    OnFocusOrMouseOverOrClick = 6,
  };
  Q_ENUM(Events)
  enum FadeEvents : int32_t {
    ByMethodsFade = 0,
    OnFocusFade = 1,
    OnClickFade = 2,
    OnMouseOverFade = 3,
    OnFocusOrMouseOverFade = 4,
    OnFocusOrMouseOverOrClickFade = 5,
  };
  Q_ENUM(FadeEvents)
  enum DropMode : int32_t {
    CaptionAndPicture = 0,
    OnlyCaption = 1,
    OnlyPicture = 2,
  };
  Q_ENUM(DropMode)
  enum CaptionPosition : int32_t {
    LeftOfPicture = 0,
    RightOfPicture = 1,
    TopOfPicture = 2,
    BottomOfPicture = 3,
    AbovePicture = 4,
  };
  Q_ENUM(CaptionPosition)
  enum Alignment : int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
  };
  Q_ENUM(Alignment)
  enum CaptionEffect : int32_t {
    None = 0,
    Shadowed = 1,
    Embossed = 2,
    Engraved = 3,
  };
  Q_ENUM(CaptionEffect)
  ///@}

  /// A new button with its defaults, named after the first of Command1, Command2, ... that no
  /// ButtonWidget among `parent`'s children has (on a FormWidget, on top of its z-order and
  /// last in its tab order), as a form designer names a button it places.
  explicit ButtonWidget(QWidget* parent = nullptr);
  /// A button named `name` (the ambient DisplayName and the objectName): InitProperties with
  /// the defaults, or ReadProperties from `store` when given.
  ///@{
  explicit ButtonWidget(const std::string& name, QWidget* parent = nullptr,
                        PropertyBag* store = nullptr);
  explicit ButtonWidget(const QString& name, QWidget* parent = nullptr,
                        PropertyBag* store = nullptr);
  explicit ButtonWidget(const char* name, QWidget* parent = nullptr, PropertyBag* store = nullptr);
  ///@}
  /// Terminates the button, then destroys it before its surface (after the event under way,
  /// when a slot deletes the widget from inside one).
  ~ButtonWidget() override;

  // ---- The program side ----------------------------------------------------------------------
  Button& button();               ///< the button: its typed interface
  const std::string& name() const;  ///< the ambient DisplayName, as UTF-8 (objectName's start)
  /// Late-bound access by member name (larkspur/dispatch.h has the rules).
  ///@{
  HRESULT getProperty(std::string_view member, Variant* value,
                      dispatch::ExcepInfo* excep = nullptr);
  HRESULT putProperty(std::string_view member, const Variant& value,
                      dispatch::ExcepInfo* excep = nullptr);
  HRESULT callMethod(std::string_view member, Variant* result = nullptr,
                     dispatch::ExcepInfo* excep = nullptr);
  ///@}
  /// Receives every event first, with by-reference arguments (not owned; null for none).
  void setEventSink(EventSink* sink);
  /// Saves the button's persisted properties into `store`.
  void save(PropertyBag& store);

  // ---- The type library's properties (see the Q_PROPERTY list) -------------------------------
  /// Getters and setters of the Q_PROPERTYs of the same names; each setter is the button's own
  /// (put_ or putref_), with its clamps and reports, and the notify signal follows the report.
  ///@{
  QColor backColor() const;
  void setBackColor(const QColor& value);
  QString caption() const;
  void setCaption(const QString& value);
  QColor foreColor() const;
  void setForeColor(const QColor& value);
  Appearance appearance() const;
  void setAppearance(Appearance value);
  bool beTransparent() const;
  void setBeTransparent(bool value);
  QColor beTransparentColor() const;
  void setBeTransparentColor(const QColor& value);
  int hwnd() const;
  QColor maskColor() const;
  void setMaskColor(const QColor& value);
  QPixmap mouseIcon() const;
  void setMouseIcon(const QPixmap& value);
  int mousePointer() const;
  void setMousePointer(int value);
  ///@}
  /// A picture in, or nothing (a null QPixmap: no picture in that slot). A new button holds an
  /// empty picture in each state picture; setPicture on a button whose four state pictures
  /// are all still empty clears them first, as the form designer does, so that the picture
  /// shows in every state. An empty picture and no picture both read as a null QPixmap.
  ///@{
  QPixmap picture() const;
  void setPicture(const QPixmap& value);
  ///@}
  /// Getters and setters of the Q_PROPERTYs of the same names (as above).
  ///@{
  bool rightToLeft() const;
  void setRightToLeft(bool value);
  QColor backOver() const;
  void setBackOver(const QColor& value);
  QColor borderColor() const;
  void setBorderColor(const QColor& value);
  QColor borderColorDark() const;
  void setBorderColorDark(const QColor& value);
  QColor borderColorMedium() const;
  void setBorderColorMedium(const QColor& value);
  QColor borderColorLight() const;
  void setBorderColorLight(const QColor& value);
  Events borderDrawEvent() const;
  void setBorderDrawEvent(Events value);
  int borderWidth() const;
  void setBorderWidth(int value);
  Alignment captionAlign() const;
  void setCaptionAlign(Alignment value);
  CaptionEffect captionEffect() const;
  void setCaptionEffect(CaptionEffect value);
  Events captionEffectEvent() const;
  void setCaptionEffectEvent(Events value);
  int captionOffsetX() const;
  void setCaptionOffsetX(int value);
  int captionOffsetY() const;
  void setCaptionOffsetY(int value);
  CaptionPosition captionPosition() const;
  void setCaptionPosition(CaptionPosition value);
  int cornerRounded() const;
  void setCornerRounded(int value);
  int dropDepth() const;
  void setDropDepth(int value);
  Events dropEvent() const;
  void setDropEvent(Events value);
  DropMode dropMode() const;
  void setDropMode(DropMode value);
  QColor fadeColorEnd() const;
  void setFadeColorEnd(const QColor& value);
  QColor fadeColorStart() const;
  void setFadeColorStart(const QColor& value);
  int fadeCycle() const;
  void setFadeCycle(int value);
  FadeEvents fadeEvent() const;
  void setFadeEvent(FadeEvents value);
  int fadeStep() const;
  void setFadeStep(int value);
  QColor foreHighlight() const;
  void setForeHighlight(const QColor& value);
  Events foreHighlightEvent() const;
  void setForeHighlightEvent(Events value);
  QColor foreDisable() const;
  void setForeDisable(const QColor& value);
  bool showFocus() const;
  void setShowFocus(bool value);
  QPixmap pictureDisabled() const;
  void setPictureDisabled(const QPixmap& value);
  QPixmap pictureDown() const;
  void setPictureDown(const QPixmap& value);
  QPixmap pictureFocus() const;
  void setPictureFocus(const QPixmap& value);
  QPixmap pictureOver() const;
  void setPictureOver(const QPixmap& value);
  Alignment picturePosition() const;
  void setPicturePosition(Alignment value);
  int pictureOffsetX() const;
  void setPictureOffsetX(int value);
  int pictureOffsetY() const;
  void setPictureOffsetY(int value);
  bool toggleMode() const;
  void setToggleMode(bool value);
  bool toggleValue() const;
  void setToggleValue(bool value);
  bool autoColor() const;
  void setAutoColor(bool value);
  ///@}

  // ---- A QAbstractButton's names -------------------------------------------------------------
  /// The caption.
  ///@{
  QString text() const;
  void setText(const QString& text);
  ///@}
  /// The picture (Picture), as an icon: setIcon takes the icon's largest size.
  ///@{
  QIcon icon() const;
  void setIcon(const QIcon& icon);
  ///@}
  /// Toggle mode (ToggleMode) and the toggle's state (ToggleValue, true when -1).
  ///@{
  bool isCheckable() const;
  void setCheckable(bool checkable);
  bool isChecked() const;
  ///@}

  // ---- What the host holds for the button ----------------------------------------------------
  /// The host-held properties (Enabled, MousePointer, BackStyle, the mask, the access keys...).
  const HostProperties& hostProperties() const;
  /// The button's surface, in device pixels, and the resolution it draws for.
  ///@{
  SurfacePixels pixels() const;
  int surfaceWidth() const;
  int surfaceHeight() const;
  int surfaceDpi() const;
  ///@}
  /// The button's two timers, as the button sees them.
  ///@{
  Timer& timerFading();
  Timer& timerOver();
  ///@}

  // ---- The container side --------------------------------------------------------------------
  /// Sends the ambient-change notification (the FormWidget does so for "Font" and
  /// "DisplayAsDefault").
  void sendAmbientChanged(std::string_view name);
  /// Whether Tab stops here (default true).
  ///@{
  void setTabStop(bool tabStop);
  bool tabStop() const;
  ///@}
  /// The window handle the button knows this widget by; WindowFromPoint answers in these.
  gdi::HWND handle() const;
  /// The widget that owns a handle a button's WindowFromPoint gave, or null.
  static QWidget* widgetOf(gdi::HWND window);

  /// As QPushButton's: the caption in the button's font, the picture beside, above or below it
  /// as CaptionPosition places it, and the style's frame round them, wider borders and the drop
  /// depth added; never narrower than the style makes a push button with a caption.
  QSize sizeHint() const override;
  /// The caption and picture with the frame round them, without the style's least width.
  QSize minimumSizeHint() const override;

 public slots:
  /// What a click does: a press and a release of the primary button over the middle of the
  /// button, then the click, with every event and signal of one. Nothing while disabled.
  void click();
  /// The press now, and the release and the click 100 milliseconds later, as
  /// QAbstractButton::animateClick; nothing while disabled or while one is under way.
  void animateClick();
  /// Sets the toggle's state (ToggleValue) of a checkable button; nothing otherwise.
  void setChecked(bool checked);

 signals:
  /// The button's events (see EventSink), with the arguments as they stand after the sink.
  ///@{
  void onClick();
  void onDblClick();
  void onKeyDown(int keyCode, int shift);
  void onKeyPress(int keyAscii);
  void onKeyUp(int keyCode, int shift);
  void onMouseDown(int button, int shift, float x, float y);
  void onMouseMove(int button, int shift, float x, float y);
  void onMouseUp(int button, int shift, float x, float y);
  void onFadeCycleEnd();
  void onMouseOver();
  void onMouseOut();
  ///@}
  /// As QAbstractButton's, once the button has acted on the input (the pressed look is on,
  /// the toggle has turned), with the new state.
  ///@{
  void pressed();
  void released();
  void clicked(bool checked = false);
  void toggled(bool checked);
  ///@}
  /// The notify signals of the properties, with the new value.
  ///@{
  void backColorChanged(const QColor& value);
  void captionChanged(const QString& value);
  void foreColorChanged(const QColor& value);
  void enabledChanged(bool value);
  void fontChanged(const QFont& value);
  void appearanceChanged(Appearance value);
  void beTransparentChanged(bool value);
  void beTransparentColorChanged(const QColor& value);
  void maskColorChanged(const QColor& value);
  void mouseIconChanged(const QPixmap& value);
  void mousePointerChanged(int value);
  void pictureChanged(const QPixmap& value);
  void rightToLeftChanged(bool value);
  void backOverChanged(const QColor& value);
  void borderColorChanged(const QColor& value);
  void borderColorDarkChanged(const QColor& value);
  void borderColorMediumChanged(const QColor& value);
  void borderColorLightChanged(const QColor& value);
  void borderDrawEventChanged(Events value);
  void borderWidthChanged(int value);
  void captionAlignChanged(Alignment value);
  void captionEffectChanged(CaptionEffect value);
  void captionEffectEventChanged(Events value);
  void captionOffsetXChanged(int value);
  void captionOffsetYChanged(int value);
  void captionPositionChanged(CaptionPosition value);
  void cornerRoundedChanged(int value);
  void dropDepthChanged(int value);
  void dropEventChanged(Events value);
  void dropModeChanged(DropMode value);
  void fadeColorEndChanged(const QColor& value);
  void fadeColorStartChanged(const QColor& value);
  void fadeCycleChanged(int value);
  void fadeEventChanged(FadeEvents value);
  void fadeStepChanged(int value);
  void foreHighlightChanged(const QColor& value);
  void foreHighlightEventChanged(Events value);
  void foreDisableChanged(const QColor& value);
  void showFocusChanged(bool value);
  void pictureDisabledChanged(const QPixmap& value);
  void pictureDownChanged(const QPixmap& value);
  void pictureFocusChanged(const QPixmap& value);
  void pictureOverChanged(const QPixmap& value);
  void picturePositionChanged(Alignment value);
  void pictureOffsetXChanged(int value);
  void pictureOffsetYChanged(int value);
  void toggleModeChanged(bool value);
  void toggleValueChanged(bool value);
  void autoColorChanged(bool value);
  ///@}
  /// The button reported a change of a persisted property (by its key), before its notify
  /// signal.
  void propertyReported(const QString& key);
  /// A failure the button let through a notification, with the notification's name.
  void hostFailure(const QString& notification, const QString& message);

 protected:
  /// QWidget's drop handler, beside the getter of DropEvent that shares its name.
  using QWidget::dropEvent;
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
