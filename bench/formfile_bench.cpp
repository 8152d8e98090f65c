// Loading and saving form files, against the same form built in code.
//
//   FormFile/load/1000     a 1,000-button form file: read, parse, create the sites, load every
//                          button through ReadProperties, show it (each shows by repainting)
//   FormFile/save/1000     the same form written back (WriteProperties, JSON, atomic rename)
//   FormFile/initnew/1000  the peer: 1,000 new-instance buttons added, initialised and shown
//                          in code, without any file
//
// Quote load against initnew: the difference is what the file format costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "larkspur/button.h"
#include "larkspur/formfile.h"
#include "larkspur/headless/form.h"
#include "platform/png.h"

namespace larkspur {
namespace {

constexpr int kButtons = 1000;
constexpr int kColumns = 25;

// A folder with the form file and the one picture its buttons share, made once per run.
struct Fixture {
  std::filesystem::path folder, file;
  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "larkspur-formfile-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder = pattern;
    file = folder / "grid.json";
    std::vector<uint32_t> px(16 * 16, 0x3C8A50);
    std::string png;
    platform::EncodePng(16, 16, px.data(), png);
    std::ofstream(folder / "icon.png", std::ios::binary) << png;

    const char* styles[] = {"3d", "flat", "XP Standard", "XP Office", "Mac"};
    std::string text = R"({"form": {"width": 2000, "height": 1400}, "controls": [)";
    for (int i = 0; i < kButtons; ++i) {
      const int x = (i % kColumns) * 80, y = (i / kColumns) * 34;
      text += i ? ",\n" : "\n";
      text += R"({"type": "Larkspur.Button", "name": "B)" + std::to_string(i) + R"(", "left": )" +
              std::to_string(x) + R"(, "top": )" + std::to_string(y) +
              R"(, "width": 76, "height": 30, "properties": {"Appearance": ")" + styles[i % 5] +
              R"(", "Caption": "&Item )" + std::to_string(i) +
              R"(", "BackColor": 2147483663, "BorderWidth": 2, "ShowFocus": true)" +
              (i % 4 == 0 ? R"(, "Picture": "icon.png")" : "") + "}}";
    }
    text += "\n]}\n";
    std::ofstream(file, std::ios::binary) << text;
  }
  ~Fixture() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_Load(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    formfile::FormDocument doc = formfile::LoadForm(f.file);
    benchmark::DoNotOptimize(doc.controls.data());
    state.PauseTiming();  // tearing the form down is not loading it
    doc = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_Load)->Name("FormFile/load/1000")->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  Fixture& f = Shared();
  formfile::FormDocument doc = formfile::LoadForm(f.file);
  const auto out = f.folder / "saved.json";
  for (auto _ : state) formfile::SaveForm(doc, out);
  state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_Save)->Name("FormFile/save/1000")->Unit(benchmark::kMillisecond);

void BM_InitNew(benchmark::State& state) {
  for (auto _ : state) {
    auto form = std::make_unique<headless::Form>(2000, 1400);
    for (int i = 0; i < kButtons; ++i) {
      headless::Site& site = form->AddControl<Button>("B" + std::to_string(i), (i % kColumns) * 80,
                                                      (i / kColumns) * 34, 76, 30);
      site.InitNew();
      site.Show();
    }
    benchmark::DoNotOptimize(form.get());
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_InitNew)->Name("FormFile/initnew/1000")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace larkspur
