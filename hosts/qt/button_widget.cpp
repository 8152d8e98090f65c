// ButtonWidget: the Qt host of one Button.
//
// [SECTION] Window handles
// [SECTION] Timers
// [SECTION] Events raised by the button
// [SECTION] Construction
// [SECTION] Notifications
// [SECTION] Painting and the surface
// [SECTION] Mouse
// [SECTION] Keyboard and focus
// [SECTION] Host-held properties: mask, cursor, enabled state
// [SECTION] Host: ambient properties, reports, window system
#include "larkspur/qt/button_widget.h"

#include <larkspur/resolution.h>

#include <QAccessible>
#include <QApplication>
#include <QBasicTimer>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QTimerEvent>
#include <QTransform>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>

#include "accessible.h"
#include "keys.h"
#include "larkspur/qt/form_widget.h"

namespace larkspur::qt {

// =============================================================================================
// [SECTION] Window handles
// =============================================================================================
// The button compares the window under the pointer with its own, so every widget a
// WindowFromPoint answer names needs a handle of its own; handles are made on first use and
// forgotten with their widget.
namespace {

struct HandleTable {
  std::unordered_map<const QWidget*, uint32_t> byWidget;
  std::unordered_map<uint32_t, QPointer<QWidget>> byHandle;
  uint32_t next = 0x20010;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

gdi::HWND HandleFor(QWidget* widget) {
  if (!widget) return {};
  HandleTable& t = Handles();
  if (auto it = t.byWidget.find(widget); it != t.byWidget.end()) return gdi::HWND{it->second};
  const uint32_t h = t.next++;
  t.byWidget.emplace(widget, h);
  t.byHandle.emplace(h, widget);
  QObject::connect(widget, &QObject::destroyed, [widget, h] {
    Handles().byWidget.erase(widget);
    Handles().byHandle.erase(h);
  });
  return gdi::HWND{h};
}

int16_t MouseButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

int16_t HeldButtons(Qt::MouseButtons buttons) {
  return int16_t(((buttons & Qt::LeftButton) ? 1 : 0) | ((buttons & Qt::RightButton) ? 2 : 0) |
                 ((buttons & Qt::MiddleButton) ? 4 : 0));
}

// The surface's pixels of `area` (in surface pixels, inside it), red and blue swapped, to `to`:
// where the area's top-left pixel goes, in an image of `stride` bytes per row.
void CopySwapped(const SurfacePixels& p, const QRect& area, uchar* to, qsizetype stride) {
  const uint32_t* from = p.data + size_t(area.top()) * size_t(p.width) + size_t(area.left());
  if (area.width() == p.width && stride == qsizetype(p.width) * 4) {  // whole rows: one run
    CopySwappingRedBlue(from, reinterpret_cast<uint32_t*>(to),
                        size_t(p.width) * size_t(area.height()));
    return;
  }
  for (int y = 0; y < area.height(); ++y, from += p.width, to += stride)
    CopySwappingRedBlue(from, reinterpret_cast<uint32_t*>(to), size_t(area.width()));
}

constexpr OLE_COLOR kButtonFace = 0x8000000F;

COLORREF ButtonFace() {
  COLORREF rgb = 0xC0C0C0;
  if (OleTranslateColor(kButtonFace, gdi::HPALETTE{}, &rgb) != S_OK) return 0xC0C0C0;
  return rgb;
}

}  // namespace

QWidget* ButtonWidget::WidgetOf(gdi::HWND window) {
  auto& t = Handles().byHandle;
  auto it = t.find(window.value);
  return it == t.end() ? nullptr : it->second.data();
}

// =============================================================================================
// [SECTION] Timers
// =============================================================================================
// A real timer delivering OnTimer on the GUI thread. Enabling an enabled timer changes nothing,
// so a stream of mouse moves does not postpone hover polling; a new interval restarts a running
// timer; an interval of 0 or less never ticks.
class ButtonWidget::QtTimer final : public Timer {
 public:
  QtTimer(ButtonWidget& owner, TimerId id, int32_t interval)
      : owner_(owner), id_(id), interval_(interval) {}
  bool Enabled() override { return enabled_; }
  void SetEnabled(bool enabled) override {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Arm();
  }
  int32_t Interval() override { return interval_; }
  void SetInterval(int32_t milliseconds) override {
    interval_ = milliseconds;
    Arm();
  }
  // The widget's timerEvent hands each tick to the timer it belongs to.
  bool Tick(int timerId) {
    if (timerId != timer_.timerId()) return false;
    if (!owner_.terminated_) owner_.Run("Timer", [&] { owner_.button_->OnTimer(id_); });
    return true;
  }

