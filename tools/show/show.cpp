// `larkspur show`: a form file as a window on the Qt host, with every event it raises.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QShortcut>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "larkspur/formfile.h"
#include "larkspur/qt/form_widget.h"
#include "tools/canvas.h"
#include "tools/commands.h"
#include "tools/event_line.h"
#include "tools/qt_start.h"

namespace larkspur::cli {

namespace {

// Each line goes out at once, so a program reading the output sees events as they happen.
void PrintEvents(qt::FormWidget& form, const QElapsedTimer& clock, const EventNames& events) {
  // The slots outlive this loop, so each one copies the button's name, while clock and events are
  // held by reference and read again at every event.
  for (qt::ButtonWidget* b : form.buttons()) {
    const std::string name = b->name();
    auto print = [&clock, &events, name](std::string_view event, const nlohmann::json& args) {
      if (Prints(events, event))
        std::cout << EventLine(clock.elapsed(), name, event, args) << std::endl;
    };
    using W = qt::ButtonWidget;
    QObject::connect(b, &W::onClick, [print] { print("Click", nlohmann::json::object()); });
    QObject::connect(b, &W::onDblClick, [print] { print("DblClick", nlohmann::json::object()); });
    QObject::connect(b, &W::onFadeCycleEnd,
                     [print] { print("FadeCycleEnd", nlohmann::json::object()); });
    QObject::connect(b, &W::onMouseOver, [print] { print("MouseOver", nlohmann::json::object()); });
    QObject::connect(b, &W::onMouseOut, [print] { print("MouseOut", nlohmann::json::object()); });
    QObject::connect(b, &W::onKeyDown, [print](int code, int shift) {
      print("KeyDown", KeyArgs(int16_t(code), int16_t(shift)));
    });
    QObject::connect(b, &W::onKeyUp, [print](int code, int shift) {
      print("KeyUp", KeyArgs(int16_t(code), int16_t(shift)));
    });
    QObject::connect(b, &W::onKeyPress,
                     [print](int ascii) { print("KeyPress", KeyAsciiArgs(int16_t(ascii))); });
    // Builds one slot per mouse event. The slot keeps only the event's pointer, which stays valid
    // because the callers pass string literals.
    auto mouse = [print](const char* event) {
      return [print, event](int button, int shift, float x, float y) {
        print(event, MouseArgs(int16_t(button), int16_t(shift), x, y));
      };
    };
    QObject::connect(b, &W::onMouseDown, mouse("MouseDown"));
    QObject::connect(b, &W::onMouseMove, mouse("MouseMove"));
    QObject::connect(b, &W::onMouseUp, mouse("MouseUp"));
    // Host failures skip the event filter and go to stderr, so stdout carries event lines only.
    QObject::connect(b, &W::hostFailure, [name](const QString& notification, const QString& what) {
      std::cerr << "larkspur: " << name << ": " << notification.toStdString() << ": "
                << what.toStdString() << std::endl;
    });
  }
}

// Grabs the window with its child widgets. The size comes from the image and not the widget, since
// on a scaled display the grab is in device pixels and can be larger than the window.
void WriteScreenshot(QWidget& window, const std::string& path) {
  const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(image.width()) * size_t(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    // Format_RGB32 stores one 32-bit QRgb per pixel, which makes this cast valid.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // QRgb holds red in the high colour byte and RGB() puts it in the low one, so the channels are
    // repacked: 0xff102030 becomes 0x00302010.
    for (int x = 0; x < image.width(); ++x)
      pixels.push_back(RGB(uint8_t(qRed(row[x])), uint8_t(qGreen(row[x])), uint8_t(qBlue(row[x]))));
  }
  WritePng(path, image.width(), image.height(), pixels.data(), 1);
}

}  // namespace

int RunShow(const ShowOptions& options, int argc, char** argv) {
  // The file is checked before a display is opened, so a bad form gives its one-line message
  // (as `render` does) even where there is no display.
  formfile::LoadOptions check;
  check.show = false;
  (void)formfile::LoadForm(options.form, check);
  // This tests only that a variable exists. A display that is named but cannot be reached shows up
  // later, when QApplication is constructed.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
      !std::getenv("WAYLAND_DISPLAY"))
    throw CommandError("no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen for none");

  // Declared before the form so that it is destroyed after it, as widgets need a living
  // QApplication. It sits outside the block because the guard covers construction alone.
  std::unique_ptr<QApplication> app;
  {
    tools::DisplayGuard guard("larkspur");
    app = std::make_unique<QApplication>(argc, argv);
  }
  qt::FormWidget form(options.form);
  QElapsedTimer clock;
  clock.start();
  PrintEvents(form, clock, options.events);
  // Ctrl+W closes the window as the window manager's close does; the last window closed ends
  // the program.
  QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
  // Ctrl+W is added only where the platform's own close keys lack it, so it is never listed twice.
  if (!closeKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
    closeKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_W));
  // The form is the parent and deletes the shortcut.
  auto* close = new QShortcut(&form);
  close->setKeys(closeKeys);
  QObject::connect(close, &QShortcut::activated, &form, &QWidget::close);
  form.show();

  // An exception must not pass through Qt's event loop, so the timer stores the message here and
  // it is thrown once exec() has returned.
  std::string failure;
  if (options.quitAfterMs) {
    // The screenshot is taken only when this timer fires: closing the window first ends the loop
    // without one. A failed screenshot still reaches quit().
    QTimer::singleShot(*options.quitAfterMs, &form, [&] {
      if (options.screenshot) {
        try {
          WriteScreenshot(form, *options.screenshot);
        } catch (const std::exception& e) {
          failure = e.what();
        }
      }
      app->quit();
    });
  }
  app->exec();
  if (!failure.empty()) throw CommandError(failure);
  return 0;
}

}  // namespace larkspur::cli
