// The command-line program's gallery: every style in every state, composed and written as PNG.
#include <benchmark/benchmark.h>

#include <filesystem>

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
