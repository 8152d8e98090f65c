// ButtonWidget: Qt's events for a Button, and its surface on screen.
//
// [SECTION] Construction and the program side
// [SECTION] Size hints
// [SECTION] Qt's events
// [SECTION] Mouse
// [SECTION] Keyboard and focus
// [SECTION] Painting
#include "larkspur/qt/button_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTimerEvent>
#include <QTransform>
#include <cmath>
#include <optional>

#include "hosts/qt/accessible.h"
#include "hosts/qt/button_site.h"
#include "hosts/qt/input.h"
#include "larkspur/qt/form_widget.h"

namespace larkspur::qt {

// Every handler that reaches the button may find, when a notification returns, that a slot
// deleted this widget (or its form) meanwhile. Each holds the site for its length and asks it,
// after every step that may have raised an event, whether the widget is still there; once it is
// not, the handler touches nothing of it again (the site, held, stays valid to the end).
namespace {

class Guard {
 public:
  explicit Guard(ButtonSite& site) : site_(site), hold_(site) {}
  ButtonSite* operator->() const { return &site_; }
  ButtonSite& site() const { return site_; }
  bool Gone() const { return site_.Detached(); }

 private:
  ButtonSite& site_;
  SiteBase::Hold hold_;
};

}  // namespace

// =============================================================================================
// [SECTION] Construction and the program side
// =============================================================================================
namespace {

// The first of Command1, Command2, ... that no ButtonWidget among `parent`'s children has.
std::string FreeName(const QWidget* parent) {
  QStringList taken;
  if (parent)
    for (const auto* b : parent->findChildren<ButtonWidget*>(Qt::FindDirectChildrenOnly))
      taken << b->objectName() << QString::fromStdString(b->name());
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("Command%1").arg(n);
    if (!taken.contains(name)) return name.toStdString();
  }
}

}  // namespace

ButtonWidget::ButtonWidget(QWidget* parent) : ButtonWidget(FreeName(parent), parent) {}

ButtonWidget::ButtonWidget(const QString& name, QWidget* parent, PropertyBag* store)
    : ButtonWidget(name.toStdString(), parent, store) {}

ButtonWidget::ButtonWidget(const char* name, QWidget* parent, PropertyBag* store)
    : ButtonWidget(std::string(name ? name : ""), parent, store) {}

ButtonWidget::ButtonWidget(const std::string& name, QWidget* parent, PropertyBag* store)
    : QWidget(parent), site_(std::make_unique<ButtonSite>(*this, name)) {
  InstallAccessibility();
  setObjectName(QString::fromStdString(name));
  // Focus by Tab; a click with the primary button focuses in mousePressEvent, as on the
  // platform the button was made for (Qt::StrongFocus would also focus on other buttons).
  setFocusPolicy(Qt::TabFocus);
  setMouseTracking(true);  // the button polls hover from its moves
  setAttribute(Qt::WA_OpaquePaintEvent);
  // As a QPushButton: as wide as its contents or wider, as high as they need.
  setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed, QSizePolicy::PushButton));
  resize(90, 30);
  site_->FollowWidget();
  // On a form, the button asks the form for its ambient properties from the start.
  if (auto* form = qobject_cast<FormWidget*>(parent)) {
    site_->SetForm(form);
    form->Adopt(*this);
  }
  site_->Start(store);
}

// A slot may delete this widget from inside one of its button's events: the site then outlives
// it, detached, until the notification under way has returned (SiteBase::Dispose).
ButtonWidget::~ButtonWidget() {
  if (FormWidget* form = site_->Form()) form->Forget(*this);
  site_->Finish();
  SiteBase::Dispose(std::move(site_));
}

Button& ButtonWidget::button() {
  return site_->button();
}
const std::string& ButtonWidget::name() const {
  return site_->Name();
}

HRESULT ButtonWidget::getProperty(std::string_view member, Variant* value,
                                  dispatch::ExcepInfo* excep) {
  return dispatch::GetProperty(button(), member, value, excep);
}
HRESULT ButtonWidget::putProperty(std::string_view member, const Variant& value,
                                  dispatch::ExcepInfo* excep) {
  const SiteBase::Hold hold(*site_);
  return dispatch::PutProperty(button(), member, value, excep);
}
HRESULT ButtonWidget::callMethod(std::string_view member, Variant* result,
                                 dispatch::ExcepInfo* excep) {
  const SiteBase::Hold hold(*site_);
  return dispatch::CallMethod(button(), member, result, excep);
}

