// Forms at different resolutions in one process: each draws at its own, whatever the others do
// in between.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "larkspur/resolution.h"

namespace larkspur::host_test {
namespace {

using headless::Form;
using headless::Site;

// A form with two captioned buttons in two styles, laid out in 96-dpi pixels, and the steps a
// user takes on it: hover the first, press the second, tab, let a fade run.
struct Dialog {
  explicit Dialog(int dpi)
      : form(std::make_unique<Form>(ScaleDesignLength(240, dpi), ScaleDesignLength(96, dpi), dpi)) {
    const auto add = [&](const char* name, int left, int appearance, const char16_t* caption) {
      Site& s =
          form->AddControl<Button>(name, ScaleDesignLength(left, dpi), ScaleDesignLength(56, dpi),
                                   ScaleDesignLength(84, dpi), ScaleDesignLength(26, dpi));
      s.InitNew();
      s.Show();
      s.As<Button>().put_Appearance(appearance);
      s.As<Button>().put_Caption(caption);
      return &s;
    };
    ok = add("OK", 30, 3, u"OK");
    cancel = add("Cancel", 126, 8, u"&Cancel");
  }
  std::vector<std::function<void()>> Steps() {
    const auto centre = [](const Site& s, int dx = 0) {
      return POINT{s.Left() + s.Width() / 2 + dx, s.Top() + s.Height() / 2};
    };
    return {
        [this, centre] { form->MovePointer(centre(*ok).x, centre(*ok).y); },
        [this] { form->Advance(30); },
        [this, centre] { form->MovePointer(centre(*cancel).x, centre(*cancel).y); },
        [this] { form->Press(); },
        [this] { form->Advance(20); },
        [this] { form->Release(); },
        [this] { form->Tab(); },
        [this] { form->Advance(120); },
    };
  }
  std::unique_ptr<Form> form;
  Site* ok = nullptr;
  Site* cancel = nullptr;
};

// What each form shows after each step.
using Film = std::vector<std::vector<uint32_t>>;

TEST(Resolutions, TwoFormsDrawnInterleavedShowWhatEachShowsAlone) {
  const auto alone = [](int dpi) {
    Dialog d(dpi);
    Film film;
    for (auto& step : d.Steps()) {
      step();
      film.push_back(d.form->Compose());
    }
    return film;
  };
  const Film low = alone(96), high = alone(192);

  Dialog a(96), b(192);
  const auto stepsA = a.Steps(), stepsB = b.Steps();
  Film filmA, filmB;
  for (size_t i = 0; i < stepsA.size(); ++i) {
    stepsA[i]();
    stepsB[i]();
    filmA.push_back(a.form->Compose());
    filmB.push_back(b.form->Compose());
  }
  for (size_t i = 0; i < stepsA.size(); ++i) {
    EXPECT_EQ(filmA[i], low[i]) << "the 96-dpi form after step " << i;
    EXPECT_EQ(filmB[i], high[i]) << "the 192-dpi form after step " << i;
  }

  // The caption really is drawn larger at 192: its dark text pixels reach further down.
  const auto textRows = [](const Site& s) {
    int rows = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = s.Width() / 4; x < s.Width() * 3 / 4; ++x)
        if ((s.SurfacePixel(x, y) & 0xFFFFFF) == 0) {
          ++rows;
          break;
        }
    return rows;
  };
  EXPECT_GE(textRows(*b.ok), 2 * textRows(*a.ok) - 2);
}

}  // namespace
}  // namespace larkspur::host_test
