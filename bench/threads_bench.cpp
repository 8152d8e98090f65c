// The same work on 1, 2, 4 and 8 threads at once, each thread with forms of its own. The
// library's tables, pools and caches are shared by every thread; this shows what sharing them
// costs when the threads work at once.
//
//   Threads/Redraw/<style>/120x32/threads:N   repaints of one button per thread
//   Threads/FormLife/toolbar/threads:N        a form with seven pictures loaded from its file,
//                                             every button clicked and fading through 300 ms,
//                                             composed and destroyed
//
// items_per_second is the throughput of all threads together: compare threads:N with N times
// threads:1 of the same run, on at least N cores of their own (taskset -c with N cores).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/rig.h"
#include "larkspur/formfile.h"

namespace larkspur {
namespace {

void BM_ThreadsRedraw(benchmark::State& state, int32_t style) {
  bench::Rig rig(style, 120, 32, /*hover=*/false);
  rig.probe.Redraw();  // the first repaint opens the font and fills this thread's pools
  for (auto _ : state) {
    rig.probe.Redraw();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ThreadsFormLife(benchmark::State& state) {
  const std::filesystem::path file =
      std::filesystem::path(LARKSPUR_SOURCE_DIR) / "examples" / "toolbar.json";
  for (auto _ : state) {
    formfile::FormDocument document = formfile::LoadForm(file);
    headless::Form& form = *document.form;
    for (const formfile::FormDocument::Entry& entry : document.controls) {
      form.Click(*entry.site);
      entry.site->As<Button>().StartFading();
    }
    form.Advance(300);
    benchmark::DoNotOptimize(form.Compose());
  }
  state.SetItemsProcessed(state.iterations());
}

int Register() {
  for (int32_t style : {2, 0}) {
    benchmark::RegisterBenchmark(
        (std::string("Threads/Redraw/") + bench::kStyleNames[style] + "/120x32").c_str(),
        BM_ThreadsRedraw, style)
        ->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
  }
  benchmark::RegisterBenchmark("Threads/FormLife/toolbar", BM_ThreadsFormLife)
      ->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
  return 0;
}

[[maybe_unused]] const int registered = Register();

}  // namespace
}  // namespace larkspur
