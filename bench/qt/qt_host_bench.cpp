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
//   .../shaped                          the same in XP Standard, whose rounded corners give each
//                                        button a window mask
//   Headless/fade/1000/round50ms[/...] the peer: the same buttons on the headless host, one
//                                        50 ms step of its clock and the form composed
//   Memory/QtHost/2500buttons           heap bytes per button of a shown form of 2,500
//   Memory/Headless/2500buttons         the same on the headless host (the peer)
//
// The application runs on the offscreen platform, so no display is needed.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <string>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "larkspur/qt/form_widget.h"
#include "platform/pixel_pool.h"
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

void QtFadeRound(benchmark::State& state, bool transparent, int32_t appearance = 0) {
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
    b->button().put_Appearance(appearance);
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
void BM_QtFadeRoundShaped(benchmark::State& state) {
  QtFadeRound(state, true, kXPStandard);
}
BENCHMARK(BM_QtFadeRoundShaped)
    ->Name("QtHost/fade/1000/round50ms/shaped")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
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

// The peer of the Qt round: the same 1,000 fading buttons on the headless host, one 50 ms step
// of its clock (a fade tick and a repaint for each) and the form composed, as the window would
// be repainted.
void HeadlessFadeRound(benchmark::State& state, bool transparent, int32_t appearance = 0) {
  constexpr int kButtons = 1000, kColumns = 25;
  headless::Form form(kColumns * 120, (kButtons / kColumns) * 32);
  for (int i = 0; i < kButtons; ++i) {
    headless::Site& site = form.AddControl<Button>(
        "Command" + std::to_string(i + 1), (i % kColumns) * 120, (i / kColumns) * 32, 120, 32);
    site.InitNew();
    site.Show();
    site.As<Button>().put_Appearance(appearance);
    if (!transparent) site.As<Button>().put_BeTransparent(kFalse);
    ButtonProbe{site.As<Button>()}.FadeCycle() = -1;  // fading without end
    site.As<Button>().StartFading();
  }
  std::vector<uint32_t> window;
  for (auto _ : state) {
    const double before = ThreadCpuSeconds();
    form.Advance(50);
    form.ComposeInto(window);
    state.SetIterationTime(ThreadCpuSeconds() - before);
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}
void BM_HeadlessFadeRound(benchmark::State& state) {
  HeadlessFadeRound(state, true);
}
void BM_HeadlessFadeRoundOpaque(benchmark::State& state) {
  HeadlessFadeRound(state, false);
}
void BM_HeadlessFadeRoundShaped(benchmark::State& state) {
  HeadlessFadeRound(state, true, kXPStandard);
}
BENCHMARK(BM_HeadlessFadeRoundShaped)
    ->Name("Headless/fade/1000/round50ms/shaped")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_HeadlessFadeRound)
    ->Name("Headless/fade/1000/round50ms")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_HeadlessFadeRoundOpaque)
    ->Name("Headless/fade/1000/round50ms/opaque")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// 2,500 buttons of 120 x 32 on one shown form, 50 to a row: the heap bytes each holds on the Qt
// host (widget, site, button, surface, window mask, what Qt keeps per widget) and on the
// headless one, in the same run; surface_bytes is what its surface alone takes.
constexpr int kMemoryButtons = 2500, kMemoryColumns = 50;

double HeapBytes() {
  return double(mallinfo2().uordblks) + double(larkspur::platform::ArenaBytes());
}

void BM_QtButtonsMemory(benchmark::State& state) {
  App();
  double perButton = 0;
  for (auto _ : state) {
    const double before = HeapBytes();
    {
      qt::FormWidget form;
      form.resize(kMemoryColumns * 120, (kMemoryButtons / kMemoryColumns) * 32);
      for (int i = 0; i < kMemoryButtons; ++i)
        form.addButton("Command" + std::to_string(i + 1), (i % kMemoryColumns) * 120,
                       (i / kMemoryColumns) * 32, 120, 32);
      form.show();
      QCoreApplication::processEvents();
      perButton = (HeapBytes() - before) / kMemoryButtons;
      state.PauseTiming();
    }
    QCoreApplication::processEvents();  // the deferred deletions
    state.ResumeTiming();
  }
  state.counters["bytes_per_button"] = perButton;
  state.counters["surface_bytes"] = 120.0 * 32 * 4;
}
BENCHMARK(BM_QtButtonsMemory)->Name("Memory/QtHost/2500buttons")->Iterations(2);

void BM_HeadlessButtonsMemory(benchmark::State& state) {
  double perButton = 0;
  for (auto _ : state) {
    const double before = HeapBytes();
    {
      headless::Form form(kMemoryColumns * 120, (kMemoryButtons / kMemoryColumns) * 32);
      for (int i = 0; i < kMemoryButtons; ++i) {
        headless::Site& site =
            form.AddControl<Button>("Command" + std::to_string(i + 1), (i % kMemoryColumns) * 120,
                                    (i / kMemoryColumns) * 32, 120, 32);
        site.InitNew();
        site.Show();
      }
      perButton = (HeapBytes() - before) / kMemoryButtons;
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["bytes_per_button"] = perButton;
  state.counters["surface_bytes"] = 120.0 * 32 * 4;
}
BENCHMARK(BM_HeadlessButtonsMemory)->Name("Memory/Headless/2500buttons")->Iterations(2);

}  // namespace
}  // namespace larkspur