 private:
  void Arm() {
    if (enabled_ && interval_ > 0) {
      timer_.start(interval_, Qt::PreciseTimer, &owner_);
    } else {
      timer_.stop();
    }
  }
  ButtonWidget& owner_;
  TimerId id_;
  QBasicTimer timer_;  // a timer event straight to the widget, without a signal in between
  int32_t interval_;
  bool enabled_ = false;
};

void ButtonWidget::timerEvent(QTimerEvent* event) {
  if (fading_->Tick(event->timerId()) || over_->Tick(event->timerId())) return;
  QWidget::timerEvent(event);
}

Timer& ButtonWidget::timerFading() {
  return *fading_;
}
Timer& ButtonWidget::timerOver() {
  return *over_;
}

// =============================================================================================
// [SECTION] Events raised by the button
// =============================================================================================
// The program's sink first (it may change the by-reference arguments), then the signal with the
// values as they stand.
class ButtonWidget::Dispatcher final : public EventSink {
 public:
  explicit Dispatcher(ButtonWidget& w) : w_(w) {}
  void Click() override {
    if (auto* s = w_.sink_) s->Click();
    emit w_.Click();
  }
  void DblClick() override {
    if (auto* s = w_.sink_) s->DblClick();
    emit w_.DblClick();
  }
  void FadeCycleEnd() override {
    if (auto* s = w_.sink_) s->FadeCycleEnd();
    emit w_.FadeCycleEnd();
  }
  void MouseOver() override {
    if (auto* s = w_.sink_) s->MouseOver();
    emit w_.MouseOver();
  }
  void MouseOut() override {
    if (auto* s = w_.sink_) s->MouseOut();
    emit w_.MouseOut();
  }
  void KeyDown(int16_t& keyCode, int16_t& shift) override {
    if (auto* s = w_.sink_) s->KeyDown(keyCode, shift);
    emit w_.KeyDown(keyCode, shift);
  }
  void KeyPress(int16_t& keyAscii) override {
    if (auto* s = w_.sink_) s->KeyPress(keyAscii);
    emit w_.KeyPress(keyAscii);
  }
  void KeyUp(int16_t& keyCode, int16_t& shift) override {
    if (auto* s = w_.sink_) s->KeyUp(keyCode, shift);
    emit w_.KeyUp(keyCode, shift);
  }
  void MouseDown(int16_t& button, int16_t& shift, float& x, float& y) override {
    if (auto* s = w_.sink_) s->MouseDown(button, shift, x, y);
    emit w_.MouseDown(button, shift, x, y);
  }
  void MouseMove(int16_t& button, int16_t& shift, float& x, float& y) override {
    if (auto* s = w_.sink_) s->MouseMove(button, shift, x, y);
    emit w_.MouseMove(button, shift, x, y);
  }
  void MouseUp(int16_t& button, int16_t& shift, float& x, float& y) override {
    if (auto* s = w_.sink_) s->MouseUp(button, shift, x, y);
    emit w_.MouseUp(button, shift, x, y);
  }

