#include "tools/designer/canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace larkspur::designer {
namespace {

constexpr int kHandle = 5;             // side of a sizing handle
constexpr int kMargin = 10;            // room right of and below the form for its own handle
constexpr int kDefaultWidth = 75;      // a button placed without dragging a rectangle
constexpr int kDefaultHeight = 23;
constexpr int kMinimumDrag = 4;        // a smaller rectangle is a click, not a drag

QRect ToQRect(const Rect& r) {
  return {r.left, r.top, r.width, r.height};
}

}  // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setObjectName("canvas");
}

void Canvas::SetDocument(Document* document, Editor* editor) {
  document_ = document;
  editor_ = editor;
  selection_.clear();
  Refresh();
  emit selectionChanged();
}

QSize Canvas::sizeHint() const {
  if (!document_) return {320, 240};
  return {document_->form().Width() + kMargin, document_->form().Height() + kMargin};
}

void Canvas::Refresh() {
  if (!document_) return;
  // Names that no longer exist (undo, delete) leave the selection.
  const size_t before = selection_.size();
  std::erase_if(selection_, [&](const std::string& name) { return !document_->Find(name); });
  RebuildImage();
  setFixedSize(sizeHint());
  update();
  if (selection_.size() != before) emit selectionChanged();
}

void Canvas::RebuildImage() {
  headless::Form& form = document_->form();
  pixels_ = form.Compose();
  // Our surfaces hold COLORREF values, red in the low byte: in memory R, G, B, unused, which is
  // Qt's RGBX8888, so the pixels are shown as they are.
  image_ = QImage(reinterpret_cast<const uchar*>(pixels_.data()), form.Width(), form.Height(),
                  form.Width() * 4, QImage::Format_RGBX8888);
}

void Canvas::Select(std::vector<std::string> names) {
  update();
  if (names == selection_) return;
  selection_ = std::move(names);
  emit selectionChanged();
}

void Canvas::SelectAll() {
  std::vector<std::string> names;
  for (headless::Site* site : document_->Buttons()) names.push_back(site->Name());
  Select(std::move(names));
}

std::vector<headless::Site*> Canvas::SelectedSites() const {
  std::vector<headless::Site*> sites;
  if (!document_) return sites;
  for (const std::string& name : selection_)
    if (headless::Site* site = document_->Find(name)) sites.push_back(site);
  return sites;
}

void Canvas::SetGrid(int pixels, bool snap, bool visible) {
  grid_ = std::clamp(pixels, 2, 64);
  snap_ = snap;
  gridVisible_ = visible;
  update();
}

void Canvas::SetTabOrderMode(bool on) {
  tabOrderMode_ = on;
  nextTabIndex_ = 0;
  update();
}

int Canvas::SnapValue(int value) const {
  if (!snap_) return value;
  const int down = value >= 0 ? value / grid_ * grid_ : -((-value + grid_ - 1) / grid_ * grid_);
  return value - down < grid_ - (value - down) ? down : down + grid_;
}

QPoint Canvas::SnapPoint(QPoint point) const {
  return {SnapValue(point.x()), SnapValue(point.y())};
}

QRect Canvas::HandleRect(const QRect& b, int handle) {
  const int l = b.left() - kHandle / 2 - 1, t = b.top() - kHandle / 2 - 1;
  const int r = b.left() + b.width() - kHandle / 2, bo = b.top() + b.height() - kHandle / 2;
  const int cx = b.left() + b.width() / 2 - kHandle / 2, cy = b.top() + b.height() / 2 - kHandle / 2;
  const QPoint at[8] = {{l, t}, {cx, t}, {r, t}, {r, cy}, {r, bo}, {cx, bo}, {l, bo}, {l, cy}};
  return {at[handle], QSize(kHandle, kHandle)};
}

