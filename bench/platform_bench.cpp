// The drawing platform's primitives, against the floor of touching the same pixels.
//
//   RoundRect/pen<W>/corner<C>/<W>x<H>     a box covering the whole surface, pen and brush selected
//   LineTo/<direction>/<W>x<H>             one line across the surface, width 1 (or w2: width 2)
//   FillRect/<W>x<H>                       a full-surface fill, then read
//   DrawFocusRect/<W>x<H>                  the dotted rectangle inset by 3
//   DrawTextA/&Open/120x32                 the caption, centred, in an 11-pixel sans face
//   Pen/create+select+delete               a pen made, selected, given back and deleted
//   Brush/create+select+delete             the same with a brush
//   Font/create+select+delete              a font the platform has met before
//   Font/create+select+draw+delete         the same, drawing "&Open" once
//   Surface/create+delete/<W>x<H>          memory context and compatible bitmap, as a repaint
//
// Quote ratios against the floor of the same size from the same run (Floor/memset/<W>x<H>, in
// redraw_bench.cpp).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"

namespace larkspur {
namespace {

using namespace gdi;

struct Size {
  int width, height;
};
constexpr Size kSmall{120, 32};
constexpr Size kTile{16, 16};
constexpr Size kScreen{1920, 1080};

std::string Dim(Size s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// A memory context with a 32-bit surface of its own selected.
class Surface {
 public:
  explicit Surface(Size size) : size_(size) {
    screen_ = GetDC({});
    dc_ = CreateCompatibleDC(screen_);
    bitmap_ = CreateCompatibleBitmap(screen_, size.width, size.height);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    ReleaseDC({}, screen_);
  }
  HDC dc() const { return dc_; }
  Size size() const { return size_; }

 private:
  Size size_;
  HDC screen_, dc_;
  HBITMAP bitmap_, old_;
};

void SetBytes(benchmark::State& state, Size s) {
  state.SetBytesProcessed(int64_t(state.iterations()) * s.width * s.height * 4);
}

// ---------------------------------------------------------------------------------------------
// Fills and figures
// ---------------------------------------------------------------------------------------------
void Fill(benchmark::State& state, Size s) {
  Surface surface(s);
  const HBRUSH brush = CreateSolidBrush(RGB(40, 110, 220));
  const RECT r{0, 0, s.width, s.height};
  for (auto _ : state) {
    FillRect(surface.dc(), &r, brush);
    // A fill of the whole surface waits until something reads it; reading one pixel here makes
    // it write every pixel, as the memset beside it does.
    benchmark::DoNotOptimize(GetPixel(surface.dc(), 0, 0));
    benchmark::ClobberMemory();
  }
  DeleteObject(brush);
  SetBytes(state, s);
}

void Box(benchmark::State& state, Size s, int penWidth, int corner) {
  Surface surface(s);
  const HPEN pen = CreatePen(PS_INSIDEFRAME, penWidth, RGB(200, 30, 60));
  const HBRUSH brush = CreateSolidBrush(RGB(40, 110, 220));
  const HPEN oldPen = SelectObject(surface.dc(), pen);
  const HBRUSH oldBrush = SelectObject(surface.dc(), brush);
  for (auto _ : state) {
    RoundRect(surface.dc(), 0, 0, s.width, s.height, corner, corner);
    benchmark::ClobberMemory();
  }
  SelectObject(surface.dc(), oldPen);
  SelectObject(surface.dc(), oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  SetBytes(state, s);
}

enum class Direction { Horizontal, Vertical, Diagonal, VerticalWide };

void Line(benchmark::State& state, Size s, Direction d) {
  Surface surface(s);
  const HPEN pen = CreatePen(PS_SOLID, d == Direction::VerticalWide ? 2 : 1, RGB(200, 30, 60));
  const HPEN oldPen = SelectObject(surface.dc(), pen);
  POINT from{0, s.height / 2}, to{s.width, s.height / 2};
  if (d == Direction::Vertical || d == Direction::VerticalWide) {
    from = {s.width / 2, 0};
    to = {s.width / 2, s.height};
  } else if (d == Direction::Diagonal) {
    from = {0, 0};
    to = {s.width, s.height};
  }
  for (auto _ : state) {
    MoveToEx(surface.dc(), from.x, from.y, nullptr);
    LineTo(surface.dc(), to.x, to.y);
    benchmark::ClobberMemory();
  }
  SelectObject(surface.dc(), oldPen);
  DeleteObject(pen);
}

void Focus(benchmark::State& state, Size s) {
  Surface surface(s);
  const RECT r{3, 3, s.width - 3, s.height - 3};
  for (auto _ : state) {
    DrawFocusRect(surface.dc(), &r);
    benchmark::ClobberMemory();
  }
}

// ---------------------------------------------------------------------------------------------
// Text and fonts
// ---------------------------------------------------------------------------------------------
LOGFONTA CaptionFont() {
  LOGFONTA lf;
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  return lf;
}

void Text(benchmark::State& state) {
  Surface surface(kSmall);
  const LOGFONTA lf = CaptionFont();
  const HFONT font = CreateFontIndirectA(&lf);
  const HFONT oldFont = SelectObject(surface.dc(), font);
  SetBkMode(surface.dc(), TRANSPARENT);
  const String caption = u"&Open";
  for (auto _ : state) {
    RECT r{0, 0, kSmall.width, kSmall.height};
    benchmark::DoNotOptimize(DrawTextA(surface.dc(), caption, -1, &r, DT_CENTER | DT_WORDBREAK));
  }
  SelectObject(surface.dc(), oldFont);
  DeleteObject(font);
}

void FontCycle(benchmark::State& state, bool draw) {
  Surface surface(kSmall);
  const LOGFONTA lf = CaptionFont();
  SetBkMode(surface.dc(), TRANSPARENT);
  const String caption = u"&Open";
  // Meet the face once, so the loop measures the cached case.
  {
    const HFONT font = CreateFontIndirectA(&lf);
    const HFONT old = SelectObject(surface.dc(), font);
    RECT r{0, 0, kSmall.width, kSmall.height};
    DrawTextA(surface.dc(), caption, -1, &r, DT_CENTER);
    SelectObject(surface.dc(), old);
    DeleteObject(font);
  }
  for (auto _ : state) {
    const HFONT font = CreateFontIndirectA(&lf);
    const HFONT old = SelectObject(surface.dc(), font);
    if (draw) {
      RECT r{0, 0, kSmall.width, kSmall.height};
      DrawTextA(surface.dc(), caption, -1, &r, DT_CENTER);
    }
    SelectObject(surface.dc(), old);
    benchmark::DoNotOptimize(DeleteObject(font));
  }
}

// The pen or brush a figure of a repaint makes, selects, gives back and deletes, as DrawLine and
// DrawBox do dozens of times per repaint; `make` makes one of a colour.
template <typename Make>
void ObjectCycle(benchmark::State& state, Make make) {
  Surface surface(kSmall);
  uint32_t colour = 0;
  for (auto _ : state) {
    const auto object = make(colour++ & 0xFFFFFF);
    const auto old = SelectObject(surface.dc(), object);
    SelectObject(surface.dc(), old);
    benchmark::DoNotOptimize(DeleteObject(object));
  }
}

// The off-screen surface a repaint makes and drops.
void SurfaceCycle(benchmark::State& state, Size s) {
  const HDC screen = GetDC({});
  for (auto _ : state) {
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, s.width, s.height);
    const HBITMAP old = SelectObject(dc, bitmap);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    benchmark::DoNotOptimize(DeleteDC(dc));
  }
  ReleaseDC({}, screen);
  SetBytes(state, s);
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------
int Register() {
  for (Size s : {kTile, kSmall, kScreen}) {
    benchmark::RegisterBenchmark(("FillRect/" + Dim(s)).c_str(), Fill, s);
  }
  for (Size s : {kSmall, kScreen}) {
    for (int pen : {1, 3})
      for (int corner : {0, 6})
        benchmark::RegisterBenchmark(("RoundRect/pen" + std::to_string(pen) + "/corner" +
                                      std::to_string(corner) + "/" + Dim(s))
                                         .c_str(),
                                     Box, s, pen, corner);
    benchmark::RegisterBenchmark(("LineTo/horizontal/" + Dim(s)).c_str(), Line, s,
                                 Direction::Horizontal);
    benchmark::RegisterBenchmark(("LineTo/vertical/" + Dim(s)).c_str(), Line, s,
                                 Direction::Vertical);
    benchmark::RegisterBenchmark(("LineTo/diagonal/" + Dim(s)).c_str(), Line, s,
                                 Direction::Diagonal);
    benchmark::RegisterBenchmark(("LineTo/w2vertical/" + Dim(s)).c_str(), Line, s,
                                 Direction::VerticalWide);
    benchmark::RegisterBenchmark(("DrawFocusRect/" + Dim(s)).c_str(), Focus, s);
    benchmark::RegisterBenchmark(("Surface/create+delete/" + Dim(s)).c_str(), SurfaceCycle, s);
  }
  benchmark::RegisterBenchmark("DrawTextA/&Open/120x32", Text);
  benchmark::RegisterBenchmark("Pen/create+select+delete", ObjectCycle<HPEN (*)(COLORREF)>,
                               [](COLORREF c) { return CreatePen(PS_SOLID, 1, c); });
  benchmark::RegisterBenchmark("Brush/create+select+delete", ObjectCycle<HBRUSH (*)(COLORREF)>,
                               [](COLORREF c) { return CreateSolidBrush(c); });
  benchmark::RegisterBenchmark("Font/create+select+delete", FontCycle, false);
  benchmark::RegisterBenchmark("Font/create+select+draw+delete", FontCycle, true);
  return 0;
}
const int registered = Register();

}  // namespace
}  // namespace larkspur