void ButtonWidget::setEventSink(EventSink* sink) {
  site_->SetEventSink(sink);
}
void ButtonWidget::save(PropertyBag& store) {
  site_->Save(store);
}
void ButtonWidget::click() {
  if (isEnabled()) site_->AccessiblePress();
}
void ButtonWidget::animateClick() {
  if (!isEnabled() || site_->AnimatingClick()) return;
  const Guard site(*site_);
  site->PressForAnimatedClick();
  if (site.Gone()) return;
  QTimer::singleShot(100, this, [this] { site_->ReleaseForAnimatedClick(); });
}
void ButtonWidget::sendAmbientChanged(std::string_view name) {
  site_->AmbientChanged(name);
}

const HostProperties& ButtonWidget::hostProperties() const {
  return site_->Props();
}
SurfacePixels ButtonWidget::pixels() const {
  return site_->Pixels();
}
int ButtonWidget::surfaceWidth() const {
  return site_->SurfaceWidth();
}
int ButtonWidget::surfaceHeight() const {
  return site_->SurfaceHeight();
}
int ButtonWidget::surfaceDpi() const {
  return site_->SurfaceDpi();
}
Timer& ButtonWidget::timerFading() {
  return site_->timerFading();
}
Timer& ButtonWidget::timerOver() {
  return site_->timerOver();
}

void ButtonWidget::setTabStop(bool tabStop) {
  setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
}
bool ButtonWidget::tabStop() const {
  return focusPolicy() != Qt::NoFocus;
}
gdi::HWND ButtonWidget::handle() const {
  return site_->WindowHandle();
}

// =============================================================================================
// [SECTION] Size hints
// =============================================================================================
// As QPushButton computes its hint: the contents (the caption, measured in the button's own font
// at the surface's resolution by the platform that draws it, and the picture, placed as
// CaptionPosition places it), then the style's push-button frame round them; the button's own
// borders beyond one pixel and its drop depth on top.
namespace {

// The caption's extent in surface pixels, access-key marks left out; empty for no caption.
QSize CaptionExtent(Button& button, int dpi) {
  const String caption = button.get_Caption();
  if (caption.empty()) return {};
  const gdi::HDC dc = gdi::CreateCompatibleDCAt(dpi, dpi);
  if (!dc) return {};
  gdi::LOGFONTA logFont{};
  if (const FontRef font = button.get_Font()) {
    std::string face;
    for (char16_t c : font->Name.substr(0, gdi::LF_FACESIZE - 1)) face += c < 0x80 ? char(c) : '?';
    face.copy(logFont.lfFaceName, face.size());
    logFont.lfHeight = -gdi::MulDiv(int(std::nearbyint(font->Size)), dpi, 72);
    logFont.lfWeight = font->Bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    logFont.lfItalic = font->Italic ? 255 : 0;
  }
  const gdi::HFONT font = gdi::CreateFontIndirectA(&logFont);
  const gdi::HFONT old = gdi::SelectObject(dc, font);
  RECT r{0, 0, 0x4000, 0};
  gdi::DrawTextA(dc, caption, -1, &r, gdi::DT_CALCRECT);
  if (old) gdi::SelectObject(dc, old);
  if (font) gdi::DeleteObject(font);
  gdi::DeleteDC(dc);
  return {r.right - r.left, r.bottom - r.top};
}

// The contents' size in logical pixels: caption and picture, side by side, stacked or one over
// the other as CaptionPosition says.
QSize ContentsSize(const ButtonWidget& w, Button& button) {
  const qreal dpr = w.devicePixelRatioF() > 0 ? w.devicePixelRatioF() : 1;
  const int dpi = w.surfaceDpi();
  const QSize text = CaptionExtent(button, dpi) / dpr;
  QSize picture;
  if (const PictureRef p = button.get_Picture(); p && p->Type() != PICTYPE_NONE)
    picture = QSize(p->PixelWidth(), p->PixelHeight()) / dpr;
  if (picture.isEmpty()) return text;
  if (text.isEmpty()) return picture;
  constexpr int kSpacing = 4;  // as QPushButton leaves between its icon and its text
  switch (button.get_CaptionPosition()) {
    case ButtonWidget::LeftOfPicture:
    case ButtonWidget::RightOfPicture:
      return {text.width() + kSpacing + picture.width(), std::max(text.height(), picture.height())};
    case ButtonWidget::TopOfPicture:
    case ButtonWidget::BottomOfPicture:
      return {std::max(text.width(), picture.width()), text.height() + kSpacing + picture.height()};
    default:  // over the picture
      return picture.expandedTo(text);
  }
}

}  // namespace

