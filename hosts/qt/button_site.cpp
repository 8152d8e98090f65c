// ButtonSite: what Qt gives a ButtonWidget's Button, on the shared site base.
//
// [SECTION] Window handles
// [SECTION] Events raised by the button
// [SECTION] Construction, start and finish
// [SECTION] The window: size, resolution, the pointer
// [SECTION] Painting and failures
// [SECTION] Timers
// [SECTION] Host-held properties: mask, cursor, enabled state
// [SECTION] Host: ambient properties, reports, window system
#include "hosts/qt/button_site.h"

#include <larkspur/resolution.h>

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "hosts/qt/accessible.h"
#include "hosts/qt/input.h"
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

QWidget* ButtonWidget::WidgetOf(gdi::HWND window) {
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
  explicit Signals(ButtonWidget& w) : w_(w) {}
  void Click() override { emit w_.Click(); }
  void DblClick() override { emit w_.DblClick(); }
  void FadeCycleEnd() override { emit w_.FadeCycleEnd(); }
  void MouseOver() override { emit w_.MouseOver(); }
  void MouseOut() override { emit w_.MouseOut(); }
  void KeyDown(int16_t& keyCode, int16_t& shift) override { emit w_.KeyDown(keyCode, shift); }
  void KeyPress(int16_t& keyAscii) override { emit w_.KeyPress(keyAscii); }
  void KeyUp(int16_t& keyCode, int16_t& shift) override { emit w_.KeyUp(keyCode, shift); }
  void MouseDown(int16_t& button, int16_t& shift, float& x, float& y) override {
    emit w_.MouseDown(button, shift, x, y);
  }
  void MouseMove(int16_t& button, int16_t& shift, float& x, float& y) override {
    emit w_.MouseMove(button, shift, x, y);
  }
  void MouseUp(int16_t& button, int16_t& shift, float& x, float& y) override {
    emit w_.MouseUp(button, shift, x, y);
  }

 private:
  ButtonWidget& w_;
};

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
      signals_(std::make_unique<Signals>(widget)) {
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
}

void ButtonSite::Finish() {
  finishing_ = true;  // nothing is left to tell of a going button
  Terminate();
  DestroyControl();
}

// =============================================================================================
// [SECTION] The window: size, resolution, the pointer
// =============================================================================================
float ButtonSite::ToSurface(qreal logical) const {
  return float(std::floor(logical * widget_.devicePixelRatioF()));
}

// The surface is the widget's size in device pixels, so at a ratio above 1 one-pixel lines
// stay one device pixel; fonts and scale units follow the screen the widget is on.
void ButtonSite::FollowWidget() {
  const qreal dpr = widget_.devicePixelRatioF();
  const qreal logical = widget_.logicalDpiY() > 0 ? widget_.logicalDpiY() : gdi::kDefaultDpi;
  const int dpi = std::clamp(int(std::lround(logical * dpr)), gdi::kMinDpi, gdi::kMaxDpi);
  const int w = int(std::lround(widget_.width() * dpr)), h = int(std::lround(widget_.height() * dpr));
  // Every paint asks; nearly always nothing changed.
  if (dpr == surfaceRatio_ && dpi == SurfaceDpi() &&
      ((w == SurfaceWidth() && h == SurfaceHeight()) || QSize(w, h) == refusedSize_))
    return;
  const bool newRatio = dpr != surfaceRatio_;
  surfaceRatio_ = dpr;
  const Followed followed = SurfaceToWindow(w, h, dpi);
  // A size no surface can have keeps the last one; the program hears of it once per size.
  refusedSize_ = followed.refused ? QSize(w, h) : QSize();
  if (followed.refused && !finishing_)
    emit widget_.HostFailure(QStringLiteral("Resize"),
                             QString::fromStdString(SurfaceSizeRefusal(Name(), w, h)));
  if (followed.resized || newRatio) ApplyMask();  // the region is in logical pixels
  UpdateOpaque();
  NotifyFollowed(followed);
}

// Opaque, the widget paints every pixel of its rectangle and Qt paints nothing below it. Not
// so with a mask: Qt would take each masked sibling's region out of what lies below, one copy
// of the growing region per sibling (on a form of 2,500 shaped buttons, 160 MB at the first
// paint and most of a fade round's time); nor when the surface kept a smaller size than the
// widget's, whose rest then shows the form instead of whatever the backing store held.
void ButtonSite::UpdateOpaque() {
  const bool opaque = widget_.mask().isEmpty() && !refusedSize_.isValid();
  if (widget_.testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
    widget_.setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void ButtonSite::MovedTo(QPoint logical, int16_t held, int16_t shift) {
  ++movesHeard_;
  MouseMove(held, shift, ToSurface(logical.x()), ToSurface(logical.y()));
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
        PointerAt(HeldButtons(QGuiApplication::mouseButtons()),
                  ShiftState(QGuiApplication::keyboardModifiers()), ToSurface(logical.x()),
                  ToSurface(logical.y()));
      },
      Qt::QueuedConnection);
}

