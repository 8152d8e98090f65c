// What a form of many buttons costs, in time and in memory.
//
//   Form/10000buttons/load+render      `larkspur render` of a form file of 10,000 buttons of
//                                       120 x 32 (overlapping, on a 1320 x 632 form): read, load,
//                                       show, compose and write the PNG. peak_MB is the most
//                                       memory the run held above what was resident before it;
//                                       floor_MB the bytes of the buttons' surfaces and the form's
//                                       image, which a run cannot do without; peak/floor their
//                                       ratio.
//   Memory/button/never-shown/opaque    heap bytes a button loaded from a form file holds, site
//                                       and control included, before it is shown
//   .../never-shown/transparent         the same for a transparent one, which the control's own
//                                       load step draws (and so gives a surface) before any show
//   Memory/button/shown/120x32          a transparent button shown, drawn and composed once (so
//                                       holding its shape),
//                                       beside surface_bytes, its surface's 120 * 32 * 4 bytes
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "larkspur/formfile.h"
#include "larkspur/headless/form.h"
#include "platform/pixel_pool.h"
#include "tools/commands.h"

namespace {

namespace fs = std::filesystem;

constexpr int kButtons = 10000, kColumns = 100, kWidth = 120, kHeight = 32;
constexpr int kFormWidth = 1320, kFormHeight = 632;

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

// The form file: buttons 12 pixels apart across and 6 down, each with a caption of its own.
fs::path WriteForm(const fs::path& dir) {
  fs::create_directories(dir);
  const fs::path path = dir / "form10000.json";
  std::ofstream out(path);
  out << R"({"form": {"width": )" << kFormWidth << R"(, "height": )" << kFormHeight
      << R"(}, "controls": [)";
  for (int i = 0; i < kButtons; ++i) {
    out << (i ? "," : "") << R"({"type": "Larkspur.Button", "name": "Command)" << i + 1
        << R"(", "left": )" << (i % kColumns) * 12 << R"(, "top": )" << (i / kColumns) * 6
        << R"(, "width": )" << kWidth << R"(, "height": )" << kHeight
        << R"(, "properties": {"Caption": "Button )" << i + 1 << R"("}})";
  }
  out << "]}";
  return path;
}

void BM_FormLoadAndRender(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "larkspur-bench-form10000";
  larkspur::cli::RenderOptions options;
  options.form = WriteForm(dir).string();
  options.output = (dir / "form.png").string();
  long peak = 0;
  for (auto _ : state) {
    // What the last run freed goes back to the system, and writing 5 to clear_refs starts the
    // peak (VmHWM) afresh from what is resident now.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS:");
    benchmark::DoNotOptimize(larkspur::cli::RunRender(options));
    peak = std::max(peak, StatusKb("VmHWM:") - before);
  }
  const double floor =
      (double(kButtons) * kWidth * kHeight + double(kFormWidth) * kFormHeight) * 4 / 1e6;
  state.counters["peak_MB"] = double(peak) * 1024 / 1e6;
  state.counters["floor_MB"] = floor;
  state.counters["peak/floor"] = double(peak) * 1024 / 1e6 / floor;
  fs::remove_all(dir);
}
BENCHMARK(BM_FormLoadAndRender)
    ->Name("Form/10000buttons/load+render")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Heap bytes in use, as the allocator counts them, and the pixel blocks it does not see.
double HeapBytes() {
  return double(mallinfo2().uordblks) + double(larkspur::platform::ArenaBytes());
}

// 1,000 buttons of 120 x 32 loaded from a form file, opaque or transparent, shown or not: the
// heap bytes each holds, site, control and surface included. A loaded transparent button is
// drawn by the control's own load step before it is ever shown, so it holds its surface then.
void ButtonBytes(benchmark::State& state, bool transparent, bool shown) {
  constexpr int kCount = 1000;
  std::string text = R"({"form": {"width": 120, "height": 32}, "controls": [)";
  for (int i = 0; i < kCount; ++i)
    text += std::string(i ? "," : "") + R"({"type": "Larkspur.Button", "name": "Command)" +
            std::to_string(i + 1) +
            R"(", "width": 120, "height": 32, "properties": {"Caption": "OK", "BeTransparent": )" +
            (transparent ? "true" : "false") + "}}";
  text += "]}";
  larkspur::formfile::LoadOptions options;
  options.show = shown;
  double perButton = 0;
  for (auto _ : state) {
    const double before = HeapBytes();
    larkspur::formfile::FormDocument document =
        larkspur::formfile::ParseForm(text, ".", "form.json", options);
    // Composed once, as a window would show it: a shown transparent button keeps its shape.
    if (shown) benchmark::DoNotOptimize(document.form->Compose());
    perButton = (HeapBytes() - before) / kCount;
    state.PauseTiming();
    document = {};
    state.ResumeTiming();
  }
  state.counters["bytes_per_button"] = perButton;
  state.counters["surface_bytes"] = double(kWidth) * kHeight * 4;
}
void BM_ButtonNeverShownOpaque(benchmark::State& state) {
  ButtonBytes(state, false, false);
}
void BM_ButtonNeverShown(benchmark::State& state) {
  ButtonBytes(state, true, false);
}
void BM_ButtonShown(benchmark::State& state) {
  ButtonBytes(state, true, true);
}
BENCHMARK(BM_ButtonNeverShownOpaque)->Name("Memory/button/never-shown/opaque")->Iterations(3);
BENCHMARK(BM_ButtonNeverShown)->Name("Memory/button/never-shown/transparent")->Iterations(3);
BENCHMARK(BM_ButtonShown)->Name("Memory/button/shown/120x32")->Iterations(3);

}  // namespace
