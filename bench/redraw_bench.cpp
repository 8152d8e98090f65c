// Full repaints of one button on the headless host, against the floor of touching the same
// pixels: a memset, and a memset and a memcpy, of a surface of the button's size.
//
//   Redraw/<style>/<W>x<H>/released        every style at 16x16, 120x32, 400x100, 1920x1080 and
//                                          3840x2160; caption "&Open", a 16 x 16 bitmap
//   Redraw/<style>/<W>x<H>/hover           XP Standard and Office 2003 at 120x32, 240x64 (120 x 32
//                                          at twice the resolution), 400x100 and 1920x1080; every
//                                          style at 120x32
//   Floor/memset/<W>x<H>                   the surface's bytes written once
//   Floor/memset+memcpy/<W>x<H>            the same bytes written twice, once read
//   Layer/<style>/120x32/<layer>           one layer alone: background, border, picture,
//                                          caption, focus
//
// Quote the ratio of a repaint to the floor of its size from the same run. Under
// `valgrind --tool=callgrind --instr-atstart=no` only the warm repaints of Redraw are counted.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/rig.h"

namespace larkspur {
namespace {

using bench::kStyleNames;
using bench::Rig;

void BM_Redraw(benchmark::State& state, int32_t style, int width, int height, bool hover) {
  Rig rig(style, width, height, hover);
  const platform::ObjectCounts before = platform::LiveObjects();
  rig.probe.Redraw();  // the first repaint opens the font and fills the pools
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    rig.probe.Redraw();
    benchmark::ClobberMemory();
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  if (!(platform::LiveObjects() == before)) state.SkipWithError("a repaint leaked objects");
  state.SetItemsProcessed(state.iterations());
  state.counters["ns/pixel"] =
      benchmark::Counter(double(width) * height, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

// One layer of the repaint on its own, drawing into an off-screen surface made the way Redraw
// makes it, to show where a repaint's time goes.
enum class Layer { Background, Border, Picture, Caption, Focus };
void BM_Layer(benchmark::State& state, int32_t style, int width, int height, Layer layer) {
  Rig rig(style, width, height, /*hover=*/false);
  rig.probe.HasFocus() = kTrue;  // so that the focus layer draws its mark
  const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
  const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(rig.site.hDC(), width, height);
  const gdi::HBITMAP kept = gdi::SelectObject(dc, bitmap);
  rig.probe.DrawDC() = dc;
  rig.probe.DrawPicture();  // the caption reads the layout the picture layer leaves
  for (auto _ : state) {
    switch (layer) {
      case Layer::Background:
        rig.probe.DrawBackground();
        break;
      case Layer::Border:
        rig.probe.DrawBorder();
        break;
      case Layer::Picture:
        rig.probe.DrawPicture();
        break;
      case Layer::Caption:
        rig.probe.DrawCaption();
        break;
      case Layer::Focus:
        rig.probe.DrawFocus();
        break;
    }
    benchmark::ClobberMemory();
  }
  gdi::SelectObject(dc, kept);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
}

// The floors: a surface's bytes set once, as the least any repaint of the surface writes; and
// set once and copied once, as the least a repaint through an off-screen surface does (fill it,
// copy it to the host).
void BM_FloorMemset(benchmark::State& state, int width, int height) {
  const size_t bytes = size_t(width) * size_t(height) * 4;
  std::vector<uint8_t> a(bytes);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(a.data(), value++, bytes);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns/pixel"] =
      benchmark::Counter(double(width) * height, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_Floor(benchmark::State& state, int width, int height) {
  const size_t bytes = size_t(width) * size_t(height) * 4;
  std::vector<uint8_t> a(bytes), b(bytes);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(a.data(), value++, bytes);
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns/pixel"] =
      benchmark::Counter(double(width) * height, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

std::string Size(int w, int h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

int Register() {
  struct Case {
    int w, h;
    std::vector<int32_t> released;  // styles drawn released
    std::vector<int32_t> hover;     // styles drawn hovered
  };
  const std::vector<int32_t> every = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Case cases[] = {
      {16, 16, every, {}},
      {120, 32, every, every},
      {240, 64, {2, 6}, {2, 6}},
      {400, 100, every, {2, 6}},
      {1920, 1080, every, {2, 6}},
      {3840, 2160, every, {}},
  };
  const std::pair<const char*, Layer> layers[] = {{"background", Layer::Background},
                                                  {"border", Layer::Border},
                                                  {"picture", Layer::Picture},
                                                  {"caption", Layer::Caption},
                                                  {"focus", Layer::Focus}};
  for (int32_t style : {2, 6})
    for (const auto& [name, layer] : layers)
      benchmark::RegisterBenchmark(
          (std::string("Layer/") + kStyleNames[style] + "/120x32/" + name).c_str(), BM_Layer, style,
          120, 32, layer);
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark(("Floor/memset/" + Size(c.w, c.h)).c_str(), BM_FloorMemset, c.w,
                                 c.h);
    benchmark::RegisterBenchmark(("Floor/memset+memcpy/" + Size(c.w, c.h)).c_str(), BM_Floor, c.w,
                                 c.h);
    auto add = [&](int32_t style, bool hover) {
      const std::string name = std::string("Redraw/") + kStyleNames[style] + "/" +
                               Size(c.w, c.h) + (hover ? "/hover" : "/released");
      benchmark::RegisterBenchmark(name.c_str(), BM_Redraw, style, c.w, c.h, hover);
    };
    for (int32_t style : c.released) add(style, false);
    for (int32_t style : c.hover) add(style, true);
  }
  return 0;
}

[[maybe_unused]] const int registered = Register();

}  // namespace
}  // namespace larkspur
