// Sections: the document and the selection · snap lines · painting · the mouse · the keyboard ·
// the caption in place.
#include "tools/designer/canvas.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>
#include <algorithm>
#include <optional>

#include <larkspur/button.h>
#include <larkspur/dispatch.h>

#include "tools/designer/values.h"

namespace larkspur::designer {
namespace {

constexpr int kHandle = 5;             // side of a sizing handle
constexpr int kMargin = 10;            // room right of and below the form for its own handle
constexpr int kDefaultWidth = 75;      // a button placed without dragging a rectangle
constexpr int kDefaultHeight = 23;
constexpr int kMinimumDrag = 4;        // a smaller rectangle is a click, not a drag
constexpr int kBadgeHeight = 13;

QRect ToQRect(const Rect& r) {
  return {r.left, r.top, r.width, r.height};
}

// The shift that puts the nearest of `points` on the nearest of `lines`, within the snap
// distance, and the line it lands on.
struct Catch {
  int shift = 0;
  // Empty when nothing was near enough. A shift of 0 with a line set means the point already lies
  // on that line, so the guide is still shown.
  std::optional<int> line;
};
Catch Nearest(std::initializer_list<int> points, const std::vector<int>& lines) {
  Catch best;
  // One more than the snap distance, so that a line exactly that far away still catches under the
  // strict comparison below.
  int distance = Canvas::kSnapDistance + 1;
  for (int p : points)
    for (int line : lines)
      if (std::abs(line - p) < distance) {
        distance = std::abs(line - p);
        best = {line - p, line};
      }
  return best;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The document and the selection
// ---------------------------------------------------------------------------------------------
Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Move events must arrive with no button pressed too, since mouseMoveEvent picks the cursor
  // shape while hovering.
  setMouseTracking(true);
  setObjectName("canvas");
  captionEditor_ = new QLineEdit(this);
  captionEditor_->setObjectName("captionEditor");
  captionEditor_->setAlignment(Qt::AlignCenter);
  captionEditor_->hide();
  // Lets eventFilter see Enter, Escape and the loss of focus before the line edit handles them.
  captionEditor_->installEventFilter(this);
}

void Canvas::SetDocument(Document* document, Editor* editor) {
  // Discards an open caption edit while the old document is still in place; committing it after
  // the switch would look its button up in the new document.
  FinishCaption(false);
  document_ = document;
  editor_ = editor;
  selection_.clear();
  // With a null document this returns at once. The selection is already empty here, so Refresh
  // does not emit selectionChanged itself and the signal below is sent once.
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
  // The widget is always as large as the form plus the margin, so a change of form size made
  // elsewhere, such as by undo, resizes the canvas here.
  setFixedSize(sizeHint());
  update();
  if (selection_.size() != before) emit selectionChanged();
}

// Composes the form anew into pixels_ and wraps that buffer in image_. The QImage does not copy
// the data, so pixels_ must stay alive and unchanged in size as long as image_ is used, and both
// are replaced together here. Painting uses only this image, so changes to the document stay
// unseen until this runs.
void Canvas::RebuildImage() {
  headless::Form& form = document_->form();
  pixels_ = form.Compose();
  // Our surfaces hold COLORREF values, red in the low byte: in memory R, G, B, unused, which is
  // Qt's RGBX8888, so the pixels are shown as they are.
  image_ = QImage(reinterpret_cast<const uchar*>(pixels_.data()), form.Width(), form.Height(),
                  form.Width() * 4, QImage::Format_RGBX8888);
}

// Replaces the selection. The order of the names matters: the first is the primary button, which
// gets the filled handles and leads a move.
void Canvas::Select(std::vector<std::string> names) {
  update();
  if (names == selection_) return;
  // Commits an open caption before the selection changes. This can refresh the canvas and drop
  // names, so the new list is stored only afterwards.
  FinishCaption(true);
  selection_ = std::move(names);
  emit selectionChanged();
}

void Canvas::SelectAll() {
  std::vector<std::string> names;
  for (headless::Site* site : document_->Buttons()) names.push_back(site->Name());
  Select(std::move(names));
}

// Returns the sites in selection order, primary first. Names without a site are skipped, so the
// result can be shorter than selection_.
std::vector<headless::Site*> Canvas::SelectedSites() const {
  std::vector<headless::Site*> sites;
  if (!document_) return sites;
  for (const std::string& name : selection_)
    if (headless::Site* site = document_->Find(name)) sites.push_back(site);
  return sites;
}

void Canvas::SelectNextInTabOrder(bool backward) {
  const std::vector<headless::Site*> order = document_->form().TabOrder();
  if (order.empty()) return;
  // A selection whose primary button is not in the tab order is treated like an empty one: forward
  // starts at the first button, backward at the last.
  const auto primary = selection_.empty()
                           ? order.end()
                           : std::find_if(order.begin(), order.end(), [&](headless::Site* s) {
                               return s->Name() == selection_.front();
                             });
  // Going backward adds size - 1 rather than subtracting 1, which keeps the unsigned index from
  // wrapping below zero. With 3 buttons, backward from index 0 gives (0 + 2) % 3 = 2, and forward
  // from index 2 gives (2 + 1) % 3 = 0.
  size_t next;
  if (primary == order.end())
    next = backward ? order.size() - 1 : 0;
  else
    next = (size_t(primary - order.begin()) + (backward ? order.size() - 1 : 1)) % order.size();
  Select({order[next]->Name()});
}

void Canvas::SetGrid(int pixels, bool snap, bool visible) {
  // The grid must never be 0: SnapValue divides by it, and the dot loops in paintEvent advance by
  // it.
  grid_ = std::clamp(pixels, 2, 64);
  snap_ = snap;
  gridVisible_ = visible;
  update();
}

void Canvas::SetTabOrderMode(bool on) {
  tabOrderMode_ = on;
  // Numbering starts over each time the mode is switched, so the first button clicked afterwards
  // gets tab index 0.
  nextTabIndex_ = 0;
  update();
}

// Rounds to the nearest multiple of the grid, with halves going up. Integer division truncates
// towards zero, so negative values need their own branch to find the multiple below. With a grid
// of 8, 11 gives 8, 12 gives 16, and -3 has -8 below it at distance 5 and so gives 0.
int Canvas::SnapValue(int value) const {
  if (!snap_) return value;
  const int down = value >= 0 ? value / grid_ * grid_ : -((-value + grid_ - 1) / grid_ * grid_);
  return value - down < grid_ - (value - down) ? down : down + grid_;
}

QPoint Canvas::SnapPoint(QPoint point) const {
  return {SnapValue(point.x()), SnapValue(point.y())};
}

// Handles are numbered clockwise from the top-left corner: 0, 2, 4 and 6 are corners, 1, 3, 5 and
// 7 the middles of the sides. The cursor shapes and the edge tests in mouseMoveEvent depend on
// this order.
QRect Canvas::HandleRect(const QRect& b, int handle) {
  // Handles straddle the edge they belong to. For a button at left 10 and 75 wide, the left
  // handles cover x 7 to 11 and the right ones 83 to 87.
  const int l = b.left() - kHandle / 2 - 1, t = b.top() - kHandle / 2 - 1;
  const int r = b.left() + b.width() - kHandle / 2, bo = b.top() + b.height() - kHandle / 2;
  const int cx = b.left() + b.width() / 2 - kHandle / 2, cy = b.top() + b.height() / 2 - kHandle / 2;
  const QPoint at[8] = {{l, t}, {cx, t}, {r, t}, {r, cy}, {r, bo}, {cx, bo}, {l, bo}, {l, cy}};
  return {at[handle], QSize(kHandle, kHandle)};
}

int Canvas::HandleAt(QPoint point) const {
  // Only a single selected button can be resized; with several selected, the handles are drawn but
  // do not react. This check also keeps an empty selection from reaching front().
  if (selection_.size() != 1) return -1;
  headless::Site* site = document_->Find(selection_.front());
  if (!site) return -1;
  const QRect bounds = ToQRect(Document::Bounds(*site));
  // Each handle reacts one pixel beyond its drawn square. On a tiny button whose handles overlap,
  // the lowest number wins.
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
  // Starts just outside the form's bottom-right corner. Its 6 pixels, and the 2 more that the hit
  // tests add, fit into kMargin.
  return {form.Width(), form.Height(), kHandle + 1, kHandle + 1};
}

void Canvas::PlaceDefaultButton() {
  // The first grid position, walking down and to the right, where no button starts.
  int left = grid_, top = grid_;
  for (bool taken = true; taken;) {
    taken = false;
    for (headless::Site* site : document_->Buttons())
      if (site->Left() == left && site->Top() == top) taken = true;
    // Moves one grid step along the diagonal and checks all buttons again. With a grid of 8 and
    // buttons at (8, 8) and (16, 16), the new one lands at (24, 24). Each step leaves the earlier
    // positions behind, so the search ends after at most one step per button.
    if (taken) left += grid_, top += grid_;
  }
  std::string name;
  // The name is known only once the change has run, and is kept outside the lambda so that the new
  // button can be selected afterwards.
  editor_->Change(tr("Place button"), [&] {
    name = document_->AddButton({left, top, kDefaultWidth, kDefaultHeight}).Name();
  });
  Refresh();
  Select({name});
}

// ---------------------------------------------------------------------------------------------
// Snap lines
// ---------------------------------------------------------------------------------------------
std::vector<int> Canvas::SnapLines(Qt::Orientation orientation) const {
  const bool vertical = orientation == Qt::Vertical;  // lines at an x
  const headless::Form& form = document_->form();
  const int size = vertical ? form.Width() : form.Height();
  // The form offers its two inner margins and its centre; each button adds its two edges and its
  // centre below.
  std::vector<int> lines{kFormMargin, size / 2, size - kFormMargin};
  for (headless::Site* site : document_->Buttons()) {
    // Selected buttons are the ones being moved or resized; with their own edges among the lines,
    // they would catch on themselves.
    if (std::find(selection_.begin(), selection_.end(), site->Name()) != selection_.end()) continue;
    const Rect r = Document::Bounds(*site);
    const int start = vertical ? r.left : r.top, length = vertical ? r.width : r.height;
    lines.insert(lines.end(), {start, start + length / 2, start + length});
  }
  return lines;
}

void Canvas::ShowGeometry() {
  if (drag_ == Drag::FormResize) {
    emit geometryShown(tr("Form: %1 x %2").arg(document_->form().Width()).arg(document_->form().Height()));
    return;
  }
  const std::vector<headless::Site*> sites = SelectedSites();
  if (sites.empty()) return;
  // Starts as a null rectangle, which uniting ignores, so the box ends up as the bounds of the
  // selected buttons alone.
  QRect box;
  for (headless::Site* site : sites) box |= ToQRect(Document::Bounds(*site));
  const QString what = sites.size() == 1 ? QString::fromStdString(sites.front()->Name())
                                         : tr("%1 buttons").arg(sites.size());
  emit geometryShown(tr("%1: %2, %3, %4 x %5")
                         .arg(what)
                         .arg(box.left())
                         .arg(box.top())
                         .arg(box.width())
                         .arg(box.height()));
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------
QRect Canvas::BadgeRect(const headless::Site& site, const QString& number) const {
  QFont small = font();
  small.setPixelSize(10);
  const QRect b = ToQRect(Document::Bounds(site));
  // Three pixels of room on either side of the number.
  const QSize size(QFontMetrics(small).horizontalAdvance(number) + 6, kBadgeHeight);
  // Above the button's top-left corner; where the form ends there, to its left; failing both,
  // inside its corner.
  if (b.top() >= size.height()) return {QPoint(b.left(), b.top() - size.height()), size};
  if (b.left() >= size.width()) return {QPoint(b.left() - size.width(), b.top()), size};
  return {b.topLeft(), size};
}

void Canvas::paintEvent(QPaintEvent*) {
  if (!document_) return;
  QPainter p(this);
  // The dark ground stays visible only in the margin; the form image covers the rest. What follows
  // is painted over the image in order, so later parts lie on top.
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
    // The rounded-down quotient plus one covers the dot at 0 and a last partial cell: a form 20
    // wide with a grid of 8 has dots at 0, 8 and 16, and 20 / 8 + 1 is 3.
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
      // Badges count from 1 and show the place in the tab order, while the tab indexes handed out
      // in mousePressEvent count from 0.
      const QString number = QString::number(i + 1);
      const QRect box = BadgeRect(*order[i], number);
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
        // An outline drawn with a one-pixel pen reaches one pixel further right and down than the
        // rectangle, so it is shrunk to match the filled square.
        p.drawRect(handle.adjusted(0, 0, -1, -1));
      }
    }
  }

