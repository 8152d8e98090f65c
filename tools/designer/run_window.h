// Run mode: the designed form in a window of its own on the desktop host, its buttons live, and
// every event they raise written to the events pane as a line (time, control, event, arguments).
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "tools/designer/document.h"

namespace larkspur::designer {

class EventsPane;

class RunWindow {
 public:
  // A window on a copy of the document's buttons (what the run changes stays in the window),
  // placed beside `designer`; null with the reason in `error` when the form cannot run.
  // `closed` is called when the user closes the window or presses Shift+F5 in it; that key is
  // the designer's and never reaches the form.
  static std::unique_ptr<QWidget> Start(Document& document, QWidget* designer, EventsPane* events,
                                        std::function<void()> closed, std::string* error);

  // Where a window of `size` goes beside a window whose frame is `beside`, on a screen whose
  // free part is `screen`: to its right, else its left, else below or above it, else in the
  // screen's top right corner.
  static QPoint Beside(const QRect& beside, const QSize& size, const QRect& screen);
};

}  // namespace larkspur::designer