 private:
  ButtonWidget& w_;
};

EventSink& ButtonWidget::Events() {
  return *dispatcher_;
}

// =============================================================================================
// [SECTION] Construction
// =============================================================================================
ButtonWidget::ButtonWidget(const std::string& name, QWidget* parent, PropertyBag* store)
    : QWidget(parent),
      HostBase(0, 0, ButtonFace()),
      name_(name),
      dispatcher_(std::make_unique<Dispatcher>(*this)) {
  InstallAccessibility();
  hwnd_ = HandleFor(this);
  fading_ = std::make_unique<QtTimer>(*this, TimerId::Fading, 50);
  over_ = std::make_unique<QtTimer>(*this, TimerId::Over, 10);
  setObjectName(QString::fromStdString(name));
  // Focus by Tab; a click with the primary button focuses in mousePressEvent, as on the
  // platform the button was made for (Qt::StrongFocus would also focus on other buttons).
  setFocusPolicy(Qt::TabFocus);
  setMouseTracking(true);  // the button polls hover from its moves
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(90, 30);
  MatchSurfaceToWidget();
  // On a form, the button asks the form for its ambient properties from the start.
  if (auto* form = qobject_cast<FormWidget*>(parent)) {
    form_ = form;
    form->Adopt(*this);
  }
  button_ = std::make_unique<Button>(*this);
  Run(store ? "ReadProperties" : "InitProperties", [&] {
    started_ = true;
    if (store) {
      button_->ReadProperties(*store);
    } else {
      button_->InitProperties();
    }
  });
}

ButtonWidget::~ButtonWidget() {
  if (form_) form_->Forget(*this);
  terminated_ = true;
  try {
    button_->OnTerminate();
  } catch (...) {  // NOLINT(bugprone-empty-catch): nothing is left to tell of a going button
  }
  button_.reset();  // the button may still reach its host while it goes
}

QSize ButtonWidget::sizeHint() const {
  return {90, 30};
}

HRESULT ButtonWidget::GetProperty(std::string_view member, Variant* value,
                                  dispatch::ExcepInfo* excep) {
  return dispatch::GetProperty(*button_, member, value, excep);
}
HRESULT ButtonWidget::PutProperty(std::string_view member, const Variant& value,
                                  dispatch::ExcepInfo* excep) {
  return dispatch::PutProperty(*button_, member, value, excep);
}
HRESULT ButtonWidget::CallMethod(std::string_view member, Variant* result,
                                 dispatch::ExcepInfo* excep) {
  return dispatch::CallMethod(*button_, member, result, excep);
}

void ButtonWidget::Save(PropertyBag& store) {
  Run("WriteProperties", [&] { button_->WriteProperties(store); });
}

void ButtonWidget::SetTabStop(bool tabStop) {
  tabStop_ = tabStop;
  setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
}

// =============================================================================================
// [SECTION] Notifications
// =============================================================================================
template <typename Action>
void ButtonWidget::Run(const char* notification, Action&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    emit HostFailure(QString::fromLatin1(notification), QString::fromUtf8(e.what()));
  } catch (...) {
    emit HostFailure(QString::fromLatin1(notification), QStringLiteral("unknown failure"));
  }
}

// As the platform's own click emulation: a press and release of the primary button at the
// centre, then the click.
void ButtonWidget::AccessiblePress() {
  int16_t b = 1, s = 0;
  float x = float(SurfaceWidth() / 2), y = float(SurfaceHeight() / 2);
  Run("MouseDown", [&] { button_->OnMouseDown(b, s, x, y); });
  b = 1, s = 0, x = float(SurfaceWidth() / 2), y = float(SurfaceHeight() / 2);
  Run("MouseUp", [&] { button_->OnMouseUp(b, s, x, y); });
  if (!terminated_) Run("Click", [&] { button_->OnClick(); });
}

void ButtonWidget::AmbientChanged(std::string_view name) {
  Run("AmbientChanged", [&] { button_->OnAmbientChanged(name); });
}

bool ButtonWidget::event(QEvent* event) {
  // Alt+character and Enter/Escape must be seen before Qt's shortcut handling takes them.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::AltModifier) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void ButtonWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // a window coming back from minimised is an expose only
  MatchSurfaceToWidget();
  Run("Show", [&] { button_->OnShow(); });
}

void ButtonWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  Run("Hide", [&] { button_->OnHide(); });
}

void ButtonWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  MatchSurfaceToWidget();
}

void ButtonWidget::changeEvent(QEvent* event) {
  if (event->type() != QEvent::EnabledChange) {
    QWidget::changeEvent(event);
    return;
  }
  // Qt would repaint here; the button keeps its look until something repaints it, as it does on
  // every host. Screen readers still hear of the change at once.
  ApplyCursor();
  ReportAccessibleChanges(*this, accessibleBits_);
}

// =============================================================================================
// [SECTION] Painting and the surface
// =============================================================================================
float ButtonWidget::ToSurface(qreal logical) const {
  return float(std::floor(logical * devicePixelRatioF()));
}

