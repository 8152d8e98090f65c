/*
 * Shows the running form's events as lines of text, with a menu that picks which kinds are
 * visible. Add keeps each line whether or not its kind is shown, so SetShown can rebuild the view
 * from the stored lines and bring earlier events back.
 */
#include "tools/designer/events_pane.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <larkspur/typelib.h>

#include "tools/designer/values.h"

namespace larkspur::designer {
namespace {

// Limits both the stored lines and the view. Hidden events count towards the stored ones, so they
// too push out the oldest.
constexpr size_t kMaxLines = 5000;

}  // namespace

EventsPane::EventsPane(QWidget* parent) : QWidget(parent), hidden_{"MouseMove", "MouseOver"} {
  setObjectName("eventsPane");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* bar = new QHBoxLayout;
  choice_ = new QToolButton(this);
  choice_->setObjectName("eventChoice");
  choice_->setText(tr("Show Events"));
  choice_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(choice_);
  for (const typelib::Member& e : typelib::Events()) {
    const QString name = ToQString(e.name);
    QAction* action = menu->addAction(name);
    action->setCheckable(true);
    action->setChecked(Shows(name));
    connect(action, &QAction::toggled, this, [this, name](bool on) { SetShown(name, on); });
  }
  choice_->setMenu(menu);
  auto* clear = new QToolButton(this);
  clear->setObjectName("clearEvents");
  clear->setText(tr("Clear"));
  connect(clear, &QToolButton::clicked, this, &EventsPane::Clear);
  bar->addWidget(choice_);
  bar->addWidget(clear);
  bar->addStretch(1);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("events");
  text_->setReadOnly(true);
  text_->setMaximumBlockCount(int(kMaxLines));
  text_->setPlaceholderText(tr("Events of the running form appear here (Run > Start, F5)."));
  layout->addLayout(bar);
  layout->addWidget(text_, 1);
}

void EventsPane::Add(const QString& event, const QString& line) {
  lines_.push_back({event, line});
  if (lines_.size() > kMaxLines) lines_.pop_front();
  if (Shows(event)) text_->appendPlainText(line);
}

void EventsPane::Clear() {
  // The store is emptied as well, or the next change of choice would bring the cleared lines back.
  lines_.clear();
  text_->clear();
}

void EventsPane::SetShown(const QString& event, bool shown) {
  // Ticking an action below emits toggled, which calls this method again. By then hidden_ is
  // already updated, so the nested call returns here and the view is rebuilt once.
  if (shown == Shows(event)) return;
  if (shown)
    hidden_.erase(event);
  else
    hidden_.insert(event);
  for (QAction* action : choice_->menu()->actions())
    if (action->text() == event) action->setChecked(shown);
  Show();
}

// The lines kept, as the choice shows them now.
void EventsPane::Show() {
  QStringList shown;
  for (const Line& line : lines_)
    if (Shows(line.event)) shown << line.text;
  text_->setPlainText(shown.join('\n'));
  // Replacing the text puts the cursor at the start, so it is moved back to the newest line.
  text_->moveCursor(QTextCursor::End);
}

}  // namespace larkspur::designer
