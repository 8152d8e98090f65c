// Run mode: the designed form in a window of its own on the desktop host, its buttons live, and
// every event they raise written to the events pane as a line (time, control, event, arguments).
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "tools/designer/document.h"

class QPlainTextEdit;

namespace larkspur::designer {

class RunWindow {
 public:
  // A window on a copy of the document's buttons (what the run changes stays in the window);
  // null with the reason in `error` when the form cannot run. `closed` is called when the user
  // closes the window.
  static std::unique_ptr<QWidget> Start(Document& document, QPlainTextEdit* events,
                                        std::function<void()> closed, std::string* error);
};

}  // namespace larkspur::designer
