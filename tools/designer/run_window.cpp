#include "tools/designer/run_window.h"

#include <QPlainTextEdit>

namespace larkspur::designer {

std::unique_ptr<QWidget> RunWindow::Start(const std::string&, QPlainTextEdit*,
                                          std::function<void()>, std::string* error) {
  if (error) *error = "This designer was built without the desktop host, so forms cannot run.";
  return nullptr;
}

}  // namespace larkspur::designer
