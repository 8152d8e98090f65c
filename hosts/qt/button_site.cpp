// ButtonSite: what Qt gives a ButtonWidget's Button, on the shared site base.
//
// [SECTION] Window handles
// [SECTION] Events raised by the button
// [SECTION] Construction, start and finish
// [SECTION] The window: size, resolution, the pointer
// [SECTION] Painting and failures
// [SECTION] Timers
// [SECTION] Host-held properties: mask, cursor, enabled state
// [SECTION] QWidget's state in step with the button's
// [SECTION] After the button acted: a QAbstractButton's signals
// [SECTION] Host: ambient properties, reports, window system
#include "hosts/qt/button_site.h"

#include <larkspur/resolution.h>

#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QScopedValueRollback>
#include <QPointer>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "hosts/qt/accessible.h"
#include "hosts/qt/input.h"
#include "larkspur/qt/conversions.h"
#include "larkspur/qt/form_widget.h"

namespace larkspur::qt {

// =============================================================================================
// [SECTION] Window handles
// =============================================================================================
// The button compares the window under the pointer with its own, so every widget a
// WindowFromPoint answer names needs a handle of its own; handles are made on first use and
// forgotten with their widget.
namespace {

WindowHandles& Handles() {
  static WindowHandles table(0x20010);
  return table;
}

gdi::HWND HandleFor(QWidget* widget) {
  if (!widget) return {};
  WindowHandles& table = Handles();
  if (const gdi::HWND known = table.Find(widget)) return known;
  QObject::connect(widget, &QObject::destroyed, [widget] { Handles().Forget(widget); });
  return table.HandleOf(widget);
}

}  // namespace

QWidget* ButtonWidget::widgetOf(gdi::HWND window) {
  const WindowHandles::Window w = Handles().WindowOf(window);
  return static_cast<QWidget*>(const_cast<void*>(w.window));
}

// =============================================================================================
// [SECTION] Events raised by the button
// =============================================================================================
namespace {

// The signals, with the values as the program's sink left them.
class Signals final : public EventSink {
 public:
  Signals(ButtonWidget& w, ButtonSite& site) : w_(w), site_(site) {}
  void Click() override {
    site_.ClickRaised();
    emit w_.onClick();
  }
  void DblClick() override { emit w_.onDblClick(); }
  void FadeCycleEnd() override { emit w_.onFadeCycleEnd(); }
  void MouseOver() override { emit w_.onMouseOver(); }
  void MouseOut() override { emit w_.onMouseOut(); }
  void KeyDown(int16_t& keyCode, int16_t& shift) override { emit w_.onKeyDown(keyCode, shift); }
  void KeyPress(int16_t& keyAscii) override { emit w_.onKeyPress(keyAscii); }
  void KeyUp(int16_t& keyCode, int16_t& shift) override { emit w_.onKeyUp(keyCode, shift); }
  void MouseDown(int16_t& button, int16_t& shift, float& x, float& y) override {
    emit w_.onMouseDown(button, shift, x, y);
  }
  void MouseMove(int16_t& button, int16_t& shift, float& x, float& y) override {
    emit w_.onMouseMove(button, shift, x, y);
  }
  void MouseUp(int16_t& button, int16_t& shift, float& x, float& y) override {
    emit w_.onMouseUp(button, shift, x, y);
  }

