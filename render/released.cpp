// DrawBorderUp: the face and frame of the released button, one figure sequence per style.
//
// Sections: 3d · flat and XP Office · XP Standard · Mac · XP Strong · Office 2003 family ·
// the XP corner step.
//
// Each figure is drawn on its own: a coordinate whose 16-bit arithmetic overflows, or a shade
// entry that does not exist, skips that figure and the next one follows. Later figures paint
// over earlier ones, so the order below is part of each look.
#include "larkspur/button.h"
#include "render/faces.h"

namespace larkspur {

using render::AllValid;
using render::C16;
using render::MaybeColor;
using render::TableEntry;

// ---------------------------------------------------------------------------------------------
// DrawBorderUp: the released look of the style chosen by Appearance
// ---------------------------------------------------------------------------------------------
//   Appearance  look                                     uses BorderVisible  shade tables
//   0 3d        four-colour raised bevel, BW per band    yes                 -
//   1, 3        one rounded box, outline BW wide         yes                 -
//   2 XP Std    gradient, square frame, cut corners      no                  mode 0
//   4 Mac       black rounded outline, inner bevel       no                  -
//   5 XP Strong XP Standard layout, computed gradient    no                  -
//   6..9        Office 2003 gradient; hovered: inset     no                  modes 1, 2
//               field with its own gradient
//   other       nothing
void Button::DrawBorderUp(Bool16 BorderVisible) {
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
  auto pixel = [this](C16 x, C16 y, COLORREF color) {
    if (AllValid(x, y)) gdi::SetPixelV(DrawDC, *x, *y, color);
  };
  auto shade = [this](int32_t index) { return TableEntry(ShadeTable, index); };

  switch (Appearance) {
    // ---- 3d: outer band RgbBorder / RgbBorderDark, inner band RgbBorderLight / RgbBorderMedium
    case appearance::k3d: {
      C16 inset = 0;
      Bool16 displayAsDefault = kFalse;
      SkipOnFailure([&] { displayAsDefault = host_->AmbientDisplayAsDefault(); });
      if (IsTrue(displayAsDefault)) {
        // The default button of its container gets a dark one-pixel ring around everything.
        inset = 1;
        box(0, 0, W, H, 1, RgbBorderDark, RgbBorderDark, kTrue);
      }
      if (IsTrue(BorderVisible)) {
        box(inset, inset, W - inset, H - inset, 1, RgbBorder, RgbBorder, kTrue);
        box(BW + inset, BW + inset, W - inset, H - inset, 1, RgbBorderDark, RgbBorderDark, kTrue);
        box(BW + inset, BW + inset, W - BW - inset, H - BW - inset, 1, RgbBorderLight,
            RgbBorderLight, kTrue);
        box(2 * BW + inset, 2 * BW + inset, W - BW - inset, H - BW - inset, 1, RgbBorderMedium,
            RgbBorderMedium, kTrue);
        box(2 * BW + inset, 2 * BW + inset, W - 2 * BW - inset, H - 2 * BW - inset, 1, face, face,
            kTrue);
      } else {
        box(inset, inset, W - inset, H - inset, 1, face, face, kTrue);
      }
      break;
    }

    // ---- flat, XP Office: one box; the outline shows only with the border
    case appearance::kFlat:
    case appearance::kXPOffice:
      box(0, 0, W, H, BW, IsTrue(BorderVisible) ? RgbBorderMedium : face, face, kTrue);
      break;

    // ---- XP Standard: mode 0 gradient, square frame with cut corners, dark bevel bottom right
    case appearance::kXPStandard: {
      line(0, 1, W, 1, RgbBack);  // RgbBack also while hovered
      BuildShades(face, 0);
      const float step = float(render::Quotient(15, *H - 6));
      for (int32_t y = 1; y <= *H - 5; ++y)
        line(0, y + 1, W, y + 1, TableEntry(ShadeTable, Round32(double(step) * y)));
      frame(0, 0, W, H, RgbBorder);
      render::XPCornerStep(DrawDC, W, H, RgbBorder, RgbTransparent);
      line(1, H - 4, W - 1, H - 4, shade(15));
      line(1, H - 3, W - 1, H - 3, shade(16));
      line(2, H - 2, W - 2, H - 2, shade(17));
      line(W - 2, 2, W - 2, H - 2, shade(16));
      line(W - 3, 1, W - 3, H - 3, shade(15));
      line(1, 2, 1, H - 2, face);
      break;
    }

    // ---- Mac: black rounded outline, light bevel top left, two darker lines bottom right
    case appearance::kMac:
      box(0, 0, W, H, BW, RGB(0, 0, 0), face, kTrue);
      line(3, 2, W - 3, 2, RgbBorder);
      line(2, 2, 2, H - 3, RgbBorder);
      line(W - 3, 2, W - 3, H - 3, RgbBorderMedium);
      line(2, H - 3, W - 3, H - 3, RgbBorderMedium);
      line(W - 2, 2, W - 2, H - 2, RgbBorderDark);
      line(2, H - 2, W - 2, H - 2, RgbBorderDark);
      pixel(3, 3, RgbBorder);
      pixel(W - 4, H - 4, RgbBorderMedium);
      pixel(W - 3, H - 3, RgbBorderDark);
      break;

    // ---- XP Strong: the XP Standard layout with a gradient computed row by row
    case appearance::kXPStrong: {
      line(0, 1, W, 1, RgbBack);  // RgbBack also while hovered
      // Black until the first gradient row; stays black when the loop does not run (H < 6).
      COLORREF LastColor = RGB(0, 0, 0);
      const float step = float(render::Quotient(128, *H));
      for (int32_t y = 1; y <= *H - 5; ++y) {
        if (const auto d = Round16(-(double(step) * y))) LastColor = OffsetColor(face, *d, *d, *d);
        line(0, y + 1, W, y + 1, LastColor);
      }
      frame(0, 0, W, H, RgbBorder);
      render::XPCornerStep(DrawDC, W, H, RgbBorder, RgbTransparent);
      line(1, H - 4, W - 1, H - 4, OffsetColor(LastColor, -12, -15, -17));
      line(1, H - 3, W - 1, H - 3, OffsetColor(LastColor, -22, -27, -33));
      line(2, H - 2, W - 2, H - 2, OffsetColor(LastColor, -32, -37, -43));
      line(W - 2, 2, W - 2, H - 2, OffsetColor(LastColor, -22, -27, -33));
      line(W - 3, 1, W - 3, H - 3, OffsetColor(LastColor, -12, -15, -17));
      line(1, 2, 1, H - 2, face);
      break;
    }

    // ---- Office 2003 family: mode 1 gradient over the whole height; hovered, a framed inner
    //      field with the mode 2 gradient of RgbBackOver between the two top and bottom rows
    case appearance::kOffice2003:
    case appearance::kOffice2003WithBorder:
    case appearance::kOffice2003LeftBorder:
    case appearance::kOffice2003RightBorder:
      if (!IsTrue(MouseIsOver)) {
        BuildShades(RgbBack, 1);
        const int32_t last = int32_t(ShadeTable.size()) - 1;
        const float step = float(render::Quotient(last, *H));
        // Up to y = H: the last entry lands on the row below the surface.
        for (int32_t y = 0; y <= *H; ++y)
          line(0, y, W, y, TableEntry(ShadeTable, Round32(double(step) * y)));
        if (Appearance == appearance::kOffice2003WithBorder ||
            Appearance == appearance::kOffice2003LeftBorder)
          line(1, 1, 1, H - 1, shade(0));
        if (Appearance == appearance::kOffice2003WithBorder ||
            Appearance == appearance::kOffice2003RightBorder)
          line(W - 1, 1, W - 1, H - 1, shade(25));
        line(1, H - 1, W - 1, H - 1, shade(25));
      } else {
        BuildShades(RgbBack, 1);
        line(0, 0, W, 0, shade(0));
        line(0, 1, W, 1, shade(1));
        line(0, H - 2, W, H - 2, shade(24));
        line(0, H - 1, W, H - 1, shade(25));
        BuildShades(RgbBackOver, 2);
        const int32_t last = int32_t(ShadeTable.size()) - 1;
        const float step = float(render::Quotient(last, *H - 4));
        for (int32_t y = 2; y <= *H - 4; ++y)
          line(1, y, W - 1, y, TableEntry(ShadeTable, Round32(double(step) * y)));
        frame(0, 2, W, H - 2, RgbBorder);
      }
      break;

    default:  // outside the enumeration: this layer draws nothing
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// XPCornerStep: single pixels that round off the square XP frame
// ---------------------------------------------------------------------------------------------
void render::XPCornerStep(gdi::HDC dc, C16 W, C16 H, COLORREF border, COLORREF transparent) {
  auto pixel = [dc](C16 x, C16 y, COLORREF color) {
    if (AllValid(x, y)) gdi::SetPixelV(dc, *x, *y, color);
  };
  pixel(1, 1, border);
  pixel(1, H - 2, border);
  pixel(W - 2, 1, border);
  pixel(W - 2, H - 2, border);
  pixel(0, 0, transparent);
  pixel(0, H - 1, transparent);
  pixel(W - 1, 0, transparent);
  pixel(W - 1, H - 1, transparent);
}

}  // namespace larkspur
