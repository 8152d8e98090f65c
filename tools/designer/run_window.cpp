/*
 * Runs a designed form live in a window of its own and reports what its buttons raise. Start
 * builds a frame that owns a form widget, recreates each button from the properties its design
 * would save, and wires the button's signals to lines in the events pane, stamped with one clock
 * shared by the whole run. Only when the form is complete is the frame sized, placed by Beside and
 * shown. The frame watches the application's key events so that closing the window and Shift+F5 in
 * it both end in the same callback. Without run mode compiled in, Start only reports why it cannot
 * run.
 */
#include "tools/designer/run_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include <larkspur/headless/property_bag.h>
#include <larkspur/qt/conversions.h>

#include "tools/designer/events_pane.h"
#include "tools/designer/values.h"

#if LARKSPUR_DESIGNER_RUN_MODE
#include <larkspur/qt/form_widget.h>
#endif

namespace larkspur::designer {

namespace {
constexpr int kGap = 8;  // between the designer's frame and the running form's
}  // namespace

// Tries right, left, below and above in that order and takes the first place where the whole
// window fits with the gap. With the designer at (100,100) sized 800 x 600, a 300 x 200 window and
// a 1920 x 1080 screen at the origin, right is 900 and 900 + 8 + 300 = 1208 fits, so the result is
// (908,100).
QPoint RunWindow::Beside(const QRect& beside, const QSize& size, const QRect& screen) {
  // Edges as coordinates one past the last pixel, so that sizes add up.
  const int left = beside.x(), right = beside.x() + beside.width();
  const int top = beside.y(), bottom = beside.y() + beside.height();
  const int screenRight = screen.x() + screen.width(), screenBottom = screen.y() + screen.height();
  // The inner max matters when the window is taller than the screen: the upper bound would
  // otherwise fall below the lower one, which std::clamp does not allow. Such a window is aligned
  // to the screen's top. The line for the left edge works the same way.
  const int alignedTop = std::clamp(top, screen.y(), std::max(screen.y(), screenBottom - size.height()));
  const int alignedLeft = std::clamp(left, screen.x(), std::max(screen.x(), screenRight - size.width()));
  if (right + kGap + size.width() <= screenRight) return {right + kGap, alignedTop};
  if (left - kGap - size.width() >= screen.x()) return {left - kGap - size.width(), alignedTop};
  if (bottom + kGap + size.height() <= screenBottom) return {alignedLeft, bottom + kGap};
  if (top - kGap - size.height() >= screen.y()) return {alignedLeft, top - kGap - size.height()};
  // No side has room, so the window may cover the designer. The max keeps the left edge on the
  // screen when the window is wider than it.
  return {std::max(screen.x(), screenRight - size.width()), screen.y()};
}

#if LARKSPUR_DESIGNER_RUN_MODE
namespace {

// The running form's top-level window: tells the designer when the user closes it, or presses
// Shift+F5 in it. That key is the designer's: the form hears of neither its press nor its
// release (a shortcut would still let the release through).
class RunFrame : public QWidget {
 public:
  explicit RunFrame(std::function<void()> closed) : closed_(std::move(closed)) {
    // The caller owns the frame through a unique_ptr, so closing the window must only hide it;
    // deletion by Qt would be a second one.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A filter on the application sees a key event before the focused widget does, whichever child
    // of the form that is.
    qApp->installEventFilter(this);
  }
  ~RunFrame() override { qApp->removeEventFilter(this); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The event is accepted before the callback is told.
    event->accept();
    if (closed_) closed_();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
      return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The application's filter also sees keys meant for the designer's own windows; only this
    // frame and the widgets inside it concern it.
    if (!widget || (widget != this && !isAncestorOf(widget))) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F5 || !(key->modifiers() & Qt::ShiftModifier)) return false;
    // Only the first press counts: a held key repeats, and ShortcutOverride precedes the press, so
    // without these tests one keystroke would call back several times. All matching events are
    // still swallowed below.
    if (type == QEvent::KeyPress && !key->isAutoRepeat() && closed_) closed_();
    return true;
  }

 private:
  std::function<void()> closed_;
};

// At most six significant digits without trailing zeros: 12.5 gives "12.5" and 5 gives "5".
QString Number(float v) {
  return QString::number(double(v), 'g', 6);
}

}  // namespace