int Canvas::HandleAt(QPoint point) const {
  if (selection_.size() != 1) return -1;
  headless::Site* site = document_->Find(selection_.front());
  if (!site) return -1;
  const QRect bounds = ToQRect(Document::Bounds(*site));
  for (int h = 0; h < 8; ++h)
    if (HandleRect(bounds, h).adjusted(-1, -1, 1, 1).contains(point)) return h;
  return -1;
}

headless::Site* Canvas::SiteAt(QPoint point) const {
  const auto sites = document_->Buttons();
  for (auto it = sites.rbegin(); it != sites.rend(); ++it)  // top of the z-order first
    if (ToQRect(Document::Bounds(**it)).contains(point)) return *it;
  return nullptr;
}

QRect Canvas::FormResizeHandle() const {
  const headless::Form& form = document_->form();
  return {form.Width(), form.Height(), kHandle + 1, kHandle + 1};
}

void Canvas::PlaceDefaultButton() {
  // The first grid position, walking down and to the right, where no button starts.
  int left = grid_, top = grid_;
  for (bool taken = true; taken;) {
    taken = false;
    for (headless::Site* site : document_->Buttons())
      if (site->Left() == left && site->Top() == top) taken = true;
    if (taken) left += grid_, top += grid_;
  }
  std::string name;
  editor_->Change(tr("Place button"), [&] {
    name = document_->AddButton({left, top, kDefaultWidth, kDefaultHeight}).Name();
  });
  Refresh();
  Select({name});
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------
void Canvas::paintEvent(QPaintEvent*) {
  if (!document_) return;
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Dark));
  const headless::Form& form = document_->form();
  const QRect formRect(0, 0, form.Width(), form.Height());
  p.drawImage(0, 0, image_);

  const auto sites = document_->Buttons();
  if (gridVisible_) {
    // Dots on the form only: the buttons lie above the grid.
    QRegion open(formRect);
    for (headless::Site* site : sites)
      if (site->Visible()) open -= ToQRect(Document::Bounds(*site));
    p.setClipRegion(open);
    QPolygon dots;
    dots.reserve((form.Width() / grid_ + 1) * (form.Height() / grid_ + 1));
    for (int y = 0; y < form.Height(); y += grid_)
      for (int x = 0; x < form.Width(); x += grid_) dots << QPoint(x, y);
    p.setPen(Qt::black);
    p.drawPoints(dots);
    p.setClipping(false);
  }

  // The form's own sizing handle.
  p.fillRect(FormResizeHandle(), Qt::black);

  if (tabOrderMode_) {
    const auto order = document_->form().TabOrder();
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    for (size_t i = 0; i < order.size(); ++i) {
      const QRect b = ToQRect(Document::Bounds(*order[i]));
      const QString number = QString::number(i);
      const QRect box(b.left(), b.top(), p.fontMetrics().horizontalAdvance(number) + 6, 13);
      p.fillRect(box, QColor(0, 0, 128));
      p.setPen(Qt::white);
      p.drawText(box, Qt::AlignCenter, number);
    }
  }

  // Selection: filled handles around the primary button, hollow ones around the others.
  for (size_t i = 0; i < selection_.size(); ++i) {
    headless::Site* site = document_->Find(selection_[i]);
    if (!site) continue;
    const QRect b = ToQRect(Document::Bounds(*site));
    for (int h = 0; h < 8; ++h) {
      const QRect handle = HandleRect(b, h);
      if (i == 0) {
        p.fillRect(handle, Qt::black);
      } else {
        p.fillRect(handle, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(handle.adjusted(0, 0, -1, -1));
      }
    }
  }

  if (drag_ == Drag::Rubber || drag_ == Drag::Place) {
    const QRect band = QRect(dragStart_, dragNow_).normalized();
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(band);
  }
}

