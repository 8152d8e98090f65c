// One QApplication for the Qt tests, on the offscreen platform the tests choose themselves.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace larkspur::qt_test {

// The application, made on first use with QT_QPA_PLATFORM=offscreen (a display the machine
// may have is never touched); a failure to start fails the test that needed it.
QApplication& App();

// The widget as it appears on screen, at its device pixels: RGB values, top-down.
std::vector<uint32_t> Grab(QWidget& widget, int* width = nullptr, int* height = nullptr);
// What a shown window's backing store holds once pending repaints are done, without painting
// anything again (grab() paints, which is an expose to the buttons): RGB values, top-down.
std::vector<uint32_t> OnScreen(QWidget& window, int* width = nullptr, int* height = nullptr);
// A QImage's pixels as COLORREF values (red in the low byte).
std::vector<uint32_t> ToColorRefs(const QImage& image);

// Runs the event loop until `done` holds or `ms` of real time pass; whether it held.
template <typename Pred>
bool WaitFor(Pred done, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

}  // namespace larkspur::qt_test