 private:
  ButtonWidget& w_;
  ButtonSite& site_;
};

// The notify signal of each persisted key, and whether the change moves the size hint. Enabled
// and ToggleValue have theirs where Qt's and the toggle's state are followed.
struct Notify {
  std::string_view key;
  void (*emitChange)(ButtonWidget& w);
  bool hint;
};
const Notify kNotify[] = {
    {"BackColor", [](ButtonWidget& w) { emit w.backColorChanged(w.backColor()); }, false},
    {"Caption", [](ButtonWidget& w) { emit w.captionChanged(w.caption()); }, true},
    {"ForeColor", [](ButtonWidget& w) { emit w.foreColorChanged(w.foreColor()); }, false},
    {"Enabled", [](ButtonWidget& w) { emit w.enabledChanged(w.isEnabled()); }, false},
    {"Font", [](ButtonWidget& w) { emit w.fontChanged(w.font()); }, true},
    {"Appearance", [](ButtonWidget& w) { emit w.appearanceChanged(w.appearance()); }, true},
    {"BeTransparent", [](ButtonWidget& w) { emit w.beTransparentChanged(w.beTransparent()); },
     false},
    {"BeTransparentColor",
     [](ButtonWidget& w) { emit w.beTransparentColorChanged(w.beTransparentColor()); }, false},
    {"MaskColor", [](ButtonWidget& w) { emit w.maskColorChanged(w.maskColor()); }, false},
    {"MouseIcon", [](ButtonWidget& w) { emit w.mouseIconChanged(w.mouseIcon()); }, false},
    {"MousePointer", [](ButtonWidget& w) { emit w.mousePointerChanged(w.mousePointer()); },
     false},
    {"Picture", [](ButtonWidget& w) { emit w.pictureChanged(w.picture()); }, true},
    {"RightToLeft", [](ButtonWidget& w) { emit w.rightToLeftChanged(w.rightToLeft()); }, false},
    {"BackOver", [](ButtonWidget& w) { emit w.backOverChanged(w.backOver()); }, false},
    {"BorderColor", [](ButtonWidget& w) { emit w.borderColorChanged(w.borderColor()); }, false},
    {"BorderColorDark", [](ButtonWidget& w) { emit w.borderColorDarkChanged(w.borderColorDark()); },
     false},
    {"BorderColorMedium",
     [](ButtonWidget& w) { emit w.borderColorMediumChanged(w.borderColorMedium()); }, false},
    {"BorderColorLight",
     [](ButtonWidget& w) { emit w.borderColorLightChanged(w.borderColorLight()); }, false},
    {"BorderDrawEvent", [](ButtonWidget& w) { emit w.borderDrawEventChanged(w.borderDrawEvent()); },
     false},
    {"BorderWidth", [](ButtonWidget& w) { emit w.borderWidthChanged(w.borderWidth()); }, true},
    {"CaptionAlign", [](ButtonWidget& w) { emit w.captionAlignChanged(w.captionAlign()); }, false},
    {"CaptionEffect", [](ButtonWidget& w) { emit w.captionEffectChanged(w.captionEffect()); },
     false},
    {"CaptionEffectEvent",
     [](ButtonWidget& w) { emit w.captionEffectEventChanged(w.captionEffectEvent()); }, false},
    {"CaptionOffsetX", [](ButtonWidget& w) { emit w.captionOffsetXChanged(w.captionOffsetX()); },
     false},
    {"CaptionOffsetY", [](ButtonWidget& w) { emit w.captionOffsetYChanged(w.captionOffsetY()); },
     false},
    {"CaptionPosition",
     [](ButtonWidget& w) { emit w.captionPositionChanged(w.captionPosition()); }, true},
    {"CornerRounded", [](ButtonWidget& w) { emit w.cornerRoundedChanged(w.cornerRounded()); },
     false},
    {"DropDepth", [](ButtonWidget& w) { emit w.dropDepthChanged(w.dropDepth()); }, true},
    {"DropEvent", [](ButtonWidget& w) { emit w.dropEventChanged(w.dropEvent()); }, false},
    {"DropMode", [](ButtonWidget& w) { emit w.dropModeChanged(w.dropMode()); }, false},
    {"FadeColorEnd", [](ButtonWidget& w) { emit w.fadeColorEndChanged(w.fadeColorEnd()); }, false},
    {"FadeColorStart", [](ButtonWidget& w) { emit w.fadeColorStartChanged(w.fadeColorStart()); },
     false},
    {"FadeCycle", [](ButtonWidget& w) { emit w.fadeCycleChanged(w.fadeCycle()); }, false},
    {"FadeEvent", [](ButtonWidget& w) { emit w.fadeEventChanged(w.fadeEvent()); }, false},
    {"FadeStep", [](ButtonWidget& w) { emit w.fadeStepChanged(w.fadeStep()); }, false},
    {"ForeHighlight", [](ButtonWidget& w) { emit w.foreHighlightChanged(w.foreHighlight()); },
     false},
    {"ForeHighlightEvent",
     [](ButtonWidget& w) { emit w.foreHighlightEventChanged(w.foreHighlightEvent()); }, false},
    {"ForeDisable", [](ButtonWidget& w) { emit w.foreDisableChanged(w.foreDisable()); }, false},
    {"ShowFocus", [](ButtonWidget& w) { emit w.showFocusChanged(w.showFocus()); }, false},
    {"PictureDisabled", [](ButtonWidget& w) { emit w.pictureDisabledChanged(w.pictureDisabled()); },
     false},
    {"PictureDown", [](ButtonWidget& w) { emit w.pictureDownChanged(w.pictureDown()); }, false},
    {"PictureFocus", [](ButtonWidget& w) { emit w.pictureFocusChanged(w.pictureFocus()); }, false},
    {"PictureOver", [](ButtonWidget& w) { emit w.pictureOverChanged(w.pictureOver()); }, false},
    {"PicturePosition",
     [](ButtonWidget& w) { emit w.picturePositionChanged(w.picturePosition()); }, false},
    {"PictureOffsetX", [](ButtonWidget& w) { emit w.pictureOffsetXChanged(w.pictureOffsetX()); },
     false},
    {"PictureOffsetY", [](ButtonWidget& w) { emit w.pictureOffsetYChanged(w.pictureOffsetY()); },
     false},
    {"ToggleMode", [](ButtonWidget& w) { emit w.toggleModeChanged(w.toggleMode()); }, false},
    {"AutoColor", [](ButtonWidget& w) { emit w.autoColorChanged(w.autoColor()); }, false},
};

const Notify* NotifyOf(std::string_view key) {
  for (const Notify& n : kNotify)
    if (n.key == key) return &n;
  return nullptr;
}

// The MousePointer of a Qt cursor shape that has one; -1 for none.
int MousePointerOf(Qt::CursorShape shape) {
  switch (shape) {
    case Qt::ArrowCursor: return 1;
    case Qt::CrossCursor: return 2;
    case Qt::IBeamCursor: return 3;
    case Qt::SizeBDiagCursor: return 6;
    case Qt::SizeVerCursor: return 7;
    case Qt::SizeFDiagCursor: return 8;
    case Qt::SizeHorCursor: return 9;
    case Qt::UpArrowCursor: return 10;
    case Qt::WaitCursor: return 11;
    case Qt::ForbiddenCursor: return 12;
    case Qt::BusyCursor: return 13;
    case Qt::WhatsThisCursor: return 14;
    case Qt::SizeAllCursor: return 15;
    default: return -1;
  }
}

constexpr OLE_COLOR kButtonFace = 0x8000000F;

COLORREF ButtonFace() {
  COLORREF rgb = 0xC0C0C0;
  if (OleTranslateColor(kButtonFace, gdi::HPALETTE{}, &rgb) != S_OK) return 0xC0C0C0;
  return rgb;
}

}  // namespace

// =============================================================================================
// [SECTION] Construction, start and finish
// =============================================================================================
ButtonSite::ButtonSite(ButtonWidget& widget, const std::string& name)
    : SiteBase(name, 0, 0, ButtonFace()),
      widget_(widget),
      signals_(std::make_unique<Signals>(widget, *this)) {
  SetWindowHandle(HandleFor(&widget));
  SetHostEvents(nullptr, signals_.get());
  SetHostCallHook(false);  // nothing of Qt's runs before a host call
}

ButtonSite::~ButtonSite() {
  DestroyControl();  // the button may still reach its host while it goes
}

void ButtonSite::Start(PropertyBag* store) {
  SetControl([](Host& host) { return std::make_unique<Button>(host); });
  if (store) {
    Load(*store);
  } else {
    InitNew();
  }
  // Initialising sets the properties without reports: the widget takes them now.
  toggleOn_ = IsTrue(button().get_ToggleValue());
  FontToWidget();
  UpdateShortcuts();
}

void ButtonSite::Finish() {
  finishing_ = true;  // nothing is left to tell of a going button
  Terminate();
}

// =============================================================================================
// [SECTION] The window: size, resolution, the pointer
// =============================================================================================
QPointF ButtonSite::ToSurface(QPointF logical) const {
  const qreal dpr = widget_.devicePixelRatioF();
  if (!PaintsUnscaled(dpr)) return {std::floor(logical.x() * dpr), std::floor(logical.y() * dpr)};
  const QPointF device = (logical + windowOffset_) * dpr;
  return {std::floor(device.x()) - deviceOrigin_.x(), std::floor(device.y()) - deviceOrigin_.y()};
}

QRect ButtonSite::ToLogical(const QRect& surface) const {
  const qreal dpr = surfaceRatio_;
  const QPoint from = surface.topLeft() + deviceOrigin_;
  const QPoint to = surface.bottomRight() + QPoint(1, 1) + deviceOrigin_;  // exclusive
  return QRect(QPoint(int(std::floor(from.x() / dpr)), int(std::floor(from.y() / dpr))),
               QPoint(int(std::ceil(to.x() / dpr)) - 1, int(std::ceil(to.y() / dpr)) - 1))
      .translated(-windowOffset_);
}

// The surface is the widget's size in device pixels, so at a ratio above 1 one-pixel lines
// stay one device pixel; fonts and scale units follow the screen the widget is on. Below 1 the
// widget covers the device pixels between its edges in the window, each rounded, as Qt clips it
// (PaintsUnscaled): a widget moved by a fraction of a device pixel may gain or lose one.
void ButtonSite::FollowWidget() {
  const qreal dpr = widget_.devicePixelRatioF();
  const qreal logical = widget_.logicalDpiY() > 0 ? widget_.logicalDpiY() : gdi::kDefaultDpi;
  const int dpi = std::clamp(int(std::lround(logical * dpr)), gdi::kMinDpi, gdi::kMaxDpi);
  int w = int(std::lround(widget_.width() * dpr)), h = int(std::lround(widget_.height() * dpr));
  if (PaintsUnscaled(dpr)) {
    windowOffset_ = widget_.isWindow() ? QPoint() : widget_.mapTo(widget_.window(), QPoint());
    deviceOrigin_ = DeviceOrigin(windowOffset_, dpr);
    const QPoint end = DeviceOrigin(windowOffset_ + QPoint(widget_.width(), widget_.height()), dpr);
    w = end.x() - deviceOrigin_.x();
    h = end.y() - deviceOrigin_.y();
  } else {
    windowOffset_ = deviceOrigin_ = QPoint();
  }
  // Every paint asks; nearly always nothing changed.
  if (dpr == surfaceRatio_ && dpi == SurfaceDpi() && w == SurfaceWidth() && h == SurfaceHeight())
    return;
  // Qt fills nothing under an opaque widget; below 1 whatever a paint leaves (a grab a pixel
  // larger than the surface) shows the form behind it, never a black band.
  widget_.setAttribute(Qt::WA_OpaquePaintEvent, !PaintsUnscaled(dpr));
  const bool newRatio = dpr != surfaceRatio_;
  surfaceRatio_ = dpr;
  const Followed followed = SurfaceToWindow(w, h, dpi);
  if (followed.resized || newRatio) ApplyMask();  // the region is in logical pixels
  NotifyFollowed(followed);
}

void ButtonSite::MovedTo(QPoint logical, int16_t held, int16_t shift) {
  ++movesHeard_;
  const QPointF at = ToSurface(logical);
  MouseMove(held, shift, float(at.x()), float(at.y()));
}

// Qt reports an entry without a move when the pointer jumps onto the window (a warp, a window
// raised under it, a tap): the move follows once the entry's own events are through, unless a
// move of the window system's came with them.
void ButtonSite::PointerEntered(QPoint logical) {
  const uint64_t heard = movesHeard_;
  QPointer<ButtonWidget> guard(&widget_);
  QMetaObject::invokeMethod(
      &widget_,
      [this, guard, heard, logical] {
        if (!guard || heard != movesHeard_ || !widget_.underMouse() || !widget_.isEnabled())
          return;
        const QPointF at = ToSurface(logical);
        PointerAt(HeldButtons(QGuiApplication::mouseButtons()),
                  ShiftState(QGuiApplication::keyboardModifiers()), float(at.x()), float(at.y()));
      },
      Qt::QueuedConnection);
}

// A leave while the pointer still rests over the window (something placed over it, the button
// hidden) is no leave of the pointer's: its next move there at the same place is none.
void ButtonSite::PointerLeft() {
  const QPoint at = widget_.mapFromGlobal(QCursor::pos(widget_.screen()));
  const QPointF on = ToSurface(at);
  if (widget_.rect().contains(at) && ShapeContains(int(on.x()), int(on.y()))) return;
  SiteBase::PointerLeft();
}

void ButtonSite::PointerBefore(QPoint logical, int16_t held, int16_t shift) {
  const QPointF at = ToSurface(logical);
  PointerAt(held, shift, float(at.x()), float(at.y()));
}

// =============================================================================================
// [SECTION] Painting and failures
// =============================================================================================
void ButtonSite::SurfaceChanged(const RECT& area) {
  if (!control()) return;
  // Every visible change ends in a repaint, so this is where screen readers hear of it.
  ReportAccessibleChanges(widget_, accessibleBits_);
  if (painting_) return;  // the paint under way shows these pixels
  surfaceFresh_ = true;
  widget_.update(ToLogical(QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1))));
}