// A leave while the pointer still rests over the window (something placed over it, the button
// hidden) is no leave of the pointer's: its next move there at the same place is none.
void ButtonSite::PointerLeft() {
  const QPoint at = widget_.mapFromGlobal(QCursor::pos(widget_.screen()));
  const int x = int(ToSurface(at.x())), y = int(ToSurface(at.y()));
  if (widget_.rect().contains(at) && ShapeContains(x, y)) return;
  SiteBase::PointerLeft();
}

void ButtonSite::PointerBefore(QPoint logical, int16_t held, int16_t shift) {
  PointerAt(held, shift, ToSurface(logical.x()), ToSurface(logical.y()));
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
  const qreal dpr = surfaceRatio_;
  widget_.update(QRect(QPoint(int(std::floor(area.left / dpr)), int(std::floor(area.top / dpr))),
                       QPoint(int(std::ceil(area.right / dpr)), int(std::ceil(area.bottom / dpr))))
                     .adjusted(0, 0, -1, -1));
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
  emit widget_.HostFailure(QString::fromLatin1(name.data(), qsizetype(name.size())),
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
      widget_.setEnabled(IsEnabled());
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
      ReportAccessibleShortcut(widget_);
      break;
    default:
      break;
  }
}

// While BackStyle is 0 the window is the button's shape: drawing, clicks and WindowFromPoint
// follow it, and the see-through pixels belong to the window behind.
void ButtonSite::ApplyMask() {
  // A shape that covers the whole window needs no mask, and Qt then clips no sibling for it.
  if (Props().backStyle != 0 || SurfaceWidth() <= 0 || SurfaceHeight() <= 0 || ShapeIsFull()) {
    appliedShapeVersion_ = 0;
    if (!widget_.mask().isEmpty()) widget_.clearMask();
    UpdateOpaque();
    return;
  }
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
  for (const ShapeRun& run : ShapeRuns()) {
    const int lx = int(std::floor(run.x0 / dpr)), rx = int(std::ceil(run.x1 / dpr));
    const int ty = int(std::floor(run.y / dpr)), by = int(std::ceil((run.y + 1) / dpr));
    region += QRect(lx, ty, rx - lx, by - ty);
  }
  // An empty region would mean "no mask" to Qt; a region outside the widget keeps it see-through.
  if (region.isEmpty()) region = QRegion(-1, -1, 1, 1);
  if (region != widget_.mask()) widget_.setMask(region);
  UpdateOpaque();
}

void ButtonSite::ApplyCursor() {
  switch (const Cursor cursor = CursorOf(Props().mousePointer)) {
    case Cursor::Default:
      break;
    case Cursor::Icon:
      widget_.setCursor(CursorFrom(IconCursorImage()));
      return;
    case Cursor::Custom:
      if (const CursorImage image = CursorImageOf(Props().mouseIcon)) {
        widget_.setCursor(CursorFrom(image));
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
// [SECTION] Host: ambient properties, reports, window system
// =============================================================================================
FontRef ButtonSite::AmbientFont() {
  if (form_) return form_->Font();
  static const FontRef font = MakeFont(u"MS Sans Serif", 8.25);
  return font;
}

Bool16 ButtonSite::AmbientDisplayAsDefault() {
  return ToBool16(form_ && form_->Default() == &widget_);
}

void ButtonSite::PropertyChanged(std::string_view key) {
  const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
  if (key == "Caption") ReportAccessibleName(widget_);
  emit widget_.PropertyReported(name);
}

POINT ButtonSite::GetCursorPos() {
  const QPoint p = QCursor::pos(widget_.screen());
  return {p.x(), p.y()};
}

// The top-most visible widget under the point; a disabled one gives way to its parent, as a
// disabled window is never the answer.
gdi::HWND ButtonSite::WindowFromPoint(POINT screenPoint) {
  QWidget* w = QApplication::widgetAt(QPoint(screenPoint.x, screenPoint.y));
  while (w && (!w->isEnabled() || !w->isVisible())) w = w->parentWidget();
  return HandleFor(w);
}

// The keystroke service: the focus moves once the notification that asked has returned.
void ButtonSite::SendKeys(StringView keys) {
  const bool forward = keys == u"{Tab}", backward = keys == u"+{Tab}";
  if (!forward && !backward) return;  // other sequences are not supported and ignored
  QPointer<ButtonWidget> guard(&widget_);
  QMetaObject::invokeMethod(
      &widget_, [guard, forward] { if (guard) guard->focusNextPrevChild(forward); },
      Qt::QueuedConnection);
}

}  // namespace larkspur::qt
