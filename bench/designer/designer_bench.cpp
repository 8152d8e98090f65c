// The designer with a large form: opening it in the whole window (document, canvas and
// property browser, painted) and moving every button by one arrow-key step (the move, its undo
// step, the browser and the repaint). Runs under the offscreen platform unless one is set.
//
//   Designer/open/N             the window opens a form file of N buttons and paints
//   Designer/arrowMove/N        all N selected, one arrow key: move, undo step, browser, paint
//                               (right, then left: the steps merge, as repeated nudges do)
//   Designer/arrowMoveSteps/N   the same, each key a step of its own (move and resize in turn)
//   Designer/memory/N           the process's resident memory after opening a form of N
//                               buttons and after 1,000 nudges of all of them, each a step of
//                               its own: counters open_MB, after_MB, peak_MB and after/open,
//                               and in_use_MB once the allocator has returned its free pages
//   Floor/document/open/N       the form file loaded into a document alone (no window)
//   Floor/document/move/N       the N buttons moved, the form's text taken and the form
//                               composed, without the window: what a step cannot do without
#include <QApplication>
#include <QKeyEvent>
#include <malloc.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/designer/big_form.h"
#include "tools/designer/main_window.h"

namespace larkspur::designer {
namespace {

namespace fs = std::filesystem;

fs::path WriteForm(int count) {
  const fs::path file = fs::temp_directory_path() /
                        ("larkspur-designer-bench-" + std::to_string(count) + ".json");
  std::ofstream(file) << FormOfButtons(count);
  return file;
}

// One window for every case, as a user keeps one open; made on first use, after the application.
std::unique_ptr<MainWindow> window;

MainWindow& Window() {
  if (!window) {
    window = std::make_unique<MainWindow>();
    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();
  }
  return *window;
}

void Open(benchmark::State& state) {
  const fs::path file = WriteForm(int(state.range(0)));
  MainWindow& w = Window();
  for (auto _ : state) {
    if (!w.OpenFile(QString::fromStdString(file.string()))) {
      state.SkipWithError("the form did not open");
      break;
    }
    w.repaint();
  }
  fs::remove(file);
}
BENCHMARK(Open)->Name("Designer/open")->Arg(1000)->Unit(benchmark::kMillisecond);

void ArrowMove(benchmark::State& state) {
  const fs::path file = WriteForm(int(state.range(0)));
  MainWindow& w = Window();
  if (!w.OpenFile(QString::fromStdString(file.string()))) {
    state.SkipWithError("the form did not open");
    return;
  }
  fs::remove(file);
  w.canvas()->setFocus();
  w.canvas()->SelectAll();
  QCoreApplication::processEvents();
  int direction = 1;
  int steps = 0;
  for (auto _ : state) {
    // Right, then left: the form stays where it is over any number of steps.
    QKeyEvent press(QEvent::KeyPress, direction > 0 ? Qt::Key_Right : Qt::Key_Left,
                    Qt::NoModifier);
    QApplication::sendEvent(w.canvas(), &press);
    w.repaint();
    direction = -direction;
    if (++steps % 64 == 0) {
      // As the first version of this benchmark did, so that the figures compare across versions
      // (the history now keeps itself within its budget).
      state.PauseTiming();
      w.undoStack().clear();
      state.ResumeTiming();
    }
  }
  w.undoStack().setClean();
}
BENCHMARK(ArrowMove)->Name("Designer/arrowMove")->Arg(1000)->Unit(benchmark::kMillisecond);

// Right, Shift+Right, Left, Shift+Left: move and resize in turn, so no two steps in a row
// merge, and the form is back where it was every four.
void NudgeAsSteps(MainWindow& w, int step) {
  const bool resize = step % 2 == 1;
  const bool right = step % 4 < 2;
  QKeyEvent press(QEvent::KeyPress, right ? Qt::Key_Right : Qt::Key_Left,
                  resize ? Qt::ShiftModifier : Qt::NoModifier);
  QApplication::sendEvent(w.canvas(), &press);
}

void ArrowMoveSteps(benchmark::State& state) {
  const fs::path file = WriteForm(int(state.range(0)));
  MainWindow& w = Window();
  if (!w.OpenFile(QString::fromStdString(file.string()))) {
    state.SkipWithError("the form did not open");
    return;
  }
  fs::remove(file);
  w.canvas()->setFocus();
  w.canvas()->SelectAll();
  QCoreApplication::processEvents();
  int steps = 0;
  for (auto _ : state) {
    NudgeAsSteps(w, steps++);
    w.repaint();
  }
  state.counters["kept_steps"] = w.undoStack().count();
  w.undoStack().setClean();
}
BENCHMARK(ArrowMoveSteps)->Name("Designer/arrowMoveSteps")->Arg(1000)->Unit(benchmark::kMillisecond);

// Resident and peak memory of this process, in MB, as the kernel counts them.
double ProcessMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
  return 0;
}

void Memory(benchmark::State& state) {
  const fs::path file = WriteForm(int(state.range(0)));
  MainWindow& w = Window();
  for (auto _ : state) {
    w.undoStack().setClean();
    if (!w.OpenFile(QString::fromStdString(file.string()))) {
      state.SkipWithError("the form did not open");
      break;
    }
    w.repaint();
    QCoreApplication::processEvents();
    const double open = ProcessMegabytes("VmRSS:");
    w.canvas()->setFocus();
    w.canvas()->SelectAll();
    for (int i = 0; i < 1000; ++i) {
      NudgeAsSteps(w, i);
      if (i % 50 == 0) w.repaint();
    }
    QCoreApplication::processEvents();
    const double after = ProcessMegabytes("VmRSS:");
    // What is left once the allocator has handed its free pages back: the memory in use.
    malloc_trim(0);
    state.counters["in_use_MB"] = ProcessMegabytes("VmRSS:");
    state.counters["open_MB"] = open;
    state.counters["after_MB"] = after;
    state.counters["peak_MB"] = ProcessMegabytes("VmHWM:");
    state.counters["after/open"] = after / open;
    state.counters["kept_steps"] = w.undoStack().count();
    state.counters["history_MB"] = double(w.history().Bytes()) / (1 << 20);
  }
  fs::remove(file);
  w.undoStack().setClean();
}
// Run first in a process of its own to read the figures of one form: --benchmark_filter=memory
BENCHMARK(Memory)->Name("Designer/memory")->Arg(2500)->Iterations(1)->Unit(benchmark::kSecond);

void DocumentOpen(benchmark::State& state) {
  const fs::path file = WriteForm(int(state.range(0)));
  for (auto _ : state) {
    Document document(file);
    benchmark::DoNotOptimize(document.Buttons().size());
  }
  fs::remove(file);
}
BENCHMARK(DocumentOpen)->Name("Floor/document/open")->Arg(1000)->Unit(benchmark::kMillisecond);

void DocumentMove(benchmark::State& state) {
  const fs::path file = WriteForm(int(state.range(0)));
  Document document(file);
  fs::remove(file);
  int direction = 1;
  for (auto _ : state) {
    for (headless::Site* site : document.Buttons()) {
      Rect r = Document::Bounds(*site);
      r.left += direction;
      document.SetBounds(*site, r);
    }
    benchmark::DoNotOptimize(document.Snapshot().size());
    benchmark::DoNotOptimize(document.form().Compose().data());
    direction = -direction;
  }
}
BENCHMARK(DocumentMove)->Name("Floor/document/move")->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace larkspur::designer

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (auto& window = larkspur::designer::window) {
    window->undoStack().setClean();  // no question when it goes
    window.reset();
  }
  return 0;
}