void ButtonSite::PaintForExpose() {
  if (!surfaceFresh_ && Started() && !Terminated()) {
    painting_ = true;
    Paint();
    painting_ = false;
  }
  surfaceFresh_ = false;
}

void ButtonSite::NotificationFailed(const NotificationArgs& args, const std::string& message) {
  if (finishing_) return;
  const std::string_view name = NameOf(args.what);
  emit widget_.hostFailure(QString::fromLatin1(name.data(), qsizetype(name.size())),
                           QString::fromUtf8(message));
}

// =============================================================================================
// [SECTION] Timers
// =============================================================================================
// Real timers, their events straight to the widget without a signal in between.
void ButtonSite::TimerChanged(HostTimer& timer, TimerChange /*change*/) {
  QBasicTimer& t = timers_[timer.Id() == TimerId::Fading ? 0 : 1];
  if (timer.Running()) {
    t.start(timer.CurrentInterval(), Qt::PreciseTimer, &widget_);
  } else {
    t.stop();
  }
}

bool ButtonSite::TimerFired(int timerId) {
  for (TimerId id : {TimerId::Fading, TimerId::Over}) {
    if (timers_[id == TimerId::Fading ? 0 : 1].timerId() != timerId) continue;
    Tick(id);
    return true;
  }
  return false;
}

