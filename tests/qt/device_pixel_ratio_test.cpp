// A button at device-pixel ratios 0.5, 0.75, 0.9, 1, 1.25, 1.5 and 2: the surface is the widget's
// size in device pixels, drawn for the screen's real resolution, and shown one surface pixel to
// one device pixel, so it looks exactly like the headless host's drawing at that resolution.
// Below 1 Qt paints without scaling and clips a widget to its rounded device rectangle; the
// window still shows every button whole, in its place, and the form round it.
//
// Qt takes the ratio (QT_SCALE_FACTOR) when the application starts, so each ratio other than the
// one of this process runs in a child process of this test program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <cmath>
#include <string>

#include "larkspur/headless/form.h"
#include "larkspur/qt/conversions.h"
#include "larkspur/qt/form_widget.h"
#include "qt_app.h"

namespace larkspur::qt_test {
namespace {

constexpr char kChildVariable[] = "LARKSPUR_QT_DPR_CHILD";

// Everything checked at the ratio this process runs at.
void CheckAtThisRatio(double asked) {
  App();
  qt::FormWidget form96;  // on a form, which keeps the focus away from the button
  qt::ButtonWidget& w = form96.addButton("Command1", 0, 0, 90, 30);
  w.button().put_Appearance(3);  // an XP style: one-pixel lines and a caption
  form96.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form96));
  ASSERT_NEAR(w.devicePixelRatioF(), asked, 1e-4);
  const double ratio = w.devicePixelRatioF();  // 0.9 is 0.899994 to Qt
  const int width = int(std::lround(90 * ratio)), height = int(std::lround(30 * ratio));
  ASSERT_EQ(w.surfaceWidth(), width);
  ASSERT_EQ(w.surfaceHeight(), height);
  const int dpi = int(std::lround(w.logicalDpiY() * ratio));
  EXPECT_EQ(w.surfaceDpi(), dpi);

  // The headless host draws the same button at that size and resolution.
  headless::Form form(width, height, dpi);
  headless::Site& site = form.AddControl<Button>("Command1", 0, 0, width, height);
  site.InitNew();
  site.As<Button>().put_Appearance(3);
  site.Show();
  const std::vector<uint32_t> expected = site.SurfacePixels();

  int gw = 0, gh = 0;
  const std::vector<uint32_t> shown = Grab(w, &gw, &gh);
  ASSERT_EQ(gw, width);
  ASSERT_EQ(gh, height);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(shown[i], expected[i]) << "first differing device pixel at " << i % size_t(width)
                                     << "," << i / size_t(width);

  // Mouse positions arrive in the surface's (device) pixels.
  float x = -1, y = -1;
  QObject::connect(&w, &qt::ButtonWidget::onMouseDown, [&](int, int, float mx, float my) {
    x = mx;
    y = my;
  });
  QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_EQ(x, float(std::floor(20 * ratio)));
  EXPECT_EQ(y, float(std::floor(10 * ratio)));
  QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));

  // In a window, away from the form's corner: what the window shows is the button's surface in
  // the device pixels its edges fall on, and the form's colour everywhere else.
  qt::FormWidget placed;
  placed.resize(160, 60);
  placed.setBackColor(qt::toQColor(0x30A050));
  qt::ButtonWidget& b = placed.addButton("Command1", 8, 8, 96, 32);
  b.button().put_Appearance(3);
  placed.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&placed));
  const QRect device(QPoint(qRound(8 * ratio), qRound(8 * ratio)),
                     QPoint(qRound(104 * ratio) - 1, qRound(40 * ratio) - 1));
  ASSERT_EQ(b.surfaceWidth(), device.width());
  ASSERT_EQ(b.surfaceHeight(), device.height());
  const SurfacePixels surface = b.pixels();
  auto check = [&](const std::vector<uint32_t>& shown, int sw, int sh) {
    ASSERT_EQ(sw, int(std::lround(160 * ratio)));
    ASSERT_EQ(sh, int(std::lround(60 * ratio)));
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) {
        const uint32_t want =
            device.contains(x, y)
                ? surface.data[(y - device.top()) * surface.width + (x - device.left())] & 0xFFFFFF
                : 0x30A050u;
        ASSERT_EQ(shown[size_t(y) * size_t(sw) + size_t(x)], want)
            << "first differing device pixel at " << x << "," << y;
      }
  };
  int sw = 0, sh = 0;
  {
    SCOPED_TRACE("grabbed");
    const std::vector<uint32_t> grabbed = Grab(placed, &sw, &sh);
    check(grabbed, sw, sh);
  }
  if (ratio <= 1) {  // the offscreen platform reads its backing store in device pixels up to 1
    SCOPED_TRACE("the window's backing store");
    const std::vector<uint32_t> window = OnScreen(placed, &sw, &sh);
    check(window, sw, sh);
  }
}

TEST(DevicePixelRatio, DrawsAtDevicePixelsAtEveryRatio) {
  if (const char* child = std::getenv(kChildVariable)) {
    CheckAtThisRatio(std::atof(child));
    return;
  }
  CheckAtThisRatio(1.0);
  for (const char* ratio : {"0.5", "0.75", "0.9", "1.25", "1.5", "2"}) {
    SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + ratio);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", ratio);
    env.insert(kChildVariable, ratio);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DevicePixelRatio.DrawsAtDevicePixelsAtEveryRatio"});
    ASSERT_TRUE(child.waitForStarted(10000)) << "the child did not start: "
                                             << child.errorString().toStdString();
    const bool ended = child.waitForFinished(60000);
    const std::string output = child.readAll().toStdString();
    if (!ended) child.kill();  // our own child, by its handle
    ASSERT_TRUE(ended) << "the child did not finish:\n" << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
  }
}

}  // namespace
}  // namespace larkspur::qt_test
