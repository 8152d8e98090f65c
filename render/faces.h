// Shared pieces of the released and pressed looks (render/released.cpp, render/pressed.cpp).
#pragma once

#include "control/button_record.h"
#include "larkspur/gdi.h"
#include "render/checked16.h"

namespace larkspur::render {

// The XP corner step: rounds a square frame off by single pixels. The four pixels diagonally
// inside the corners take the frame colour, and the four outermost corner pixels get the
// transparent colour back. Used by XP Standard and XP Strong, released and pressed.
void XPCornerStep(gdi::HDC dc, C16 W, C16 H, COLORREF border, COLORREF transparent);

// The figures of a face over checked coordinates: a figure with a spoilt coordinate or a missing
// colour is skipped, and the next one follows.
class Figures {
 public:
  explicit Figures(Button::Record& button) : button_(button) {}

  void Box(C16 l, C16 t, C16 r, C16 b, C16 pen, MaybeColor penColor, MaybeColor fill,
           Bool16 rounded) {
    if (AllValid(l, t, r, b, pen, penColor, fill))
      button_.DrawBox(*l, *t, *r, *b, *pen, *penColor, *fill, rounded);
  }
  void Line(C16 x1, C16 y1, C16 x2, C16 y2, MaybeColor color) {
    if (AllValid(x1, y1, x2, y2, color)) button_.DrawLine(*x1, *y1, *x2, *y2, 1, *color);
  }
  void Frame(C16 l, C16 t, C16 r, C16 b, MaybeColor color) {
    if (AllValid(l, t, r, b, color)) button_.DrawFrame(*l, *t, *r, *b, *color);
  }
  void Pixel(C16 x, C16 y, COLORREF color) {
    if (AllValid(x, y)) gdi::SetPixelV(button_.DrawDC, *x, *y, color);
  }
  // Entry `index` of the shade table built last.
  MaybeColor Shade(int32_t index) const { return TableEntry(button_.ShadeTable, index); }

 private:
  Button::Record& button_;
};

}  // namespace larkspur::render