std::unique_ptr<QWidget> RunWindow::Start(Document& document, QWidget* designer,
                                          EventsPane* events, std::function<void()> closed,
                                          std::string* error) {
  // From here the frame owns the layout and the form widget as its children, so every early return
  // destroys them with it.
  auto frame = std::make_unique<RunFrame>(std::move(closed));
  frame->setWindowTitle(QObject::tr("%1 - running")
                            .arg(document.File().empty()
                                     ? QObject::tr("Untitled")
                                     : QString::fromStdString(document.File().filename().string())));
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* form = new qt::FormWidget(frame.get());
  layout->addWidget(form);
  headless::Form& source = document.form();
  form->setFixedSize(source.Width(), source.Height());
  if (source.Font()) form->setFont(qt::toQFont(source.Font()));
  form->setBackColor(qt::toQColor(source.BackColor()));

  // Shared by the log lambdas of all buttons, which outlive this call; the last connection to go
  // frees it.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  try {
    for (headless::Site* site : source.TabOrder()) {
      // Each button starts from what the designer would save: its persisted properties.
      headless::MemoryPropertyBag store;
      site->Save(store);
      // The loop walks a copy of the entries because Set writes into the store being read. Each
      // font is cloned, as a change made to it in the run would otherwise reach the design's
      // button.
      for (const auto& [key, value] : std::vector(store.Entries()))
        if (auto* font = std::get_if<FontRef>(&value); font && *font)
          store.Set(key, Variant(std::make_shared<Font>(**font)));  // fonts are shared objects
      qt::ButtonWidget& b = form->addButton(site->Name(), site->Left(), site->Top(),
                                            site->Width(), site->Height(), &store);
      const QString name = QString::fromStdString(site->Name());
      // Captures by value, since the connections run long after this loop's variables are gone. At
      // 1234 ms a click on OK reads "   1.234  OK  Click".
      const auto log = [events, clock, name](const QString& event, const QString& args) {
        events->Add(event, QStringLiteral("%1  %2  %3%4")
                               .arg(double(clock->elapsed()) / 1000.0, 8, 'f', 3)
                               .arg(name, event, args.isEmpty() ? "" : "  " + args));
      };
      // Makes a handler for one key event. Keeping the bare pointer is enough because the names
      // passed in are string literals.
      const auto keys = [log](const char* event) {
        return [log, event](int keyCode, int shift) {
          log(event, QStringLiteral("KeyCode=%1 Shift=%2").arg(keyCode).arg(shift));
        };
      };
      const auto mouse = [log](const char* event) {
        return [log, event](int button, int shift, float x, float y) {
          log(event, QStringLiteral("Button=%1 Shift=%2 X=%3 Y=%4")
                         .arg(button)
                         .arg(shift)
                         .arg(Number(x), Number(y)));
        };
      };
      // The events pane is the context object of each connection, so Qt drops the connection when
      // the pane is destroyed and the pointer held by log is not used after that.
      QObject::connect(&b, &qt::ButtonWidget::onClick, events, [log] { log("Click", {}); });
      QObject::connect(&b, &qt::ButtonWidget::onDblClick, events, [log] { log("DblClick", {}); });
      QObject::connect(&b, &qt::ButtonWidget::onKeyDown, events, keys("KeyDown"));
      QObject::connect(&b, &qt::ButtonWidget::onKeyUp, events, keys("KeyUp"));
      QObject::connect(&b, &qt::ButtonWidget::onKeyPress, events, [log](int keyAscii) {
        log("KeyPress", QStringLiteral("KeyAscii=%1").arg(keyAscii));
      });
      QObject::connect(&b, &qt::ButtonWidget::onMouseDown, events, mouse("MouseDown"));
      QObject::connect(&b, &qt::ButtonWidget::onMouseMove, events, mouse("MouseMove"));
      QObject::connect(&b, &qt::ButtonWidget::onMouseUp, events, mouse("MouseUp"));
      QObject::connect(&b, &qt::ButtonWidget::onFadeCycleEnd, events,
                       [log] { log("FadeCycleEnd", {}); });
      QObject::connect(&b, &qt::ButtonWidget::onMouseOver, events, [log] { log("MouseOver", {}); });
      QObject::connect(&b, &qt::ButtonWidget::onMouseOut, events, [log] { log("MouseOut", {}); });
    }
    // The z-order is the design's, whatever order the tab order added the buttons in.
    for (headless::Site* site : source.Sites())
      if (qt::ButtonWidget* b = form->find(site->Name())) b->raise();
    // The design's default button is a site of the source form, so its counterpart in the running
    // form is looked up by name. This has to follow the loop that adds the buttons.
    if (source.Default()) form->setDefaultButton(form->find(source.Default()->Name()));
    if (source.Cancel()) form->setCancelButton(form->find(source.Cancel()->Name()));
  } catch (const std::exception& e) {
    // Returning lets the unique_ptr destroy the half-built frame, which was never shown.
    if (error) *error = e.what();
    return nullptr;
  }
  // Takes the size from the layout, and so from the form's fixed size, before the placement below
  // measures the window.
  frame->adjustSize();
  // Beside the designer, so its events pane stays in view.
  if (designer && designer->screen()) {
    const QRect room = designer->screen()->availableGeometry();
    const QSize outer = frame->frameGeometry().size().expandedTo(frame->size());
    frame->move(Beside(designer->frameGeometry(), outer, room));
  }
  frame->show();
  return frame;
}

#else

std::unique_ptr<QWidget> RunWindow::Start(Document&, QWidget*, EventsPane*, std::function<void()>,
                                          std::string* error) {
  if (error) *error = "This designer was built without the desktop host, so forms cannot run.";
  return nullptr;
}

#endif

}  // namespace larkspur::designer
