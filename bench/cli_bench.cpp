// The command-line program: its gallery (every style in every state, composed and written as
// PNG) and a long play with its animation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/commands.h"

namespace {

void BM_Gallery(benchmark::State& state) {
  larkspur::cli::GalleryOptions options;
  options.output = (std::filesystem::temp_directory_path() / "larkspur-bench-gallery.png").string();
  for (auto _ : state) benchmark::DoNotOptimize(larkspur::cli::RunGallery(options));
  std::filesystem::remove(options.output);
}
BENCHMARK(BM_Gallery)->Name("Gallery/full")->Unit(benchmark::kMillisecond);

}  // namespace

// An endless caption fade played for range(0) seconds of the form's clock, with its animation
// (range(1) = 1) or without (the floor). peak_kB is the most memory the run held above what was
// resident before it: with the animation streamed to the encoder it stays flat whatever the
// length.
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

void BM_PlayFade(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "larkspur-bench-play";
  fs::create_directories(dir);
  std::ofstream(dir / "fade.json") << R"({"form": {"width": 200, "height": 60},
    "controls": [{"type": "Larkspur.Button", "name": "Pulse", "left": 20, "top": 10,
      "width": 160, "height": 40, "properties": {"Caption": "Fading caption",
      "FadeColorStart": 8388608, "FadeColorEnd": 255, "FadeStep": 10, "FadeCycle": 0,
      "FadeEvent": "By Methods Fade"}}]})";
  std::ofstream script(dir / "fade.play");
  script << "call Pulse StartFading\n";
  for (int64_t left = state.range(0) * 1000; left > 0; left -= 600000)
    script << "wait " << std::min<int64_t>(left, 600000) << "\n";
  script.close();
  larkspur::cli::PlayOptions options;
  options.form = (dir / "fade.json").string();
  options.script = (dir / "fade.play").string();
  if (state.range(1)) options.gif = (dir / "fade.gif").string();
  long peak = 0;
  for (auto _ : state) {
    // Writing 5 to clear_refs starts the peak (VmHWM) afresh from what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS:");
    benchmark::DoNotOptimize(larkspur::cli::RunPlay(options));
    peak = std::max(peak, StatusKb("VmHWM:") - before);
  }
  state.counters["peak_kB"] = double(peak);
  fs::remove_all(dir);
}
BENCHMARK(BM_PlayFade)
    ->Name("Play/fade")
    ->ArgNames({"seconds", "gif"})
    ->ArgsProduct({{60, 600}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