  if (!guides_.empty()) {
    p.setPen(QPen(QColor(220, 0, 140), 1, Qt::DashLine));
    for (const Guide& g : guides_)
      if (g.orientation == Qt::Vertical)
        p.drawLine(g.at, 0, g.at, form.Height() - 1);
      else
        p.drawLine(0, g.at, form.Width() - 1, g.at);
  }

  if (drag_ == Drag::Rubber || drag_ == Drag::Place) {
    // Normalized, because the drag may run up or to the left of where it started.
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
  // Comes before the state is captured below, so that a committed caption is a change of its own
  // and not part of the drag that may follow.
  FinishCaption(true);
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  dragStart_ = dragNow_ = at;
  // The state before the gesture. Drags alter the document directly as the mouse moves, and
  // mouseReleaseEvent hands this state to the editor to record the whole drag as one change.
  dragBefore_ = editor_->Current();
  const bool adding = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);

  if (tabOrderMode_) {
    if (headless::Site* site = SiteAt(at)) {
      // Only a click that hits a button uses up a number; clicks beside the buttons do not advance
      // the count.
      const int place = nextTabIndex_++;
      editor_->Change(tr("Tab order"), [&] { document_->form().SetTabIndex(*site, place); });
      update();
    }
    // drag_ stays None, so the move and release that follow do nothing to the document.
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
  // Tested before the buttons, because the handles reach outside the selected button and may lie
  // over a neighbour.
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
        // Ctrl or Shift on a selected button takes it out of the selection and starts no drag.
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
    // One origin for each selected site, in the same order; the move code pairs the two lists by
    // index. Filled only after the selection has its final order, so the first origin belongs to
    // the primary button.
    for (headless::Site* s : SelectedSites()) dragOrigins_.push_back(Document::Bounds(*s));
    update();
    return;
  }
  if (!adding && !selection_.empty()) {
    // A press on empty ground clears the selection at once unless Ctrl or Shift is held; the
    // release then adds what the rubber band touches.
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
    // Indexed by handle number; opposite handles share a shape.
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
  // Measured from the press, not from the last event. Positions are worked out from the origins
  // each time, so snapping does not add up to a drift.
  const QPoint delta = at - dragStart_;
  guides_.clear();
  switch (drag_) {
    case Drag::Move: {
      const std::vector<headless::Site*> sites = SelectedSites();
      // The two lists no longer match when a selected button has gone since the press; pairing
      // them by index would then be wrong.
      if (sites.empty() || dragOrigins_.size() != sites.size()) break;
      // The primary button lands on the grid; the others keep their distances to it. Then the
      // whole selection lands on a snap line near one of its edges or centres.
      const Rect& primary = dragOrigins_.front();
      // Snaps the resulting position, not the distance: with a grid of 8, a primary button at 10
      // dragged by 5 goes to 15, which snaps to 16, so dx is 6.
      int dx = SnapValue(primary.left + delta.x()) - primary.left;
      int dy = SnapValue(primary.top + delta.y()) - primary.top;
      QRect box;
      for (const Rect& o : dragOrigins_) box |= ToQRect(o);
      box.translate(dx, dy);
      // The far edge is left + width, as in SnapLines; QRect::right() would be one pixel less. The
      // shift is added after the grid snap, so a nearby snap line overrides the grid.
      const Catch x = Nearest({box.left(), box.left() + box.width() / 2, box.left() + box.width()},
                              SnapLines(Qt::Vertical));
      const Catch y = Nearest({box.top(), box.top() + box.height() / 2, box.top() + box.height()},
                              SnapLines(Qt::Horizontal));
      dx += x.shift;
      dy += y.shift;
      if (x.line) guides_.push_back({Qt::Vertical, *x.line});
      if (y.line) guides_.push_back({Qt::Horizontal, *y.line});
      for (size_t i = 0; i < sites.size(); ++i) {
        Rect r = dragOrigins_[i];
        r.left += dx;
        r.top += dy;
        // Written straight to the document without the editor, so that the many steps of a drag do
        // not each become a change.
        document_->SetBounds(*sites[i], r);
      }
      RebuildImage();
      ShowGeometry();
      break;
    }
    case Drag::Resize: {
      headless::Site* site = document_->Find(selection_.front());
      if (!site) break;
      const Rect o = dragOrigins_.front();
      int l = o.left, t = o.top, r = o.right(), b = o.bottom();
      // Starts from the original corner or edge that the handle belongs to, so where in the handle
      // the press fell does not matter. For the middle handles, one coordinate stands for an edge
      // that does not move, and the tests below ignore it.
      QPoint p = SnapPoint(QPoint(dragHandle_ == 0 || dragHandle_ >= 6 ? o.left : o.right(),
                                  dragHandle_ <= 2 ? o.top : o.bottom()) +
                           delta);
      // The moving edges land on a snap line near them.
      const bool movesX = dragHandle_ != 1 && dragHandle_ != 5;
      const bool movesY = dragHandle_ != 3 && dragHandle_ != 7;
      if (movesX) {
        const Catch x = Nearest({p.x()}, SnapLines(Qt::Vertical));
        p.rx() += x.shift;
        if (x.line) guides_.push_back({Qt::Vertical, *x.line});
      }
      if (movesY) {
        const Catch y = Nearest({p.y()}, SnapLines(Qt::Horizontal));
        p.ry() += y.shift;
        if (y.line) guides_.push_back({Qt::Horizontal, *y.line});
      }
      // The opposite edge stays fixed and the button keeps at least one pixel: with the right edge
      // at 85, the left one stops at 84 however far it is dragged.
      if (dragHandle_ == 0 || dragHandle_ == 6 || dragHandle_ == 7) l = std::min(p.x(), r - 1);
      if (dragHandle_ >= 2 && dragHandle_ <= 4) r = std::max(p.x(), l + 1);
      if (dragHandle_ <= 2) t = std::min(p.y(), b - 1);
      if (dragHandle_ >= 4 && dragHandle_ <= 6) b = std::max(p.y(), t + 1);
      document_->SetBounds(*site, {l, t, r - l, b - t});
      RebuildImage();
      ShowGeometry();
      break;
    }
    case Drag::FormResize: {
      // The form stops where its buttons reach: it never hides one.
      const QPoint p = SnapPoint(at);
      const Document::Extent extent = document_->ButtonsExtent();
      document_->SetFormSize(std::clamp(p.x(), std::max(kMinFormSide, extent.right), kMaxSide),
                             std::clamp(p.y(), std::max(kMinFormSide, extent.bottom), kMaxSide));
      RebuildImage();
      // The widget grows or shrinks with the form during the drag, which keeps the sizing handle
      // inside it.
      setFixedSize(sizeHint());
      ShowGeometry();
      break;
    }
    default:
      break;
  }
  update();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!document_ || event->button() != Qt::LeftButton || drag_ == Drag::None) return;
  // The drag ends before anything else happens, so that a repaint or a signal handler during the
  // work below no longer finds it active.
  const Drag drag = std::exchange(drag_, Drag::None);
  guides_.clear();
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
      // With Ctrl or Shift the band adds to the selection. Touching a button is enough, and names
      // already selected are not added twice.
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
      // Both sides must be small to count as a click, which places a default-sized button. A band
      // 40 wide and 2 high is still a drag.
      if (band.width() < kMinimumDrag && band.height() < kMinimumDrag) {
        const QPoint p = SnapPoint(dragStart_);
        r = {p.x(), p.y(), kDefaultWidth, kDefaultHeight};
      } else {
        const QPoint a = SnapPoint(band.topLeft()), b = SnapPoint(band.bottomRight());
        // Both corners can snap to the same grid line, so each side is kept at 1 or more.
        r = {a.x(), a.y(), std::max(b.x() - a.x(), 1), std::max(b.y() - a.y(), 1)};
      }
      std::string name;
      editor_->Change(tr("Place button"), [&] { name = document_->AddButton(r).Name(); });
      // The button tool works once; the signal lets the owner show the pointer tool as active
      // again.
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

void Canvas::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click on a button edits its caption where it is.
  if (document_ && event->button() == Qt::LeftButton && !tabOrderMode_ && tool_ == Tool::Pointer &&
      SiteAt(event->position().toPoint()) && selection_.size() == 1) {
    // Leaves no drag for the release that ends the double click, so the release returns early and
    // does not refresh under the open editor.
    drag_ = Drag::None;
    EditCaption();
    return;
  }
  // Qt's default handler passes the event on to mousePressEvent, so the second of two quick clicks
  // still counts as a press, for example when numbering buttons in tab order mode.
  QWidget::mouseDoubleClickEvent(event);
}