// The surface is the widget's size in device pixels, so at a ratio above 1 one-pixel lines
// stay one device pixel.
void ButtonWidget::MatchSurfaceToWidget() {
  const qreal dpr = devicePixelRatioF();
  // Fonts and scale units follow the screen the widget is on, at device pixels.
  const qreal logical = logicalDpiY() > 0 ? logicalDpiY() : gdi::kDefaultDpi;
  const int dpi = std::clamp(int(std::lround(logical * dpr)), gdi::kMinDpi, gdi::kMaxDpi);
  const bool newResolution = dpi != SurfaceDpi();
  SetSurfaceResolution(dpi);
  const int w = int(std::lround(width() * dpr)), h = int(std::lround(height() * dpr));
  const bool newSize = w != SurfaceWidth() || h != SurfaceHeight();
  const bool newRatio = dpr != surfaceRatio_;
  surfaceRatio_ = dpr;
  if (newSize) ResizeSurface(w, h);
  if (newSize || newRatio) ApplyMask();  // the region is in logical pixels
  if (!started_ || terminated_) return;
  if (newSize) {
    Run("Resize", [&] { button_->OnResize(); });
  } else if (newResolution) {
    Run("Paint", [&] { button_->OnPaint(); });  // the same size, drawn for another screen
  }
}

void ButtonWidget::SurfaceChanged(const RECT& area) {
  if (!button_) return;
  // Every visible change ends in a repaint, so this is where screen readers hear of it.
  ReportAccessibleChanges(*this, accessibleBits_);
  if (painting_) return;  // the paint under way shows these pixels
  surfaceFresh_ = true;
  const qreal dpr = surfaceRatio_;
  update(QRect(QPoint(int(std::floor(area.left / dpr)), int(std::floor(area.top / dpr))),
               QPoint(int(std::ceil(area.right / dpr)), int(std::ceil(area.bottom / dpr))))
             .adjusted(0, 0, -1, -1));
}

void ButtonWidget::paintEvent(QPaintEvent* event) {
  MatchSurfaceToWidget();  // a move to a screen of another ratio arrives as a paint
  // A paint the button caused has its pixels already; any other is an expose it repaints for.
  if (!surfaceFresh_ && started_ && !terminated_) {
    painting_ = true;
    Run("Paint", [&] { button_->OnPaint(); });
    painting_ = false;
  }
  surfaceFresh_ = false;
  const SurfacePixels p = Pixels();
  if (!p) return;
  if (CopyToDevice(p)) return;
  QPainter painter(this);
  if (CopyToRaster(painter, p)) return;
  const qreal dpr = surfaceRatio_;
  const QRect exposed = event->rect();
  // The exposed rectangle in surface pixels, rounded outwards (and a pixel more at a fractional
  // ratio) so that every device pixel the clip lets through is converted.
  const int margin = dpr == std::floor(dpr) ? 0 : 1;
  ConvertForScreen(QRect(QPoint(int(std::floor(exposed.left() * dpr)) - margin,
                                int(std::floor(exposed.top() * dpr)) - margin),
                         QPoint(int(std::ceil((exposed.right() + 1) * dpr)) + margin,
                                int(std::ceil((exposed.bottom() + 1) * dpr)) + margin)));
  painter.drawImage(QPointF(0, 0), shown_);  // the paint's clip keeps it to the exposed part
}

