// Interaction costs on the headless form.
//
//   Redraw/plain/1000x120x32          1,000 plain repaints of 120 x 32 buttons (the peer)
//   Fade/round/1000x120x32            one 50 ms round with all 1,000 fading: FadeTick + Redraw each
//   Fade/round/1000x120x32/clock      the same round delivered by the form's clock
//   .../opaque                        the same with BeTransparent false (no shape mask per repaint)
//   Fade/tick/1000                    the 1,000 FadeTick calls alone
//   Hover/tick/resting                one timerOver tick with the pointer resting on the button
//   Hover/queries/resting             the tick's host queries alone (the floor of the tick)
//
// Compare Fade/round with Redraw/plain of the same run: the walk itself should add next to
// nothing to the repaint it causes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "tests/support/button_probe.h"

namespace larkspur {
namespace {

constexpr int kButtons = 1000;
constexpr int kColumns = 25;
constexpr int kWidth = 120;
constexpr int kHeight = 32;

// A form of 1,000 shown buttons in a grid, with the caption the host gives each.
struct Grid {
  headless::Form form{kColumns * kWidth, (kButtons / kColumns) * kHeight};
  std::vector<headless::Site*> sites;
  std::vector<Button*> buttons;

  explicit Grid(bool transparent = true) {
    for (int i = 0; i < kButtons; ++i) {
      headless::Site& site =
          form.AddControl<Button>("Command" + std::to_string(i + 1), (i % kColumns) * kWidth,
                                  (i / kColumns) * kHeight, kWidth, kHeight);
      site.InitNew();
      if (!transparent) {
        ButtonProbe probe{site.As<Button>()};
        probe.BeTransparent() = kFalse;
        probe.ApplyTransparency();
      }
      site.Show();
      sites.push_back(&site);
      buttons.push_back(&site.As<Button>());
    }
  }

  // Every button fading without end, its first tick not yet delivered.
  void StartAllFading() {
    for (Button* b : buttons) {
      ButtonProbe{*b}.FadeCycle() = -1;
      b->StartFading();
    }
  }
};

void RedrawPlain(benchmark::State& state, bool transparent) {
  Grid grid(transparent);  // nothing fading: the plain caption colour
  for (auto _ : state) {
    for (Button* b : grid.buttons) b->Refresh();
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}
void BM_RedrawPlain(benchmark::State& state) {
  RedrawPlain(state, true);
}
void BM_RedrawPlainOpaque(benchmark::State& state) {
  RedrawPlain(state, false);
}
BENCHMARK(BM_RedrawPlain)->Name("Redraw/plain/1000x120x32")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPlainOpaque)
    ->Name("Redraw/plain/1000x120x32/opaque")
    ->Unit(benchmark::kMillisecond);

void FadeRound(benchmark::State& state, bool transparent) {
  Grid grid(transparent);
  grid.StartAllFading();
  for (auto _ : state) {
    for (Button* b : grid.buttons) b->OnTimer(TimerId::Fading);
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}
void BM_FadeRound(benchmark::State& state) {
  FadeRound(state, true);
}
void BM_FadeRoundOpaque(benchmark::State& state) {
  FadeRound(state, false);
}
BENCHMARK(BM_FadeRound)->Name("Fade/round/1000x120x32")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeRoundOpaque)->Name("Fade/round/1000x120x32/opaque")->Unit(benchmark::kMillisecond);

void BM_FadeRoundClock(benchmark::State& state) {
  Grid grid;
  grid.StartAllFading();
  for (auto _ : state) grid.form.Advance(50);
  state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_FadeRoundClock)->Name("Fade/round/1000x120x32/clock")->Unit(benchmark::kMillisecond);

void BM_FadeTickOnly(benchmark::State& state) {
  Grid grid;
  grid.StartAllFading();
  std::vector<ButtonProbe> probes;
  for (Button* b : grid.buttons) probes.push_back(ButtonProbe{*b});
  for (auto _ : state) {
    for (ButtonProbe& p : probes) p.FadeTick();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_FadeTickOnly)->Name("Fade/tick/1000")->Unit(benchmark::kMicrosecond);

// One button on a small form, the pointer resting on it and hovering already.
struct Resting {
  headless::Form form{200, 100};
  headless::Site& site = form.AddControl<Button>("Command1", 10, 10, kWidth, kHeight);
  Button& button = site.As<Button>();

  Resting() {
    site.InitNew();
    site.Show();
    form.MovePointer(70, 26);
    form.Advance(10);  // the entering tick: MouseIsOver from here on
  }
};

void BM_HoverTickResting(benchmark::State& state) {
  Resting r;
  for (auto _ : state) r.button.OnTimer(TimerId::Over);
  if (!IsTrue(ButtonProbe{r.button}.MouseIsOver())) state.SkipWithError("not hovering");
}
BENCHMARK(BM_HoverTickResting)->Name("Hover/tick/resting");

void BM_HoverQueriesResting(benchmark::State& state) {
  Resting r;
  for (auto _ : state) {
    const POINT p = r.site.GetCursorPos();
    benchmark::DoNotOptimize(r.site.WindowFromPoint(p) == r.site.hWnd());
  }
}
BENCHMARK(BM_HoverQueriesResting)->Name("Hover/queries/resting");

// A pointer move over the hovering button through the form, against the button's own handler
// called directly: the difference is what the host adds to every move.
void BM_HoverMoveResting(benchmark::State& state) {
  Resting r;
  int step = 0;
  for (auto _ : state) r.form.MovePointer(40 + (++step & 31), 26);
}
BENCHMARK(BM_HoverMoveResting)->Name("Hover/move/resting");

void BM_HoverMoveRestingDirect(benchmark::State& state) {
  Resting r;
  int step = 0;
  for (auto _ : state) {
    int16_t button = 0, shift = 0;
    float x = float(30 + (++step & 31)), y = 16;
    r.button.OnMouseMove(button, shift, x, y);
  }
}
BENCHMARK(BM_HoverMoveRestingDirect)->Name("Hover/move/resting/direct");

}  // namespace
}  // namespace larkspur