// =============================================================================================
// [SECTION] Host-held properties: mask, cursor, enabled state
// =============================================================================================
void ButtonSite::HostPropertyChanged(HostProperty which, const HostProperties& before) {
  switch (which) {
    case HostProperty::Enabled:
      if ((before.enabled != kFalse) == IsEnabled()) break;
      // Qt would hand the focus on to the next widget; a disabled button leaves its form
      // with no button focused.
      if (!IsEnabled() && widget_.window()->focusWidget() == &widget_) widget_.clearFocus();
      if (!syncing_) widget_.setEnabled(IsEnabled());
      break;
    case HostProperty::MousePointer:
    case HostProperty::MouseIcon:
      ApplyCursor();
      break;
    case HostProperty::BackStyle:
    case HostProperty::MaskColor:
    case HostProperty::MaskPicture:
      ApplyMask();
      break;
    case HostProperty::AccessKeys:
      UpdateShortcuts();
      ReportAccessibleShortcut(widget_);
      break;
    default:
      break;
  }
}

// While BackStyle is 0 the window is the button's shape: drawing, clicks and WindowFromPoint
// follow it, and the see-through pixels belong to the window behind.
void ButtonSite::ApplyMask() {
  if (Props().backStyle != 0 || SurfaceWidth() <= 0 || SurfaceHeight() <= 0) {
    appliedShapeVersion_ = 0;
    if (!widget_.mask().isEmpty()) widget_.clearMask();
    return;
  }
  Shape();  // brings ShapeVersion up to date
  const qreal dpr = surfaceRatio_;
  // A transparent button hands over a new mask picture with every repaint, and its shape
  // rarely changes: rebuilding the region (and Qt's clipping of every sibling) only when it did
  // keeps a fading form cheap.
  if (ShapeVersion() == appliedShapeVersion_ && dpr == appliedShapeRatio_ &&
      !widget_.mask().isEmpty())
    return;
  appliedShapeVersion_ = ShapeVersion();
  appliedShapeRatio_ = dpr;
  QRegion region;
  // The runs in widget (logical) coordinates.
  for (const ShapeRun& run : ShapeRuns())
    region += ToLogical(QRect(run.x0, run.y, run.x1 - run.x0, 1));
  // An empty region would mean "no mask" to Qt; a region outside the widget keeps it see-through.
  if (region.isEmpty()) region = QRegion(-1, -1, 1, 1);
  if (region != widget_.mask()) widget_.setMask(region);
}

