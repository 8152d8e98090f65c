// A main window as a Qt developer builds one: a Larkspur form, a toolbar of Larkspur buttons
// designed in Qt Designer (toolbar.ui, compiled by uic), a Larkspur toggle button and a
// QPushButton, in one ordinary layout.
//
//   qt-window [FORM] [--quit-after MS]
//
// FORM defaults to examples/dialog.json (run it from the source folder); --quit-after closes
// the window by itself, for runs without a user. What the buttons do is printed.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <larkspur/qt/button_widget.h>
#include <larkspur/qt/form_widget.h>

#include "ui_toolbar.h"

using larkspur::qt::ButtonWidget;
using larkspur::qt::FormWidget;

namespace {

void Say(const QString& text) {
  std::printf("%s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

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
    QMainWindow window;
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);

    // The toolbar of Qt Designer's form: uic's code makes its six buttons.
    auto* toolbar = new QWidget;
    Ui::Toolbar toolbarUi;
    toolbarUi.setupUi(toolbar);
    toolbar->setMinimumSize(toolbar->size());
    for (ButtonWidget* button : toolbar->findChildren<ButtonWidget*>())
      QObject::connect(button, &ButtonWidget::clicked,
                       [button] { Say(button->objectName() + " clicked"); });
    column->addWidget(toolbar);

    // The form file's dialog, at its own size.
    auto* form = new FormWidget(file);
    for (ButtonWidget* button : form->buttons())
      QObject::connect(button, &ButtonWidget::clicked,
                       [button] { Say(button->objectName() + " clicked"); });
    column->addWidget(form);

    // A toggle, sized as a QPushButton is, beside a QPushButton.
    auto* bold = new ButtonWidget(central);
    bold->setText("&Bold");
    bold->setAppearance(ButtonWidget::XPStandard);
    bold->setCheckable(true);
    auto* state = new QLabel("Bold is off");
    QObject::connect(bold, &ButtonWidget::toggled, [state](bool on) {
      state->setText(on ? "Bold is on" : "Bold is off");
      Say(state->text());
    });
    auto* quit = new QPushButton("&Quit");
    QObject::connect(quit, &QPushButton::clicked, &window, &QMainWindow::close);
    column->addWidget(bold);
    column->addWidget(state);
    column->addWidget(quit);
    column->addStretch();

    window.setCentralWidget(central);
    window.setWindowTitle("Larkspur in a Qt window");
    window.show();
    if (quitAfter >= 0) {
      // A run without a user shows the toggle at work first.
      QTimer::singleShot(quitAfter / 2, bold, &ButtonWidget::click);
      QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    }
    return app.exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qt-window: %s\n", e.what());
    return 1;
  }
}
