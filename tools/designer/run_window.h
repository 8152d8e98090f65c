// Run mode: the designed form in a window of its own on the desktop host, its buttons live, and
// every event they raise written to the events pane.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QPlainTextEdit;

namespace larkspur::designer {

class RunWindow : public QWidget {
  Q_OBJECT

 public:
  // Opens a window on the form text (a document snapshot); null with the reason in `error` when
  // the form cannot run. `closed` is called when the user closes the window.
  static std::unique_ptr<QWidget> Start(const std::string& text, QPlainTextEdit* events,
                                        std::function<void()> closed, std::string* error);
};

}  // namespace larkspur::designer