// Most paints go to the raster engine over a 32-bit image (the window's backing store, or the
// image a program renders into) with one surface pixel on one device pixel. There the surface
// is copied straight into the image, red and blue swapped on the way, over exactly the pixels
// the engine's clip lets through (the exposed part, within the window mask): no image of our
// own to fill first, and no clipped span drawing, which a shaped button's mask would force on
// drawImage. Any other paint (another engine or format, a transform, opacity) takes the general
// path.
namespace {

// The image behind `device` when the surface's pixels can be written into it as they are.
QImage* DirectImage(QPaintDevice* device) {
  if (!device || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  // Opaque 0xFFRRGGBB is the same pixel in all three.
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  // The engine writes into this image's own pixels; a shared one would be copied by bits().
  return image->isDetached() ? image : nullptr;
}

// Whether a painter in this state would put the opaque surface down unchanged. A clip of the
// program's painter is no obstacle: QWidget::render makes it part of the engine's clip.
bool DrawsUnchanged(const QPainter& painter) {
  const QPainter::CompositionMode mode = painter.compositionMode();
  return painter.opacity() == 1.0 &&
         (mode == QPainter::CompositionMode_SourceOver || mode == QPainter::CompositionMode_Source);
}

// The surface with its top-left pixel at `origin` (device pixels) in `image`, over `clip`.
void CopyThroughClip(QImage& image, const QRegion& clip, QPoint origin, const SurfacePixels& p) {
  const QRect surface(origin, QSize(p.width, p.height));
  const QRect bounds = surface.intersected(image.rect());
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  auto copy = [&](const QRect& area) {
    const QRect r = area.intersected(bounds);
    if (r.isEmpty()) return;
    uchar* to = bits + r.top() * stride + qsizetype(r.left()) * 4;
    CopySwapped(p, r.translated(-surface.topLeft()), to, stride);
  };
  if (clip.isEmpty()) {
    copy(bounds);  // no system clip: the whole device
  } else {
    for (const QRect& r : clip) copy(r);
  }
}

}  // namespace

// Without a painter of our own. During a paint the widget is redirected to the device it
// paints on, whose engine holds the paint's clip in device pixels; a painter opened now would
// place the widget at the redirection offset, scaled by the device's ratio. QWidget::render
// through a painter shares that painter, whose transform and opacity would apply too; the
// engine's clip is then in device pixels only while the painter adds nothing but the ratio and
// the widget is at its origin. Other shared paints take a painter of ours.
bool ButtonWidget::CopyToDevice(const SurfacePixels& p) {
  QPoint redirection;
  QImage* image = DirectImage(redirected(&redirection));
  if (!image) return false;
  QPaintEngine* engine = image->paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  const qreal dpr = surfaceRatio_;
  if (image->devicePixelRatio() != dpr) return false;
  if (const QPainter* shared = sharedPainter()) {
    if (!shared->isActive() || shared->paintEngine() != engine || !DrawsUnchanged(*shared))
      return false;
    if (!redirection.isNull() || shared->deviceTransform() != QTransform::fromScale(dpr, dpr))
      return false;
  } else if (engine->isActive()) {
    return false;  // another painter has the device: a painter of ours would get nowhere
  }
  const qreal left = -redirection.x() * dpr, top = -redirection.y() * dpr;
  if (left != std::floor(left) || top != std::floor(top)) return false;
  CopyThroughClip(*image, engine->systemClip(), QPoint(int(left), int(top)), p);
  return true;
}

// Through a painter of ours, which has taken the paint's transform and clip.
bool ButtonWidget::CopyToRaster(QPainter& painter, const SurfacePixels& p) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  QImage* image = DirectImage(engine->paintDevice());
  if (!image || !DrawsUnchanged(painter)) return false;
  const QTransform t = painter.deviceTransform();
  const qreal dpr = surfaceRatio_;
  if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr ||
      t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return false;
  CopyThroughClip(*image, engine->systemClip(), QPoint(int(t.dx()), int(t.dy())), p);
  return true;
}

// The surface holds COLORREF pixels (0x00BBGGRR, the top byte undefined); backing stores and the
// images programs render into hold 0xAARRGGBB. Swapping red and blue here, over just the
// exposed part, makes the draw a plain copy instead of the paint engine's per-pixel conversion.
void ButtonWidget::ConvertForScreen(const QRect& area) {
  const SurfacePixels p = Pixels();
  if (shown_.width() != p.width || shown_.height() != p.height)
    shown_ = QImage(p.width, p.height, QImage::Format_RGB32);
  shown_.setDevicePixelRatio(surfaceRatio_);
  const QRect r = area.intersected(QRect(0, 0, p.width, p.height));
  if (r.isEmpty()) return;
  const qsizetype stride = shown_.bytesPerLine();
  CopySwapped(p, r, shown_.bits() + r.top() * stride + qsizetype(r.left()) * 4, stride);
}

