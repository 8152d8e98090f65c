// Opens a form file in a window and says which button was clicked.
//
//   qt-dialog [FORM] [--quit-after MS]
//
// FORM defaults to examples/dialog.json (run it from the source folder); --quit-after closes
// the window by itself, for runs without a user.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <larkspur/qt/form_widget.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* file = "examples/dialog.json";
  int quitAfter = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
      quitAfter = std::atoi(argv[++i]);
    } else {
      file = argv[i];
    }
  }
  try {
    larkspur::qt::FormWidget form(file);
    for (larkspur::qt::ButtonWidget* button : form.buttons()) {
      QObject::connect(button, &larkspur::qt::ButtonWidget::onClick, [button] {
        std::printf("%s clicked\n", button->name().c_str());
        std::fflush(stdout);
      });
    }
    form.show();
    if (quitAfter >= 0) QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    return app.exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qt-dialog: %s\n", e.what());
    return 1;
  }
}
