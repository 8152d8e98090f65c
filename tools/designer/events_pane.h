// The events pane: each event of the running form as a line, with a choice of which events to
// show (MouseOver and MouseMove are left out at first: the hover poll raises one every 10 ms
// and would bury the clicks) and a Clear.
#pragma once

#include <QStringList>
#include <QWidget>
#include <deque>
#include <set>

class QPlainTextEdit;
class QToolButton;

namespace larkspur::designer {

class EventsPane : public QWidget {
  Q_OBJECT

 public:
  explicit EventsPane(QWidget* parent = nullptr);

  // A line for an event of the type library's (`event` is its name).
  void Add(const QString& event, const QString& line);
  void Clear();
  bool Shows(const QString& event) const { return !hidden_.count(event); }
  void SetShown(const QString& event, bool shown);
  QPlainTextEdit* text() const { return text_; }
  QToolButton* choice() const { return choice_; }

 private:
  void Show();

  struct Line {
    QString event, text;
  };
  std::deque<Line> lines_;  // every line, shown or not, the newest last
  std::set<QString> hidden_;
  QPlainTextEdit* text_;
  QToolButton* choice_;
};

}  // namespace larkspur::designer