// =============================================================================================
// [SECTION] Mouse
// =============================================================================================
void ButtonWidget::mousePressEvent(QMouseEvent* event) {
  int16_t b = MouseButtonCode(event->button());
  if (b == 0) return;
  if (b == 1 && !hasFocus() && isEnabled()) setFocus(Qt::MouseFocusReason);
  int16_t s = ShiftState(event->modifiers());
  float x = ToSurface(event->position().x()), y = ToSurface(event->position().y());
  swallowRelease_ = false;
  Run("MouseDown", [&] { button_->OnMouseDown(b, s, x, y); });
}

// Qt reports the second press of a double click as a double-click event: the button hears of
// it instead of a press, and the release that follows gives no click.
void ButtonWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (MouseButtonCode(event->button()) == 0) return;
  if (event->button() == Qt::LeftButton && !hasFocus() && isEnabled())
    setFocus(Qt::MouseFocusReason);
  swallowRelease_ = true;
  Run("DblClick", [&] { button_->OnDblClick(); });
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  int16_t b = MouseButtonCode(event->button());
  if (b == 0) return;
  int16_t s = ShiftState(event->modifiers());
  float x = ToSurface(event->position().x()), y = ToSurface(event->position().y());
  const bool wasDouble = swallowRelease_;
  swallowRelease_ = false;
  Run("MouseUp", [&] { button_->OnMouseUp(b, s, x, y); });
  // A click needs the release over this window (its shape, nothing on top of it).
  const QPoint global = event->globalPosition().toPoint();
  if (!wasDouble && !terminated_ && WindowFromPoint(POINT{global.x(), global.y()}) == hwnd_)
    Run("Click", [&] { button_->OnClick(); });
}

void ButtonWidget::mouseMoveEvent(QMouseEvent* event) {
  int16_t b = HeldButtons(event->buttons()), s = ShiftState(event->modifiers());
  float x = ToSurface(event->position().x()), y = ToSurface(event->position().y());
  Run("MouseMove", [&] { button_->OnMouseMove(b, s, x, y); });
}

// =============================================================================================
// [SECTION] Keyboard and focus
// =============================================================================================
void ButtonWidget::SendAccessKey(int16_t code) {
  Run("AccessKeyPress", [&] { button_->OnAccessKeyPress(code); });
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
  const int16_t code = KeyCodeOf(*event);
  const int16_t shift = ShiftState(event->modifiers());
  const QString text = event->text();
  const char16_t typed = text.isEmpty() ? CharOfKey(code) : char16_t(text.at(0).unicode());
  if ((shift & 4) && typed != 0 && !event->isAutoRepeat()) {
    const bool taken = form_ ? form_->AltKey(typed) : [&] {
      for (char16_t c : Props().accessKeys)
        if (QChar(c).toLower() == QChar(typed).toLower()) return true;
      return false;
    }();
    if (taken) {
      if (!form_) SendAccessKey(int16_t(typed));
      return;
    }
  }
  if (form_ && form_->TakeKey(*this, code)) return;
  if (code == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  int16_t k = code, s = shift;
  Run("KeyDown", [&] { button_->OnKeyDown(k, s); });
  if (!text.isEmpty() && !terminated_) {
    int16_t c = int16_t(text.at(0).unicode());
    Run("KeyPress", [&] { button_->OnKeyPress(c); });
  }
}

void ButtonWidget::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;  // a held key repeats its down, never its up
  int16_t k = KeyCodeOf(*event), s = ShiftState(event->modifiers());
  if (k == 0) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  Run("KeyUp", [&] { button_->OnKeyUp(k, s); });
}

void ButtonWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  Run("GotFocus", [&] { button_->OnGotFocus(); });
}

void ButtonWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (terminated_) return;
  Run("LostFocus", [&] { button_->OnLostFocus(); });
}

// The keystroke service: the focus moves once the notification that asked has returned.
void ButtonWidget::SendKeys(StringView keys) {
  const bool forward = keys == u"{Tab}", backward = keys == u"+{Tab}";
  if (!forward && !backward) return;  // other sequences are not supported and ignored
  QMetaObject::invokeMethod(
      this,
      [this, forward] {
        if (QWidget* focused = QApplication::focusWidget()) {
          if (focused->window() == window()) {
            focusNextPrevChild(forward);
            return;
          }
        }
        focusNextPrevChild(forward);
      },
      Qt::QueuedConnection);
}

