/*
 * Holds the QApplication that the Qt tests share and turns painted widgets into pixel vectors.
 * App() fills a pointer kept in a gtest environment, so the application is built on first use and
 * destroyed in gtest's global tear-down. Grab and OnScreen obtain their images differently, but
 * both finish in ToColorRefs, so their pixels compare value by value.
 */
#include "qt_app.h"

#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <memory>

namespace larkspur::qt_test {

namespace {

struct AppEnvironment : ::testing::Environment {
  std::unique_ptr<QApplication> app;
  void TearDown() override { app.reset(); }
};

// Registered during static initialization, before the tests run; gtest owns the object and deletes
// it.
AppEnvironment* environment = static_cast<AppEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new AppEnvironment));

}  // namespace

QApplication& App() {
  if (!environment->app) {
    // Must come before the constructor below, which reads the variable to pick the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "larkspur_tests_qt";
    static char* argv[] = {name, nullptr};
    environment->app = std::make_unique<QApplication>(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      ADD_FAILURE() << "the Qt tests need the offscreen platform, got "
                    << QGuiApplication::platformName().toStdString();
  }
  return *environment->app;
}

std::vector<uint32_t> ToColorRefs(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  std::vector<uint32_t> out;
  out.reserve(size_t(rgb.width()) * size_t(rgb.height()));
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    // QRgb has red in the high colour byte, COLORREF in the low one: 0xFF102030 becomes
    // 0x00302010.
    for (int x = 0; x < rgb.width(); ++x)
      out.push_back(uint32_t(qRed(row[x])) | (uint32_t(qGreen(row[x])) << 8) |
                    (uint32_t(qBlue(row[x])) << 16));
  }
  return out;
}

std::vector<uint32_t> Grab(QWidget& widget, int* width, int* height) {
  const QImage image = widget.grab().toImage();
  if (width) *width = image.width();
  if (height) *height = image.height();
  return ToColorRefs(image);
}

std::vector<uint32_t> OnScreen(QWidget& window, int* width, int* height) {
  QCoreApplication::processEvents();
  const QImage image = window.screen()->grabWindow(window.winId()).toImage();
  if (image.isNull()) ADD_FAILURE() << "the window's backing store could not be read";
  if (width) *width = image.width();
  if (height) *height = image.height();
  return ToColorRefs(image);
}

}  // namespace larkspur::qt_test