QSize ButtonWidget::sizeHint() const {
  ensurePolished();
  Button& b = const_cast<ButtonWidget*>(this)->button();
  const QSize contents = ContentsSize(*this, b);
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = caption();
  option.rect.setSize(contents);
  const int extra = 2 * std::max(0, b.get_BorderWidth() - 1) + std::max<int>(0, b.get_DropDepth());
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this) +
         QSize(extra, extra);
}

QSize ButtonWidget::minimumSizeHint() const {
  ensurePolished();
  Button& b = const_cast<ButtonWidget*>(this)->button();
  const QSize contents = ContentsSize(*this, b);
  const int frame = 2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) +
                         std::max<int>(1, b.get_BorderWidth())) +
                    std::max<int>(0, b.get_DropDepth());
  return contents + QSize(frame, frame);
}

// =============================================================================================
// [SECTION] Qt's events
// =============================================================================================
bool ButtonWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Shortcut: {  // Alt + an access key, from anywhere in the window
      const auto* shortcut = static_cast<QShortcutEvent*>(event);
      const Guard site(*site_);
      site->ShortcutPressed(shortcut->shortcutId(), shortcut->isAmbiguous());
      return true;
    }
    case QEvent::CursorChange: {
      const bool handled = QWidget::event(event);
      site_->WidgetCursorChanged();
      return handled;
    }
    default:
      return QWidget::event(event);
  }
}

void ButtonWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // a window coming back from minimised is an expose only
  const Guard site(*site_);
  site->FollowWidget();
  if (site.Gone()) return;
  site->NotifyShow();
}

void ButtonWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  site_->NotifyHide();
}

void ButtonWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  site_->FollowWidget();
}

// QWidget would repaint and recompute the size hint here; the button repaints when its setter
// says so (a window disabled around it keeps its look until then, as on every host), and the
// hint follows the property reports.
void ButtonWidget::changeEvent(QEvent* event) {
  if (event->type() != QEvent::EnabledChange && event->type() != QEvent::FontChange) {
    QWidget::changeEvent(event);
    return;
  }
  const Guard site(*site_);
  switch (event->type()) {
    case QEvent::EnabledChange:
      // As the button's own Enabled: its setter repaints, the cursor and screen readers follow.
      site->WidgetEnabledChanged();
      if (site.Gone()) return;
      site->ApplyCursor();
      ReportAccessibleChanges(*this, site->AccessibleBits());
      break;
    case QEvent::FontChange:
      site->WidgetFontChanged();
      break;
    default:
      break;
  }
}

void ButtonWidget::timerEvent(QTimerEvent* event) {
  const Guard site(*site_);
  if (site->TimerFired(event->timerId()) || site.Gone()) return;
  QWidget::timerEvent(event);
}

// =============================================================================================
// [SECTION] Mouse
// =============================================================================================
// Qt reports a move only where the pointer moved within the window; an entry and a press after
// a jump come without one, and the site makes up the move the platform would send.
void ButtonWidget::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  site_->PointerEntered(event->position().toPoint());
}

void ButtonWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  site_->PointerLeft();
}

void ButtonWidget::mouseMoveEvent(QMouseEvent* event) {
  site_->MovedTo(event->position().toPoint(), HeldButtons(event->buttons()),
                 ShiftState(event->modifiers()));
}

void ButtonWidget::mousePressEvent(QMouseEvent* event) {
  const int16_t b = MouseButtonCode(event->button());
  if (b == 0) return;
  const int16_t s = ShiftState(event->modifiers());
  const Guard site(*site_);
  const QPointF at = site->ToSurface(event->position());
  const float x = float(at.x()), y = float(at.y());
  site->PointerBefore(event->position().toPoint(), HeldButtons(event->buttons() & ~event->button()),
                      s);
  if (site.Gone()) return;
  if (b == kLeftButton && !hasFocus() && isEnabled()) setFocus(Qt::MouseFocusReason);
  if (site.Gone()) return;
  site->MouseDown(b, s, x, y);
}