// ---------------------------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------------------------
void Canvas::mousePressEvent(QMouseEvent* event) {
  if (!document_ || event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  dragStart_ = dragNow_ = at;
  dragBefore_ = editor_->Current();
  const bool adding = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);

  if (tabOrderMode_) {
    if (headless::Site* site = SiteAt(at)) {
      const int place = nextTabIndex_++;
      editor_->Change(tr("Tab order"), [&] { document_->form().SetTabIndex(*site, place); });
      update();
    }
    return;
  }
  if (tool_ == Tool::Button) {
    drag_ = Drag::Place;
    return;
  }
  if (FormResizeHandle().adjusted(-2, -2, 2, 2).contains(at)) {
    drag_ = Drag::FormResize;
    return;
  }
  if (const int handle = HandleAt(at); handle >= 0) {
    drag_ = Drag::Resize;
    dragHandle_ = handle;
    dragOrigins_ = {Document::Bounds(*document_->Find(selection_.front()))};
    return;
  }
  if (headless::Site* site = SiteAt(at)) {
    auto it = std::find(selection_.begin(), selection_.end(), site->Name());
    if (adding) {
      if (it != selection_.end()) {
        selection_.erase(it);
        update();
        emit selectionChanged();
        return;
      }
      selection_.push_back(site->Name());
    } else if (it == selection_.end()) {
      selection_ = {site->Name()};
    } else {
      // Pressing an already selected button makes it the primary one, keeping the others.
      std::rotate(selection_.begin(), it, it + 1);
    }
    emit selectionChanged();
    drag_ = Drag::Move;
    dragOrigins_.clear();
    for (headless::Site* s : SelectedSites()) dragOrigins_.push_back(Document::Bounds(*s));
    update();
    return;
  }
  if (!adding && !selection_.empty()) {
    selection_.clear();
    emit selectionChanged();
  }
  drag_ = Drag::Rubber;
  update();
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
  if (!document_) return;
  const QPoint at = event->position().toPoint();
  if (drag_ == Drag::None) {
    const int handle = HandleAt(at);
    static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                              Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    if (handle >= 0)
      setCursor(shapes[handle]);
    else if (FormResizeHandle().adjusted(-2, -2, 2, 2).contains(at))
      setCursor(Qt::SizeFDiagCursor);
    else if (tool_ == Tool::Button)
      setCursor(Qt::CrossCursor);
    else
      unsetCursor();
    return;
  }
  dragNow_ = at;
  const QPoint delta = at - dragStart_;
  switch (drag_) {
    case Drag::Move: {
      const std::vector<headless::Site*> sites = SelectedSites();
      if (sites.empty() || dragOrigins_.size() != sites.size()) break;
      // The primary button lands on the grid; the others keep their distances to it.
      const Rect& primary = dragOrigins_.front();
      const int dx = SnapValue(primary.left + delta.x()) - primary.left;
      const int dy = SnapValue(primary.top + delta.y()) - primary.top;
      for (size_t i = 0; i < sites.size(); ++i) {
        Rect r = dragOrigins_[i];
        r.left += dx;
        r.top += dy;
        document_->SetBounds(*sites[i], r);
      }
      RebuildImage();
      break;
    }
    case Drag::Resize: {
      headless::Site* site = document_->Find(selection_.front());
      if (!site) break;
      const Rect o = dragOrigins_.front();
      int l = o.left, t = o.top, r = o.right(), b = o.bottom();
      const QPoint p = SnapPoint(QPoint(dragHandle_ == 0 || dragHandle_ >= 6 ? o.left : o.right(),
                                        dragHandle_ <= 2 ? o.top : o.bottom()) +
                                 delta);
      if (dragHandle_ == 0 || dragHandle_ == 6 || dragHandle_ == 7) l = std::min(p.x(), r - 1);
      if (dragHandle_ >= 2 && dragHandle_ <= 4) r = std::max(p.x(), l + 1);
      if (dragHandle_ <= 2) t = std::min(p.y(), b - 1);
      if (dragHandle_ >= 4 && dragHandle_ <= 6) b = std::max(p.y(), t + 1);
      document_->SetBounds(*site, {l, t, r - l, b - t});
      RebuildImage();
      break;
    }
    case Drag::FormResize: {
      const QPoint p = SnapPoint(at);
      document_->SetFormSize(std::clamp(p.x(), 16, 16384), std::clamp(p.y(), 16, 16384));
      RebuildImage();
      setFixedSize(sizeHint());
      break;
    }
    default:
      break;
  }
  update();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!document_ || event->button() != Qt::LeftButton || drag_ == Drag::None) return;
  const Drag drag = std::exchange(drag_, Drag::None);
  const QRect band = QRect(dragStart_, dragNow_).normalized();
  switch (drag) {
    case Drag::Move:
      // A press without a move only selects.
      if (dragNow_ != dragStart_) editor_->Changed(tr("Move"), dragBefore_);
      break;
    case Drag::Resize:
      editor_->Changed(tr("Resize"), dragBefore_);
      break;
    case Drag::FormResize:
      editor_->Changed(tr("Resize form"), dragBefore_);
      break;
    case Drag::Rubber: {
      const bool adding = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
      if (!adding) selection_.clear();
      for (headless::Site* site : document_->Buttons()) {
        const std::string& name = site->Name();
        if (band.intersects(ToQRect(Document::Bounds(*site))) &&
            std::find(selection_.begin(), selection_.end(), name) == selection_.end())
          selection_.push_back(name);
      }
      emit selectionChanged();
      break;
    }
    case Drag::Place: {
      Rect r;
      if (band.width() < kMinimumDrag && band.height() < kMinimumDrag) {
        const QPoint p = SnapPoint(dragStart_);
        r = {p.x(), p.y(), kDefaultWidth, kDefaultHeight};
      } else {
        const QPoint a = SnapPoint(band.topLeft()), b = SnapPoint(band.bottomRight());
        r = {a.x(), a.y(), std::max(b.x() - a.x(), 1), std::max(b.y() - a.y(), 1)};
      }
      std::string name;
      editor_->Change(tr("Place button"), [&] { name = document_->AddButton(r).Name(); });
      tool_ = Tool::Pointer;
      emit toolReset();
      Refresh();
      Select({name});
      break;
    }
    default:
      break;
  }
  Refresh();
}