void Canvas::contextMenuEvent(QContextMenuEvent* event) {
  if (!document_) return;
  FinishCaption(true);
  // The menu is about what lies under the pointer: a button not selected becomes the
  // selection, the form's own place clears it.
  if (headless::Site* site = SiteAt(event->pos())) {
    if (std::find(selection_.begin(), selection_.end(), site->Name()) == selection_.end())
      Select({site->Name()});
  } else if (QRect(0, 0, document_->form().Width(), document_->form().Height()).contains(event->pos())) {
    Select({});
  }
  // A click in the margin outside the form reaches this with the selection unchanged.
  emit contextMenuRequested(event->globalPos());
}

// ---------------------------------------------------------------------------------------------
// The keyboard: arrows move the selection a pixel (Ctrl: a grid step), Shift+arrows resize it;
// Tab and Shift+Tab select the next and previous button in tab order; F2 or typing edits the
// caption of the selected button.
// ---------------------------------------------------------------------------------------------
bool Canvas::focusNextPrevChild(bool) {
  // Refusing the focus change makes Qt deliver Tab and Shift+Tab to keyPressEvent, where they step
  // through the buttons instead of leaving the canvas.
  return false;
}

void Canvas::keyPressEvent(QKeyEvent* event) {
  if (!document_) return;
  // Keys that come here while the caption is edited belong to it.
  if (captionEditor_->isVisible()) {
    QCoreApplication::sendEvent(captionEditor_, event);
    return;
  }
  int dx = 0, dy = 0;
  switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Shift+Tab may arrive as Backtab or as Tab with Shift held, so both are checked. In tab
      // order mode the key is swallowed.
      if (!tabOrderMode_)
        SelectNextInTabOrder(event->key() == Qt::Key_Backtab ||
                             (event->modifiers() & Qt::ShiftModifier));
      return;
    case Qt::Key_F2:
      if (selection_.size() == 1) EditCaption();
      return;
    case Qt::Key_Escape:
      // The first Escape only leaves tab order mode; the selection is cleared by the next one.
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
        EditCaption(event->text());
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
  // The key holds the action and the selected names in order, so a nudge of other buttons, or a
  // resize after a move, does not merge with the one before.
  for (const std::string& name : selection_) merge += "\n" + QString::fromStdString(name);
  editor_->Change(resize ? tr("Resize") : tr("Move"), [&] {
    for (headless::Site* site : sites) {
      Rect r = Document::Bounds(*site);
      if (resize) {
        // Resizing keeps the top-left corner and stops at one pixel, so Shift+Left on a button 1
        // wide changes nothing.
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
  ShowGeometry();
}

// ---------------------------------------------------------------------------------------------
// The caption in place
// ---------------------------------------------------------------------------------------------
void Canvas::EditCaption(const QString& text) {
  const std::vector<headless::Site*> sites = SelectedSites();
  if (sites.size() != 1) return;
  headless::Site& site = *sites.front();
  // Remembered by name, because the selection may have changed or the button may be gone by the
  // time the edit finishes.
  captionOf_ = site.Name();
  const QString caption = ToQString(site.As<Button>().get_Caption());
  captionEditor_->setGeometry(ToQRect(Document::Bounds(site)).adjusted(-1, -1, 1, 1));
  // Without typed text, as from F2 or a double click, the present caption is shown fully selected.
  // A typed character replaces it, and editing goes on after that character.
  if (text.isEmpty()) {
    captionEditor_->setText(caption);
    captionEditor_->selectAll();
  } else {
    captionEditor_->setText(text);
  }
  captionEditor_->show();
  captionEditor_->raise();
  captionEditor_->setFocus(Qt::OtherFocusReason);
}

// Closes the caption editor and, if asked to commit, records the new caption. It may be called at
// any time: with no edit open it returns at once, so callers need not check.
void Canvas::FinishCaption(bool commit) {
  if (captionEditor_->isHidden()) return;
  // The pending name is taken and the editor hidden before the document changes, so a nested call,
  // such as from the focus loss that hiding causes, finds nothing left to finish.
  const std::string name = std::exchange(captionOf_, {});
  const String caption = ToString16(captionEditor_->text());
  // Must be read before hiding, which takes the focus away. The canvas takes it back only if the
  // editor had it, so it does not steal focus from another widget.
  const bool hadFocus = captionEditor_->hasFocus();
  captionEditor_->hide();
  if (hadFocus) setFocus(Qt::OtherFocusReason);
  headless::Site* site = commit && document_ ? document_->Find(name) : nullptr;
  // An edit whose button has been deleted is dropped, and an unchanged caption records no change.
  if (!site || site->As<Button>().get_Caption() == caption) return;
  editor_->Change(tr("Set Caption"), [&] {
    dispatch::PutProperty(site->As<Button>(), typelib::kUserInterfaceDefault, Variant(caption));
  });
  Refresh();
}

bool Canvas::eventFilter(QObject* watched, QEvent* event) {
  if (watched == captionEditor_) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // Enter commits and Escape discards. Returning true keeps the line edit from handling the
        // key as well.
        FinishCaption(key != Qt::Key_Escape);
        return true;
      }
    } else if (event->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
      // Once the focus has gone: the gesture that took it may want the canvas as it was.
      QTimer::singleShot(0, this, [this] {
        // The focus may have come back in the meantime, in which case editing goes on. A popup
        // such as the line edit's own context menu does not get this far, since its focus reason
        // is excluded above.
        if (!captionEditor_->hasFocus()) FinishCaption(true);
      });
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace larkspur::designer
