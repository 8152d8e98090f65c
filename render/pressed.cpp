// DrawBorderDown: the face and frame of the pressed button (held down, or a toggle button that
// is on), one figure sequence per style.
//
// Sections: DrawBorderDown · 3d · flat and XP Office · XP Standard · Mac · XP Strong ·
// Office 2003 family.
//
// As in the released look, each figure is drawn on its own and skipped when one of its
// coordinates overflows 16 bits or its shade entry does not exist.
#include "control/button_record.h"
#include "render/faces.h"

namespace larkspur {

using render::C16;
using render::Figures;
using render::TableEntry;

// ---------------------------------------------------------------------------------------------
// DrawBorderDown: the pressed look of the style chosen by Appearance
// ---------------------------------------------------------------------------------------------
//   Appearance  pressed look                                   uses BorderVisible
//   0 3d        two symmetric bands, dark outside, medium      no (always drawn)
//   1, 3        the released box, outline RgbBorderDark        yes
//   2 XP Std    flat darker fill, dark bevel top left          no
//   4 Mac       dark ring, RgbBorderMedium face, light lines   no
//   5 XP Strong XP Standard layout, colours from FaceColor     no
//   6..9        hovered released look, darker warmer field     no (and hover plays no part)
//   other       nothing
void Button::Record::DrawBorderDown(Bool16 BorderVisible) {
  switch (Appearance) {
    case appearance::k3d:
      DrawDown3d();
      break;
    case appearance::kFlat:
    case appearance::kXPOffice:
      DrawDownFlat(BorderVisible);
      break;
    case appearance::kXPStandard:
      DrawDownXPStandard();
      break;
    case appearance::kMac:
      DrawDownMac();
      break;
    case appearance::kXPStrong:
      DrawDownXPStrong();
      break;
    case appearance::kOffice2003:
    case appearance::kOffice2003WithBorder:
    case appearance::kOffice2003LeftBorder:
    case appearance::kOffice2003RightBorder:
      DrawDownOffice2003();
      break;
    default:  // outside the enumeration: this layer draws nothing
      break;
  }
}

// ---- 3d: outer band RgbBorderDark, inner band RgbBorderMedium, BW wide on every side ---------
void Button::Record::DrawDown3d() {
  Figures f(*this);
  const COLORREF face = FaceColor();
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  const C16 BW = BorderWidth;
  const C16 inset = DrawDefaultRing();
  f.Box(inset, inset, W - inset, H - inset, BW, RgbBorderDark, RgbBorderDark, kTrue);
  f.Box(BW + inset, BW + inset, W - BW - inset, H - BW - inset, BW, RgbBorderMedium,
        RgbBorderMedium, kTrue);
  f.Box(2 * BW + inset, 2 * BW + inset, W - 2 * BW - inset, H - 2 * BW - inset, 1, face, face,
        kTrue);
}

// ---- flat, XP Office: the released box with a darker outline ---------------------------------
void Button::Record::DrawDownFlat(Bool16 BorderVisible) {
  const COLORREF face = FaceColor();
  Figures(*this).Box(0, 0, ButtonWidth, ButtonHeight, BorderWidth,
                     IsTrue(BorderVisible) ? RgbBorderDark : face, face, kTrue);
}

// ---- XP Standard: flat fill from a darker entry, dark bevel at top and left ------------------
void Button::Record::DrawDownXPStandard() {
  Figures f(*this);
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  // The table is built here too, so a toggle button that is already on at its first repaint
  // still gets a complete face.
  BuildShades(FaceColor(), 0);
  f.Box(0, 0, W, H, 1, RgbBorder, f.Shade(16), kFalse);
  render::XPCornerStep(DrawDC, W, H, RgbBorder, RgbTransparent);
  f.Line(2, 1, W - 2, 1, f.Shade(17));
  f.Line(1, 2, 1, H - 2, f.Shade(17));
  f.Line(2, H - 3, W - 1, H - 3, f.Shade(15));
  f.Line(2, H - 2, W - 2, H - 2, f.Shade(10));
}

// ---- Mac: dark ring, RgbBorderMedium face (hovered or not), lighter right and bottom lines ---
void Button::Record::DrawDownMac() {
  Figures f(*this);
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  const C16 BW = BorderWidth;
  f.Box(0, 0, W, H, BW, RGB(0, 0, 0), RgbBorderDark, kTrue);
  f.Box(2 * BW, 2 * BW, W - 2 * BW, H - 2 * BW, BW, RgbBorderMedium, RgbBorderMedium, kTrue);
  const COLORREF highlight = OffsetColor(RgbBorderMedium, 22, 22, 22);
  // The right highlight stops short of the rounded corners.
  const C16 a = Round16(double(CornerRounded) / 3.0);
  const C16 b = Round16(double(*H) - double(CornerRounded) / 3.0);
  f.Line(W - 3 * BW, a, W - 3 * BW, b, highlight);
  f.Line(2, H - 3, W - 3, H - 3, highlight);
}

// ---- XP Strong: the pressed XP Standard layout, colours computed from FaceColor -------------
void Button::Record::DrawDownXPStrong() {
  Figures f(*this);
  const COLORREF face = FaceColor();
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  f.Box(0, 0, W, H, 1, RgbBorder, OffsetColor(face, -26, -26, -26), kFalse);
  render::XPCornerStep(DrawDC, W, H, RgbBorder, RgbTransparent);
  f.Line(2, 1, W - 2, 1, OffsetColor(face, -41, -47, -58));
  f.Line(1, 2, 1, H - 2, OffsetColor(face, -41, -47, -58));
  f.Line(2, H - 3, W - 1, H - 3, OffsetColor(face, -15, -15, -21));
  f.Line(2, H - 2, W - 2, H - 2, OffsetColor(face, -12, -12, -17));
}

// ---- Office 2003 family: the hovered released look, the inner field built from RgbBackOver
//      shifted towards a darker, warmer colour; the same whether hovered or not ---------------
void Button::Record::DrawDownOffice2003() {
  Figures f(*this);
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  DrawOffice2003EdgeRows();
  BuildShades(OffsetColor(RgbBackOver, 0, -31, -64), 2);
  // Held as a 64-bit value here, unlike the single-precision step of the released looks.
  const int32_t last = int32_t(ShadeTable.size()) - 1;
  const double step = render::Quotient(last, *H - 4);
  for (int32_t y = 2; y <= *H - 4; ++y)
    f.Line(1, y, W - 1, y, TableEntry(ShadeTable, Round32(step * y)));
  f.Frame(0, 2, W, H - 2, RgbBorder);
}

}  // namespace larkspur