// ---------------------------------------------------------------------------------------------
// The keyboard: arrows move the selection a pixel (Ctrl: a grid step), Shift+arrows resize it.
// ---------------------------------------------------------------------------------------------
void Canvas::keyPressEvent(QKeyEvent* event) {
  if (!document_) return;
  int dx = 0, dy = 0;
  switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Escape:
      if (tabOrderMode_) {
        SetTabOrderMode(false);
      } else {
        Select({});
      }
      return;
    default:
      // Typing on a selected button edits the member a user edits by default, its caption.
      if (selection_.size() == 1 && !event->text().isEmpty() && event->text().front().isPrint() &&
          !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        emit typed(event->text());
        return;
      }
      QWidget::keyPressEvent(event);
      return;
  }
  const std::vector<headless::Site*> sites = SelectedSites();
  if (sites.empty()) return;
  const bool resize = event->modifiers() & Qt::ShiftModifier;
  const int step = event->modifiers() & Qt::ControlModifier ? grid_ : 1;
  dx *= step;
  dy *= step;
  // Nudges of the same buttons in a row are one step, as a drag is.
  QString merge = resize ? "resize" : "move";
  for (const std::string& name : selection_) merge += "\n" + QString::fromStdString(name);
  editor_->Change(resize ? tr("Resize") : tr("Move"), [&] {
    for (headless::Site* site : sites) {
      Rect r = Document::Bounds(*site);
      if (resize) {
        r.width = std::max(1, r.width + dx);
        r.height = std::max(1, r.height + dy);
      } else {
        r.left += dx;
        r.top += dy;
      }
      document_->SetBounds(*site, r);
    }
  }, merge);
  Refresh();
}

}  // namespace larkspur::designer