void ButtonSite::ApplyCursor() {
  const QScopedValueRollback<bool> syncing(syncing_, true);
  switch (const Cursor cursor = CursorOf(Props().mousePointer)) {
    case Cursor::Default:
      break;
    case Cursor::Icon:
      widget_.setCursor(CursorFrom(IconCursorImage()));
      return;
    case Cursor::Custom:
      if (const CursorImage image = CursorImageOf(Props().mouseIcon)) {
        widget_.setCursor(CursorFrom(FitCursorImage(image, CursorSize(widget_))));
        return;
      }
      break;
    default:
      widget_.setCursor(QtShapeOf(cursor));
      return;
  }
  widget_.unsetCursor();
}

// =============================================================================================
// [SECTION] QWidget's state in step with the button's
// =============================================================================================
bool ShowsFont(const QFont& shown, const FontRef& font) {
  if (!font) return false;
  const QFont f = toQFont(font);
  return shown.family() == f.family() && shown.pointSizeF() == f.pointSizeF() &&
         shown.bold() == f.bold() && shown.italic() == f.italic() &&
         shown.underline() == f.underline() && shown.strikeOut() == f.strikeOut();
}

// Set even when it looks the same, so that a parent's font (a form's ambient font) never
// reaches the widget in its place.
void ButtonSite::FontToWidget() {
  const FontRef font = button().get_Font();
  if (!font) return;
  const QScopedValueRollback<bool> syncing(syncing_, true);
  widget_.setFont(toQFont(font));
}

