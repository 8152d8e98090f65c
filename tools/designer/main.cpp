// larkspur-designer [FORM]: a form designer for Larkspur buttons.
#include <QApplication>
#include <QCommandLineParser>

#include <larkspur/resources.h>

#include "tools/designer/main_window.h"
#include "tools/designer/values.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // QSettings stores the recent files under these two names, so they are set before the window
  // reads them.
  QApplication::setOrganizationName("Larkspur");
  QApplication::setApplicationName("Larkspur Designer");
  QApplication::setApplicationVersion(
      larkspur::designer::ToQString(larkspur::resources::Version().productVersionText));
  QCommandLineParser parser;
  parser.setApplicationDescription("A form designer for Larkspur buttons.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("form", "A form file to open.", "[FORM]");
  // Ends the program itself for help, version or an unknown option.
  parser.process(app);

  larkspur::designer::MainWindow window;
  // OpenFile has already shown the error when it returns false, so the program just exits with 1.
  if (!parser.positionalArguments().isEmpty() &&
      !window.OpenFile(parser.positionalArguments().front()))
    return 1;
  window.show();
  return app.exec();
}
