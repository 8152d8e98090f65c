// larkspur-designer [FORM]: a form designer for Larkspur buttons.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <larkspur/version.h>

#include <memory>

#include "tools/designer/main_window.h"
#include "tools/qt_start.h"

namespace {

// The options, read before any window exists: --help and --version answer without a display.
QStringList ParseArguments(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("larkspur-designer");
  QCoreApplication::setApplicationVersion(LARKSPUR_VERSION_STRING);
  QCommandLineParser parser;
  parser.setApplicationDescription("A form designer for Larkspur buttons.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("form", "A form file to open.", "[FORM]");
  parser.process(app);  // prints and exits for --help, --version and a bad option
  return parser.positionalArguments();
}

}  // namespace

int main(int argc, char** argv) {
  const QStringList forms = ParseArguments(argc, argv);
  std::unique_ptr<QApplication> app;
  {
    larkspur::tools::DisplayGuard guard("larkspur-designer");
    app = std::make_unique<QApplication>(argc, argv);
  }
  QApplication::setOrganizationName("Larkspur");
  QApplication::setApplicationName("Larkspur Designer");
  QApplication::setApplicationVersion(LARKSPUR_VERSION_STRING);

  larkspur::designer::MainWindow window;
  window.show();
  // Opened once the window shows, so that a form that cannot be opened says why over the
  // designer, which stays open on a new form.
  if (!forms.isEmpty())
    QTimer::singleShot(0, &window, [&window, file = forms.front()] { window.OpenFile(file); });
  const int status = app->exec();
  return status;
}
