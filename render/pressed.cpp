// DrawBorderDown: the face and frame of the pressed button (held down, or a toggle button that
// is on), one figure sequence per style.
//
// Sections: 3d · flat and XP Office · XP Standard · Mac · XP Strong · Office 2003 family.
//
// As in the released look, each figure is drawn on its own and skipped when one of its
// coordinates overflows 16 bits or its shade entry does not exist.
#include "larkspur/button.h"
#include "render/faces.h"

namespace larkspur {

using render::AllValid;
using render::C16;
using render::MaybeColor;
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
void Button::DrawBorderDown(Bool16 BorderVisible) {
  const COLORREF face = FaceColor();
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  const C16 BW = BorderWidth;

  auto box = [this](C16 l, C16 t, C16 r, C16 b, C16 pen, MaybeColor penColor, MaybeColor fill,
                    Bool16 rounded) {
    if (AllValid(l, t, r, b, pen, penColor, fill))
      DrawBox(*l, *t, *r, *b, *pen, *penColor, *fill, rounded);
  };
  auto line = [this](C16 x1, C16 y1, C16 x2, C16 y2, MaybeColor color) {
    if (AllValid(x1, y1, x2, y2, color)) DrawLine(*x1, *y1, *x2, *y2, 1, *color);
  };
  auto frame = [this](C16 l, C16 t, C16 r, C16 b, MaybeColor color) {
    if (AllValid(l, t, r, b, color)) DrawFrame(*l, *t, *r, *b, *color);
  };
  auto shade = [this](int32_t index) { return TableEntry(ShadeTable, index); };

  switch (Appearance) {
    // ---- 3d: outer band RgbBorderDark, inner band RgbBorderMedium, BW wide on every side
    case appearance::k3d: {
      C16 inset = 0;
      Bool16 displayAsDefault = kFalse;
      SkipOnFailure([&] { displayAsDefault = host_->AmbientDisplayAsDefault(); });
      if (IsTrue(displayAsDefault)) {
        inset = 1;
        box(0, 0, W, H, 1, RgbBorderDark, RgbBorderDark, kTrue);
      }
      box(inset, inset, W - inset, H - inset, BW, RgbBorderDark, RgbBorderDark, kTrue);
      box(BW + inset, BW + inset, W - BW - inset, H - BW - inset, BW, RgbBorderMedium,
          RgbBorderMedium, kTrue);
      box(2 * BW + inset, 2 * BW + inset, W - 2 * BW - inset, H - 2 * BW - inset, 1, face, face,
          kTrue);
      break;
    }

    // ---- flat, XP Office: the released box with a darker outline
    case appearance::kFlat:
    case appearance::kXPOffice:
      box(0, 0, W, H, BW, IsTrue(BorderVisible) ? RgbBorderDark : face, face, kTrue);
      break;

    // ---- XP Standard: flat fill from a darker entry, dark bevel at top and left
    case appearance::kXPStandard:
      // The table is built here too, so a toggle button that is already on at its first
      // repaint still gets a complete face.
      BuildShades(face, 0);
      box(0, 0, W, H, 1, RgbBorder, shade(16), kFalse);
      render::XPCornerStep(DrawDC, W, H, RgbBorder, RgbTransparent);
      line(2, 1, W - 2, 1, shade(17));
      line(1, 2, 1, H - 2, shade(17));
      line(2, H - 3, W - 1, H - 3, shade(15));
      line(2, H - 2, W - 2, H - 2, shade(10));
      break;

    // ---- Mac: dark ring, RgbBorderMedium face (hovered or not), lighter right and bottom lines
    case appearance::kMac: {
      box(0, 0, W, H, BW, RGB(0, 0, 0), RgbBorderDark, kTrue);
      box(2 * BW, 2 * BW, W - 2 * BW, H - 2 * BW, BW, RgbBorderMedium, RgbBorderMedium, kTrue);
      const COLORREF highlight = OffsetColor(RgbBorderMedium, 22, 22, 22);
      // The right highlight stops short of the rounded corners.
      const C16 a = Round16(double(CornerRounded) / 3.0);
      const C16 b = Round16(double(*H) - double(CornerRounded) / 3.0);
      line(W - 3 * BW, a, W - 3 * BW, b, highlight);
      line(2, H - 3, W - 3, H - 3, highlight);
      break;
    }

    // ---- XP Strong: the pressed XP Standard layout, colours computed from FaceColor
    case appearance::kXPStrong:
      box(0, 0, W, H, 1, RgbBorder, OffsetColor(face, -26, -26, -26), kFalse);
      render::XPCornerStep(DrawDC, W, H, RgbBorder, RgbTransparent);
      line(2, 1, W - 2, 1, OffsetColor(face, -41, -47, -58));
      line(1, 2, 1, H - 2, OffsetColor(face, -41, -47, -58));
      line(2, H - 3, W - 1, H - 3, OffsetColor(face, -15, -15, -21));
      line(2, H - 2, W - 2, H - 2, OffsetColor(face, -12, -12, -17));
      break;

    // ---- Office 2003 family: the hovered released look, the inner field built from RgbBackOver
    //      shifted towards a darker, warmer colour; the same whether hovered or not
    case appearance::kOffice2003:
    case appearance::kOffice2003WithBorder:
    case appearance::kOffice2003LeftBorder:
    case appearance::kOffice2003RightBorder: {
      BuildShades(RgbBack, 1);
      line(0, 0, W, 0, shade(0));
      line(0, 1, W, 1, shade(1));
      line(0, H - 2, W, H - 2, shade(24));
      line(0, H - 1, W, H - 1, shade(25));
      BuildShades(OffsetColor(RgbBackOver, 0, -31, -64), 2);
      // Held as a 64-bit value here, unlike the single-precision step of the released looks.
      const int32_t last = int32_t(ShadeTable.size()) - 1;
      const double step = render::Quotient(last, *H - 4);
      for (int32_t y = 2; y <= *H - 4; ++y)
        line(1, y, W - 1, y, TableEntry(ShadeTable, Round32(step * y)));
      frame(0, 2, W, H - 2, RgbBorder);
      break;
    }

    default:  // outside the enumeration: this layer draws nothing
      break;
  }
}

}  // namespace larkspur