// =============================================================================================
// [SECTION] Host-held properties: mask, cursor, enabled state
// =============================================================================================
void ButtonWidget::HostPropertyChanged(HostProperty which, const HostProperties& before) {
  switch (which) {
    case HostProperty::Enabled:
      if ((before.enabled != kFalse) == IsEnabled()) break;
      // Qt would hand the focus on to the next widget; a disabled button leaves its form
      // with no button focused.
      if (!IsEnabled() && window()->focusWidget() == this) clearFocus();
      setEnabled(IsEnabled());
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
      ReportAccessibleShortcut(*this);
      break;
    default:
      break;
  }
}

// While BackStyle is 0 the window is the button's shape: drawing, clicks and WindowFromPoint
// follow it, and the see-through pixels belong to the window behind.
void ButtonWidget::ApplyMask() {
  if (Props().backStyle != 0 || SurfaceWidth() <= 0 || SurfaceHeight() <= 0) {
    appliedShapeVersion_ = 0;
    if (!mask().isEmpty()) clearMask();
    return;
  }
  Shape();  // brings ShapeVersion up to date
  const qreal dpr = surfaceRatio_;
  // A transparent button hands over a new mask picture with every repaint, and its shape
  // rarely changes: rebuilding the region (and Qt's clipping of every sibling) only when it did
  // keeps a fading form cheap.
  if (ShapeVersion() == appliedShapeVersion_ && dpr == appliedShapeRatio_ && !mask().isEmpty())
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
  if (region != mask()) setMask(region);
}

void ButtonWidget::ApplyCursor() {
  switch (Props().mousePointer) {
    case 1: setCursor(Qt::ArrowCursor); return;
    case 2: setCursor(Qt::CrossCursor); return;
    case 3: setCursor(Qt::IBeamCursor); return;
    case 4: setCursor(IconCursor()); return;
    case 5: setCursor(Qt::SizeAllCursor); return;
    case 6: setCursor(Qt::SizeBDiagCursor); return;
    case 7: setCursor(Qt::SizeVerCursor); return;
    case 8: setCursor(Qt::SizeFDiagCursor); return;
    case 9: setCursor(Qt::SizeHorCursor); return;
    case 10: setCursor(Qt::UpArrowCursor); return;
    case 11: setCursor(Qt::WaitCursor); return;
    case 12: setCursor(Qt::ForbiddenCursor); return;
    case 13: setCursor(Qt::BusyCursor); return;
    case 14: setCursor(Qt::WhatsThisCursor); return;
    case 15: setCursor(Qt::SizeAllCursor); return;
    case 99:
      if (auto c = PictureCursor(Props().mouseIcon)) {
        setCursor(*c);
        return;
      }
      break;
    default:
      break;
  }
  unsetCursor();
}

// =============================================================================================
// [SECTION] Host: ambient properties, reports, window system
// =============================================================================================
String ButtonWidget::AmbientDisplayName() {
  return FromUtf8(name_);
}

FontRef ButtonWidget::AmbientFont() {
  if (form_) return form_->Font();
  static const FontRef font = MakeFont(u"MS Sans Serif", 8.25);
  return font;
}

Bool16 ButtonWidget::AmbientDisplayAsDefault() {
  return ToBool16(form_ && form_->Default() == this);
}

void ButtonWidget::PropertyChanged(std::string_view key) {
  const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
  if (key == "Caption") ReportAccessibleName(*this);
  emit PropertyReported(name);
}

POINT ButtonWidget::GetCursorPos() {
  const QPoint p = QCursor::pos(screen());
  return {p.x(), p.y()};
}

// The top-most visible widget under the point; a disabled one gives way to its parent, as a
// disabled window is never the answer.
gdi::HWND ButtonWidget::WindowFromPoint(POINT screenPoint) {
  QWidget* w = QApplication::widgetAt(QPoint(screenPoint.x, screenPoint.y));
  while (w && (!w->isEnabled() || !w->isVisible())) w = w->parentWidget();
  return HandleFor(w);
}

}  // namespace larkspur::qt