// A font a program gives the widget (or a style sheet, or its parent to a widget without one of
// its own) is the button's Font from then on, as if set through the button.
void ButtonSite::WidgetFontChanged() {
  if (syncing_ || !Started() || ShowsFont(widget_.font(), button().get_Font())) return;
  button().putref_Font(toFont(widget_.font()));
}

// setCursor with a shape MousePointer has a value for sets that value, a bitmap cursor sets
// MouseIcon and 99, unsetCursor sets 0; a shape without a value is shown as Qt has it.
void ButtonSite::WidgetCursorChanged() {
  if (syncing_ || !Started()) return;
  if (!widget_.testAttribute(Qt::WA_SetCursor)) {
    if (Props().mousePointer != 0) button().put_MousePointer(0);
    return;
  }
  const QCursor cursor = widget_.cursor();
  if (cursor.shape() == Qt::BitmapCursor) {
    button().putref_MouseIcon(toPicture(cursor.pixmap()));
    button().put_MousePointer(99);
  } else if (const int value = MousePointerOf(cursor.shape()); value >= 0) {
    if (Props().mousePointer != value) button().put_MousePointer(int16_t(value));
  }
}

// setEnabled, the widget's own or a parent's: the button's Enabled follows (its setter repaints,
// so the disabled look shows at once).
void ButtonSite::WidgetEnabledChanged() {
  if (!Started() || widget_.isEnabled() == IsEnabled()) return;
  // The widget is as it should be: setting it again would make a parent's disabling its own.
  const QScopedValueRollback<bool> syncing(syncing_, true);
  button().put_Enabled(widget_.isEnabled());
}

// Alt + each character of AccessKeys, as QKeySequence::mnemonic makes it for a '&' caption.
void ButtonSite::UpdateShortcuts() {
  for (const auto& [id, key] : shortcuts_) widget_.releaseShortcut(id);
  shortcuts_.clear();
  for (const char16_t c : Props().accessKeys) {
    const int key = QChar(c).toUpper().unicode();
    shortcuts_.emplace_back(
        widget_.grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key))),
                             Qt::WindowShortcut),
        c);
  }
}

// An ambiguous key (two widgets of the window hold it) focuses, each press the next one, as
// Qt's buttons do; an unambiguous one is the access key: the focus, then the notification.
void ButtonSite::ShortcutPressed(int id, bool ambiguous) {
  const auto it = std::find_if(shortcuts_.begin(), shortcuts_.end(),
                               [id](const auto& s) { return s.first == id; });
  if (it == shortcuts_.end() || !widget_.isEnabled() || !widget_.isVisible()) return;
  if (!widget_.hasFocus()) widget_.setFocus(Qt::ShortcutFocusReason);
  if (ambiguous || Detached()) return;
  AccessKeyPress(int16_t(it->second));
}

