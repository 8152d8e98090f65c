// Costs of the headless form itself, with controls that do no work of their own.
//
//   Compose/800x600/50sites      the form's picture: background, 50 sites of 100 x 40 (half of
//                                them shaped by a mask), into a reused buffer
//   Floor/fill+copy/800x600/50sites  the same bytes: one fill of the form, one copy per site row
//   Timers/tick/1000             one 10 ms step of the clock with 1,000 enabled timers due
//   Floor/virtualcall/1000       the 1,000 OnTimer calls alone
//
// Quote each figure as a ratio to its floor from the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "larkspur/gdi.h"
#include "larkspur/headless/form.h"
#include "larkspur/host.h"

namespace larkspur {
namespace {

constexpr int kFormWidth = 800, kFormHeight = 600;
constexpr int kSiteWidth = 100, kSiteHeight = 40;
constexpr int kSites = 50;
constexpr COLORREF kKey = 0xFF00FF;

// A control that paints once (a face inside a see-through border when shaped) and counts ticks.
class QuietControl final : public Control {
 public:
  explicit QuietControl(Host& host) : host_(host) {}
  bool shaped = false;
  int64_t ticks = 0;

  void Draw() {
    const gdi::HDC dc = host_.hDC();
    const int w = int(host_.ScaleWidth()), h = int(host_.ScaleHeight());
    const gdi::HBRUSH key = gdi::CreateSolidBrush(kKey);
    const gdi::HBRUSH face = gdi::CreateSolidBrush(0x2080E0);
    const RECT all{0, 0, w, h}, inner{4, 4, w - 4, h - 4};
    gdi::FillRect(dc, &all, key);
    gdi::FillRect(dc, &inner, face);
    gdi::DeleteObject(key);
    gdi::DeleteObject(face);
    if (shaped) {
      host_.SetAutoRedraw(kTrue);
      host_.SetMaskColor(kKey);
      host_.SetBackStyle(0);
      host_.SetMaskPicture(host_.Image());
    }
  }

  void InitProperties() override {}
  void ReadProperties(PropertyBag&) override {}
  void WriteProperties(PropertyBag&) override {}
  void OnPaint() override { Draw(); }
  void OnResize() override {}
  void OnShow() override { Draw(); }
  void OnHide() override {}
  void OnAmbientChanged(std::string_view) override {}
  void OnTerminate() override {}
  void OnMouseDown(int16_t&, int16_t&, float&, float&) override {}
  void OnMouseMove(int16_t&, int16_t&, float&, float&) override {}
  void OnMouseUp(int16_t&, int16_t&, float&, float&) override {}
  void OnClick() override {}
  void OnDblClick() override {}
  void OnKeyDown(int16_t&, int16_t&) override {}
  void OnKeyPress(int16_t&) override {}
  void OnKeyUp(int16_t&, int16_t&) override {}
  void OnAccessKeyPress(int16_t&) override {}
  void OnGotFocus() override {}
  void OnLostFocus() override {}
  void OnTimer(TimerId) override { benchmark::DoNotOptimize(++ticks); }

 private:
  Host& host_;
};

// 50 sites in a 10 x 5 grid with some overlap, every other one shaped.
std::unique_ptr<headless::Form> MakeComposedForm() {
  auto form = std::make_unique<headless::Form>(kFormWidth, kFormHeight);
  for (int i = 0; i < kSites; ++i) {
    headless::Site& site = form->AddControl<QuietControl>("Site" + std::to_string(i), (i % 10) * 78,
                                                          (i / 10) * 110, kSiteWidth, kSiteHeight);
    site.As<QuietControl>().shaped = i % 2 == 1;
    site.InitNew();
    site.Show();
  }
  return form;
}

void BM_Compose(benchmark::State& state) {
  auto form = MakeComposedForm();
  std::vector<uint32_t> pixels;
  form->ComposeInto(pixels);  // the shapes are computed once, as after the first repaint
  for (auto _ : state) {
    form->ComposeInto(pixels);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFormWidth * kFormHeight * 4);
}
BENCHMARK(BM_Compose)->Name("Compose/800x600/50sites");

void BM_ComposeFloor(benchmark::State& state) {
  std::vector<uint32_t> pixels(size_t(kFormWidth) * kFormHeight);
  std::vector<uint32_t> site(size_t(kSiteWidth) * kSiteHeight, 0x2080E0);
  for (auto _ : state) {
    std::fill(pixels.begin(), pixels.end(), 0xC0C0C0u);
    for (int i = 0; i < kSites; ++i) {
      const int left = (i % 10) * 78, top = (i / 10) * 110;
      const int w = std::min(kSiteWidth, kFormWidth - left);
      for (int y = 0; y < kSiteHeight; ++y)
        std::memcpy(pixels.data() + size_t(top + y) * kFormWidth + size_t(left),
                    site.data() + size_t(y) * kSiteWidth, size_t(w) * 4);
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFormWidth * kFormHeight * 4);
}
BENCHMARK(BM_ComposeFloor)->Name("Floor/fill+copy/800x600/50sites");

constexpr int kTimers = 1000;

void BM_TimerTick(benchmark::State& state) {
  headless::Form form(400, 300);
  for (int i = 0; i < kTimers; ++i) {
    headless::Site& site = form.AddControl<QuietControl>("T" + std::to_string(i), 0, 0, 4, 4);
    site.InitNew();
    site.timerOver().SetEnabled(true);  // 10 ms
  }
  for (auto _ : state) form.Advance(10);
  state.SetItemsProcessed(int64_t(state.iterations()) * kTimers);
}
BENCHMARK(BM_TimerTick)->Name("Timers/tick/1000");

void BM_TimerFloor(benchmark::State& state) {
  headless::Form form(10, 10);
  std::vector<Control*> controls;
  for (int i = 0; i < kTimers; ++i)
    controls.push_back(
        form.AddControl<QuietControl>("T" + std::to_string(i), 0, 0, 1, 1).control());
  for (auto _ : state)
    for (Control* c : controls) c->OnTimer(TimerId::Over);
  state.SetItemsProcessed(int64_t(state.iterations()) * kTimers);
}
BENCHMARK(BM_TimerFloor)->Name("Floor/virtualcall/1000");

}  // namespace
}  // namespace larkspur
