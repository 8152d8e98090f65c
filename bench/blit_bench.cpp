// Block transfers and the colour-key copy, against the floor of moving the same bytes.
//
//   BitBlt/SRCCOPY/<W>x<H>              one colour-to-colour copy of a whole surface (made
//                                       when the source is next drawn on)
//   BitBlt/SRCAND/<W>x<H>/mono          a monochrome mask expanded and ANDed into colour
//   Floor/memcpy/<W>x<H>                memcpy of the same bytes
//   ColourKey/<W>x<H>                   the seven-transfer colour-key copy as a repaint makes it:
//                                       screen context, palette, three contexts, three bitmaps,
//                                       seven transfers, all released again
//   ColourKey/<W>x<H>/transfers         the seven transfers alone, on objects made beforehand
//   DrawIconEx/32x32[/alpha|/to48x48]   an icon drawn through its mask, blended or stretched
//
// Quote each transfer's ratio to the floor of its size from the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "larkspur/gdi.h"
#include "larkspur/ole.h"
#include "platform/objects.h"

namespace larkspur {
namespace {

using namespace gdi;

struct Size {
  int w, h;
};
const Size kSizes[] = {{16, 16}, {1920, 1080}};

std::string Dim(Size s) {
  return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// A memory context holding a new bitmap of its own (colour or monochrome), with a pattern of
// pixels that includes the key colour.
struct Surface {
  Surface(Size s, bool mono = false) {
    dc = CreateCompatibleDC(HDC{});
    bitmap = mono ? CreateBitmap(s.w, s.h, 1, 1, nullptr) : CreateCompatibleBitmap(HDC{}, s.w, s.h);
    old = SelectObject(dc, bitmap);
    platform::Bitmap& b = platform::Resolve(bitmap)->ForOverwrite();
    for (size_t i = 0; i < b.Count(); ++i) {
      if (mono) {
        b.MonoData()[i] = uint8_t((i / 3) & 1);
      } else {
        b.Data()[i] = i % 7 == 0 ? RGB(255, 0, 255) : RGB(uint8_t(i), 90, 160);
      }
    }
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap, old;
};

void CopyBench(benchmark::State& state, Size s) {
  Surface src(s), dest(s);
  for (auto _ : state) {
    BitBlt(dest.dc, 0, 0, s.w, s.h, src.dc, 0, 0, SRCCOPY);
    // A whole-surface copy only shares the source's buffer; drawing on the source makes the
    // destination take its own copy, the work measured here.
    SetPixelV(src.dc, 0, 0, RGB(1, 2, 3));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s.w * s.h * 4);
}

void MaskBench(benchmark::State& state, Size s) {
  Surface mask(s, true), dest(s);
  for (auto _ : state) {
    BitBlt(dest.dc, 0, 0, s.w, s.h, mask.dc, 0, 0, SRCAND);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s.w * s.h * 4);
}

void MemcpyFloor(benchmark::State& state, Size s) {
  std::vector<uint32_t> src(size_t(s.w) * size_t(s.h), 0x123456), dest(src.size());
  for (auto _ : state) {
    std::memcpy(dest.data(), src.data(), src.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s.w * s.h * 4);
}

// ---------------------------------------------------------------------------------------------
// The colour-key copy
// ---------------------------------------------------------------------------------------------
constexpr COLORREF kKey = RGB(255, 0, 255);

// The seven transfers between ready contexts: back <- dest area, work <- picture, mask <- work
// keyed, work <- mask (D & ~S), back <- mask (AND), back <- work (OR), dest <- back.
void SevenTransfers(HDC dest, HDC src, HDC back, HDC work, HDC mask, int w, int h) {
  BitBlt(back, 0, 0, w, h, dest, 0, 0, SRCCOPY);
  SetBkColor(work, GetBkColor(src));
  SetTextColor(work, GetTextColor(src));
  BitBlt(work, 0, 0, w, h, src, 0, 0, SRCCOPY);
  SetBkColor(work, kKey);
  SetTextColor(work, RGB(255, 255, 255));
  BitBlt(mask, 0, 0, w, h, work, 0, 0, SRCCOPY);
  SetTextColor(work, RGB(0, 0, 0));
  SetBkColor(work, RGB(255, 255, 255));
  BitBlt(work, 0, 0, w, h, mask, 0, 0, 0x00220326);
  BitBlt(back, 0, 0, w, h, mask, 0, 0, SRCAND);
  BitBlt(back, 0, 0, w, h, work, 0, 0, SRCPAINT);
  BitBlt(dest, 0, 0, w, h, back, 0, 0, SRCCOPY);
}

// As a repaint does it: every object made for the one copy and released after it.
void ColourKeyOnce(HDC dest, HDC src, int w, int h) {
  const HDC screen = GetDC(HWND{});
  const HPALETTE palette = CreateHalftonePalette(screen);
  COLORREF key = 0;
  OleTranslateColor(kKey, palette, &key);

  const HDC back = CreateCompatibleDC(screen);
  const HBITMAP backBitmap = CreateCompatibleBitmap(screen, w, h);
  const HBITMAP backOld = SelectObject(back, backBitmap);
  const HPALETTE backPalette = SelectPalette(back, palette, true);
  RealizePalette(back);

  const HBITMAP workBitmap = CreateCompatibleBitmap(screen, w, h);
  const HBITMAP maskBitmap = CreateBitmap(w, h, 1, 1, nullptr);
  const HDC work = CreateCompatibleDC(screen);
  const HBITMAP workOld = SelectObject(work, workBitmap);
  const HPALETTE workPalette = SelectPalette(work, palette, true);
  RealizePalette(work);
  const HDC mask = CreateCompatibleDC(screen);
  const HBITMAP maskOld = SelectObject(mask, maskBitmap);

  SevenTransfers(dest, src, back, work, mask, w, h);

  SelectObject(work, workOld);
  DeleteObject(workBitmap);
  SelectPalette(work, workPalette, true);
  RealizePalette(work);
  DeleteDC(work);
  SelectObject(back, backOld);
  DeleteObject(backBitmap);
  SelectPalette(back, backPalette, true);
  RealizePalette(back);
  DeleteDC(back);
  SelectObject(mask, maskOld);
  DeleteObject(maskBitmap);
  DeleteDC(mask);
  ReleaseDC(HWND{}, screen);
  DeleteObject(palette);
}

void ColourKeyBench(benchmark::State& state, Size s) {
  Surface src(s), dest(s);
  for (auto _ : state) {
    ColourKeyOnce(dest.dc, src.dc, s.w, s.h);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s.w * s.h * 4);
}

void ColourKeyTransfersBench(benchmark::State& state, Size s) {
  Surface src(s), dest(s), back(s), work(s), mask(s, true);
  for (auto _ : state) {
    SevenTransfers(dest.dc, src.dc, back.dc, work.dc, mask.dc, s.w, s.h);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s.w * s.h * 4);
}

// ---------------------------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------------------------
void IconBench(benchmark::State& state, bool alpha, int drawn) {
  std::vector<uint32_t> colours(32 * 32);
  std::vector<uint8_t> andMask(colours.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = RGB(uint8_t(i), 120, 200) | (alpha ? uint32_t(i % 256) << 24 : 0);
    andMask[i] = (i % 5) == 0;
  }
  const HICON icon = platform::CreateIcon32(32, 32, colours.data(), andMask.data(), alpha);
  Surface dest({drawn, drawn});
  for (auto _ : state) {
    DrawIconEx(dest.dc, 0, 0, icon, drawn, drawn, 0, HBRUSH{}, DI_NORMAL);
    benchmark::ClobberMemory();
  }
  DestroyIcon(icon);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Size s : kSizes) {
    benchmark::RegisterBenchmark(("BitBlt/SRCCOPY/" + Dim(s)).c_str(), CopyBench, s);
    benchmark::RegisterBenchmark(("BitBlt/SRCAND/" + Dim(s) + "/mono").c_str(), MaskBench, s);
    benchmark::RegisterBenchmark(("Floor/memcpy/" + Dim(s)).c_str(), MemcpyFloor, s);
    benchmark::RegisterBenchmark(("ColourKey/" + Dim(s)).c_str(), ColourKeyBench, s);
    benchmark::RegisterBenchmark(("ColourKey/" + Dim(s) + "/transfers").c_str(),
                                 ColourKeyTransfersBench, s);
  }
  benchmark::RegisterBenchmark("DrawIconEx/32x32", IconBench, false, 32);
  benchmark::RegisterBenchmark("DrawIconEx/32x32/alpha", IconBench, true, 32);
  benchmark::RegisterBenchmark("DrawIconEx/32x32/to48x48", IconBench, false, 48);
  return true;
}();

}  // namespace
}  // namespace larkspur