void ButtonSite::PressForAnimatedClick() {
  animating_ = true;
  MouseDown(kLeftButton, 0, float(SurfaceWidth() / 2), float(SurfaceHeight() / 2));
}

void ButtonSite::ReleaseForAnimatedClick() {
  animating_ = false;
  const float x = float(SurfaceWidth() / 2), y = float(SurfaceHeight() / 2);
  MouseUp(kLeftButton, 0, x, y, [] { return true; });
}

// =============================================================================================
// [SECTION] After the button acted: a QAbstractButton's signals
// =============================================================================================
void ButtonSite::Deliver(const NotificationArgs& args, SendAction send) {
  const bool outermost = delivering_++ == 0;
  const bool wasPressed = outermost && control() && button().ShowsPressed();
  if (outermost) clickRaised_ = false;
  SiteBase::Deliver(args, send);
  --delivering_;
  if (outermost && !Detached() && control()) AfterAction(wasPressed);
}

// In the order a QAbstractButton gives them; a slot may delete the widget after each.
void ButtonSite::AfterAction(bool wasPressed) {
  const bool isPressed = button().ShowsPressed();
  if (isPressed != wasPressed) {
    if (isPressed) {
      emit widget_.pressed();
    } else {
      emit widget_.released();
    }
    if (Detached()) return;
  }
  FollowToggle();
  if (Detached() || !clickRaised_) return;
  clickRaised_ = false;
  emit widget_.clicked(widget_.isChecked());
}

void ButtonSite::FollowToggle() {
  const bool on = IsTrue(button().get_ToggleValue());
  if (on == toggleOn_) return;
  toggleOn_ = on;
  emit widget_.toggleValueChanged(on);
  if (Detached()) return;
  emit widget_.toggled(on);
}

// =============================================================================================
// [SECTION] Host: ambient properties, reports, window system
// =============================================================================================
// Each of these first asks HostCall, which fails once the widget is gone (a handler deleted
// it, or its form, while the button was at work): none of them may touch the widget then.
FontRef ButtonSite::AmbientFont() {
  HostCall("AmbientFont");
  if (form_) return form_->ambientFont();
  static const FontRef font = MakeFont(u"MS Sans Serif", 8.25);
  return font;
}

Bool16 ButtonSite::AmbientDisplayAsDefault() {
  HostCall("AmbientDisplayAsDefault");
  return ToBool16(form_ && form_->defaultButton() == &widget_);
}

void ButtonSite::PropertyChanged(std::string_view key) {
  HostCall("PropertyChanged");
  const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
  if (key == "Caption") ReportAccessibleName(widget_);
  if (key == "Font") FontToWidget();
  emit widget_.propertyReported(name);
  if (Detached()) return;
  if (key == "ToggleValue") {
    FollowToggle();
  } else if (const Notify* n = NotifyOf(key)) {
    if (n->hint) widget_.updateGeometry();
    n->emitChange(widget_);
  }
}

POINT ButtonSite::GetCursorPos() {
  HostCall("GetCursorPos");
  const QPoint p = QCursor::pos(widget_.screen());
  return {p.x(), p.y()};
}

// The top-most visible widget under the point; a disabled one gives way to its parent, as a
// disabled window is never the answer.
gdi::HWND ButtonSite::WindowFromPoint(POINT screenPoint) {
  HostCall("WindowFromPoint");
  QWidget* w = QApplication::widgetAt(QPoint(screenPoint.x, screenPoint.y));
  while (w && (!w->isEnabled() || !w->isVisible())) w = w->parentWidget();
  return HandleFor(w);
}

// The keystroke service: the focus moves once the notification that asked has returned.
void ButtonSite::SendKeys(StringView keys) {
  HostCall("SendKeys");
  const bool forward = keys == u"{Tab}", backward = keys == u"+{Tab}";
  if (!forward && !backward) return;  // other sequences are not supported and ignored
  QPointer<ButtonWidget> guard(&widget_);
  QMetaObject::invokeMethod(
      &widget_, [guard, forward] { if (guard) guard->focusNextPrevChild(forward); },
      Qt::QueuedConnection);
}

}  // namespace larkspur::qt
