// One QApplication for the Qt tests, on the offscreen platform the tests choose themselves.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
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

}  // namespace larkspur::qt_test