// Qt reports the second press of a double click as a double-click event: the button hears of
// it instead of a press, and the release that follows gives no click.
void ButtonWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  const int16_t b = MouseButtonCode(event->button());
  if (b == 0) return;
  const Guard site(*site_);
  if (b == kLeftButton && !hasFocus() && isEnabled()) setFocus(Qt::MouseFocusReason);
  if (site.Gone()) return;
  site->DoubleClick(b);
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  const int16_t b = MouseButtonCode(event->button());
  if (b == 0) return;
  // A click needs the release over this window (its shape, nothing on top of it). The site
  // asks only while the widget is there.
  const QPoint global = event->globalPosition().toPoint();
  const Guard site(*site_);
  ButtonSite& s = site.site();
  const QPointF at = s.ToSurface(event->position());
  s.MouseUp(b, ShiftState(event->modifiers()), float(at.x()), float(at.y()), [&s, global] {
    return s.WindowFromPoint(POINT{global.x(), global.y()}) == s.WindowHandle();
  });
}

// =============================================================================================
// [SECTION] Keyboard and focus
// =============================================================================================
// Enter, Escape and Tab go to the form's router; the rest is the button's. Alt + an access key
// never comes here: it is a shortcut of the window (event), so other widgets' mnemonics work
// while a button has the focus.
void ButtonWidget::keyPressEvent(QKeyEvent* event) {
  const int16_t code = KeyCodeOf(*event);
  const int16_t shift = ShiftState(event->modifiers());
  const QString text = event->text();
  const Guard site(*site_);
  FormWidget* form = site->Form();
  if (form && form->TakeKey(code, shift)) return;
  if (site.Gone()) return;
  if (code == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  site->KeyDown(code, shift);
  if (!text.isEmpty() && !site->Terminated() && !site.Gone())
    site->KeyPress(int16_t(text.at(0).unicode()));
}

void ButtonWidget::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;  // a held key repeats its down, never its up
  const int16_t code = KeyCodeOf(*event);
  if (code == 0) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  site_->KeyUp(code, ShiftState(event->modifiers()));
}

void ButtonWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (site_) site_->GotFocus();  // focus can reach a widget while it is destroyed
}

void ButtonWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (!site_ || site_->Terminated()) return;
  site_->LostFocus();
}

// =============================================================================================
// [SECTION] Painting
// =============================================================================================
// Most paints go to the raster engine over a 32-bit image (the window's backing store, or the
// image a program renders into) with one surface pixel on one device pixel. There the surface
// is copied straight into the image, red and blue swapped on the way, over exactly the pixels
// the engine's clip lets through (the exposed part, within the window mask): no image of our
// own to fill first, and no clipped span drawing, which a shaped button's mask would force on
// drawImage. Any other paint (another engine or format, a transform, opacity) takes the general
// path.
namespace {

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

// The scale a painter on a device of ratio `dpr` applies (PaintsUnscaled).
qreal PainterScale(qreal dpr) {
  return PaintsUnscaled(dpr) ? 1.0 : dpr;
}

// Where the surface's top-left pixel goes for a widget `offset` logical pixels into the device,
// or nothing when that falls between device pixels (the paint then takes a painter's general
// path). Below a ratio of 1 it is the device pixel Qt's clip starts the widget at.
std::optional<QPoint> DeviceOriginOf(QPointF offset, qreal dpr) {
  if (PaintsUnscaled(dpr)) return DeviceOrigin(offset.toPoint(), dpr);
  const qreal left = offset.x() * dpr, top = offset.y() * dpr;
  if (left != std::floor(left) || top != std::floor(top)) return std::nullopt;
  return QPoint(int(left), int(top));
}

// Without a painter of our own. During a paint the widget is redirected to the device it
// paints on, whose engine holds the paint's clip in device pixels; a painter opened now would
// place the widget at the redirection offset, scaled by the device's ratio. QWidget::render
// through a painter shares that painter, whose transform and opacity would apply too; the
// engine's clip is then in device pixels only while the painter adds nothing but the ratio and
// the widget is at its origin. Other shared paints take a painter of ours. `device` and
// `redirection` are the widget's redirection, `shared` its shared painter.
bool CopyToDevice(QPaintDevice* device, QPoint redirection, const QPainter* shared, qreal dpr,
                  const SurfacePixels& p) {
  QImage* image = DirectImage(device);
  if (!image) return false;
  QPaintEngine* engine = image->paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  if (image->devicePixelRatio() != dpr) return false;
  if (shared) {
    if (!shared->isActive() || shared->paintEngine() != engine || !DrawsUnchanged(*shared))
      return false;
    const qreal scale = PainterScale(dpr);
    if (!redirection.isNull() || shared->deviceTransform() != QTransform::fromScale(scale, scale))
      return false;
  } else if (engine->isActive()) {
    return false;  // another painter has the device: a painter of ours would get nowhere
  }
  const std::optional<QPoint> origin = DeviceOriginOf(-redirection, dpr);
  if (!origin) return false;
  CopyThroughClip(*image, engine->systemClip(), *origin, p);
  return true;
}

// Through a painter of ours, which has taken the paint's transform and clip.
bool CopyToRaster(QPainter& painter, qreal dpr, const SurfacePixels& p) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  QImage* image = DirectImage(engine->paintDevice());
  if (!image || !DrawsUnchanged(painter)) return false;
  const QTransform t = painter.deviceTransform();
  const qreal scale = PainterScale(dpr);
  if (t.type() > QTransform::TxScale || t.m11() != scale || t.m22() != scale) return false;
  const std::optional<QPoint> origin = DeviceOriginOf(QPointF(t.dx(), t.dy()) / scale, dpr);
  if (!origin) return false;
  CopyThroughClip(*image, engine->systemClip(), *origin, p);
  return true;
}

