// The Qt host's costs, with the headless host's in the same run as the peer.
//
//   QtHost/paint/120x32/XPStandard      an expose of one button: the OnPaint repaint and the
//                                        widget's paint into a QImage (QWidget::render)
//   Headless/paint/120x32/XPStandard    the same repaint on the headless host (the peer)
//   Floor/QWidget::render/120x32        Qt's own part: render a widget that draws a ready image
//   Floor/QWidget::render/120x32/shaped the same widget with the XP Standard button's window mask
//   Floor/QPainter/120x32/shaped        render that widget, whose paint only opens a painter
//   Floor/render/120x32/shaped          Qt's fixed part of a shaped button's paint: render that
//                                        widget, whose paint does nothing
//   QtHost/fade/1000/round50ms          1,000 buttons fading on one shown form: the GUI thread's
//                                        CPU time of one 50 ms round of real timers, repaints of
//                                        the window included (manual time, per round)
//   .../opaque                          the same with BeTransparent false (no window masks)
//
// The application runs on the offscreen platform, so no display is needed.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <string>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "larkspur/qt/form_widget.h"
#include "tests/support/button_probe.h"

namespace larkspur {
namespace {

constexpr int32_t kXPStandard = 2;

QApplication& App() {
  static int argc = 1;
  static char name[] = "larkspur_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: among the exit handlers it would go after Qt's own globals (its input
  // devices' registry among them) and crash the program on its way out.
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// QWidget::render of `w` into a 120 x 32 RGB32 image, once per iteration.
void RenderEachIteration(benchmark::State& state, QWidget& w) {
  QImage image(120, 32, QImage::Format_RGB32);
  for (auto _ : state) {
    w.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_QtPaint(benchmark::State& state) {
  App();
  qt::FormWidget form;
  qt::ButtonWidget& w = form.addButton("Command1", 0, 0, 120, 32);
  w.button().put_Appearance(kXPStandard);
  form.show();
  QCoreApplication::processEvents();
  RenderEachIteration(state, w);  // an expose: the button repaints, then shows its surface
}
BENCHMARK(BM_QtPaint)->Name("QtHost/paint/120x32/XPStandard");

// The floor of the Qt paint: QWidget::render of a widget that only draws a ready 120 x 32
// image of the same format, without any repaint of ours; or only opens a painter; or paints
// nothing.
enum class Draw { Image, Painter, Nothing };

class ImageWidget final : public QWidget {
 public:
  explicit ImageWidget(QWidget* parent = nullptr, Draw draw = Draw::Image)
      : QWidget(parent), image_(120, 32, QImage::Format_RGB32), draw_(draw) {
    image_.fill(Qt::gray);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(120, 32);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (draw_ == Draw::Nothing) return;
    QPainter painter(this);
    if (draw_ == Draw::Image) painter.drawImage(QPointF(0, 0), image_);
  }

 private:
  QImage image_;
  Draw draw_;
};

void BM_QtPaintFloor(benchmark::State& state) {
  App();
  ImageWidget w;
  w.show();
  QCoreApplication::processEvents();
  RenderEachIteration(state, w);
}
BENCHMARK(BM_QtPaintFloor)->Name("Floor/QWidget::render/120x32");

// A widget on a form with the window mask of a 120 x 32 XP Standard button.
void QtPaintFloorShaped(benchmark::State& state, Draw draw) {
  App();
  qt::FormWidget form;
  qt::ButtonWidget& button = form.addButton("Command1", 0, 0, 120, 32);
  button.button().put_Appearance(kXPStandard);
  ImageWidget w(&form, draw);
  w.setMask(button.mask());
  button.hide();
  form.show();
  QCoreApplication::processEvents();
  RenderEachIteration(state, w);
}
void BM_QtPaintFloorShaped(benchmark::State& state) {
  QtPaintFloorShaped(state, Draw::Image);
}
void BM_QtPainterFloorShaped(benchmark::State& state) {
  QtPaintFloorShaped(state, Draw::Painter);
}
void BM_QtRenderFloorShaped(benchmark::State& state) {
  QtPaintFloorShaped(state, Draw::Nothing);
}
BENCHMARK(BM_QtPaintFloorShaped)->Name("Floor/QWidget::render/120x32/shaped");
BENCHMARK(BM_QtPainterFloorShaped)->Name("Floor/QPainter/120x32/shaped");
BENCHMARK(BM_QtRenderFloorShaped)->Name("Floor/render/120x32/shaped");

void BM_HeadlessPaint(benchmark::State& state) {
  headless::Form form(120, 32);
  headless::Site& site = form.AddControl<Button>("Command1", 0, 0, 120, 32);
  site.InitNew();
  site.As<Button>().put_Appearance(kXPStandard);
  site.Show();
  for (auto _ : state) site.Paint();
}
BENCHMARK(BM_HeadlessPaint)->Name("Headless/paint/120x32/XPStandard");

void QtFadeRound(benchmark::State& state, bool transparent) {
  App();
  constexpr int kButtons = 1000, kColumns = 25;
  qt::FormWidget form;
  form.resize(kColumns * 120, (kButtons / kColumns) * 32);
  for (int i = 0; i < kButtons; ++i)
    form.addButton("Command" + std::to_string(i + 1), (i % kColumns) * 120, (i / kColumns) * 32,
                   120, 32);
  form.show();
  QCoreApplication::processEvents();
  for (qt::ButtonWidget* b : form.buttons()) {
    if (!transparent) b->button().put_BeTransparent(kFalse);
    ButtonProbe{b->button()}.FadeCycle() = -1;  // fading without end
    b->button().StartFading();
  }
  QEventLoop loop;
  QTimer round;
  round.setTimerType(Qt::PreciseTimer);
  round.setSingleShot(true);
  QObject::connect(&round, &QTimer::timeout, &loop, &QEventLoop::quit);
  for (auto _ : state) {
    const double before = ThreadCpuSeconds();
    round.start(50);
    loop.exec();  // every button's fade tick and the repaints they cause
    state.SetIterationTime(ThreadCpuSeconds() - before);
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}
void BM_QtFadeRound(benchmark::State& state) {
  QtFadeRound(state, true);
}
void BM_QtFadeRoundOpaque(benchmark::State& state) {
  QtFadeRound(state, false);
}
BENCHMARK(BM_QtFadeRound)
    ->Name("QtHost/fade/1000/round50ms")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_QtFadeRoundOpaque)
    ->Name("QtHost/fade/1000/round50ms/opaque")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
}  // namespace larkspur