// The surface holds COLORREF pixels (0x00BBGGRR, the top byte undefined); backing stores and
// the images programs render into hold 0xAARRGGBB. Swapping red and blue here, over just the
// exposed part, makes the draw a plain copy instead of the paint engine's per-pixel conversion.
void ConvertForScreen(QImage& shown, qreal dpr, const SurfacePixels& p, const QRect& area) {
  if (shown.width() != p.width || shown.height() != p.height)
    shown = QImage(p.width, p.height, QImage::Format_RGB32);
  shown.setDevicePixelRatio(dpr);
  const QRect r = area.intersected(QRect(0, 0, p.width, p.height));
  if (r.isEmpty()) return;
  const qsizetype stride = shown.bytesPerLine();
  CopySwapped(p, r, shown.bits() + r.top() * stride + qsizetype(r.left()) * 4, stride);
}

}  // namespace

void ButtonWidget::paintEvent(QPaintEvent* event) {
  const Guard site(*site_);
  site->FollowWidget();  // a move to a screen of another ratio arrives as a paint
  if (site.Gone()) return;
  site->PaintForExpose();
  if (site.Gone()) return;
  const SurfacePixels p = pixels();
  if (!p) return;
  const qreal dpr = site_->SurfaceRatio();
  QPoint redirection;
  QPaintDevice* device = redirected(&redirection);
  if (CopyToDevice(device, redirection, sharedPainter(), dpr, p)) return;
  QPainter painter(this);
  if (CopyToRaster(painter, dpr, p)) return;
  const QRect exposed = event->rect();
  // The exposed rectangle in surface pixels, rounded outwards (and a pixel more at a fractional
  // ratio) so that every device pixel the clip lets through is converted.
  const int margin = dpr == std::floor(dpr) ? 0 : 1;
  const QRect area(QPoint(int(std::floor(exposed.left() * dpr)) - margin,
                          int(std::floor(exposed.top() * dpr)) - margin),
                   QPoint(int(std::ceil((exposed.right() + 1) * dpr)) + margin,
                          int(std::ceil((exposed.bottom() + 1) * dpr)) + margin));
  const QTransform t = painter.deviceTransform();
  if (PaintsUnscaled(dpr) && t.type() <= QTransform::TxTranslate) {
    // One surface pixel on one device pixel, at the device pixel the widget starts on.
    ConvertForScreen(site_->Shown(), 1, p, QRect(0, 0, p.width, p.height));
    const QPoint origin = DeviceOrigin(QPointF(t.dx(), t.dy()).toPoint(), dpr);
    painter.drawImage(QPointF(origin.x() - t.dx(), origin.y() - t.dy()), site_->Shown());
    return;
  }
  ConvertForScreen(site_->Shown(), dpr, p, area);
  painter.drawImage(QPointF(0, 0), site_->Shown());  // the paint's clip keeps it to the exposed part
}

}  // namespace larkspur::qt
