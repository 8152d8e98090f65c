// DrawBorderUp: the face and frame of the released button, one figure sequence per style.
//
// Sections: DrawBorderUp · 3d · flat and XP Office · XP Standard · Mac · XP Strong ·
// Office 2003 family · the default ring and the Office 2003 edge rows (shared with the pressed
// look) · the XP corner step.
//
// Each figure is drawn on its own: a coordinate whose 16-bit arithmetic overflows, or a shade
// entry that does not exist, skips that figure and the next one follows. Later figures paint
// over earlier ones, so the order below is part of each look.
#include "control/button_record.h"
#include "render/faces.h"

namespace larkspur {

using render::C16;
using render::Figures;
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
void Button::Record::DrawBorderUp(Bool16 BorderVisible) {
  switch (Appearance) {
    case appearance::k3d:
      DrawUp3d(BorderVisible);
      break;
    case appearance::kFlat:
    case appearance::kXPOffice:
      DrawUpFlat(BorderVisible);
      break;
    case appearance::kXPStandard:
      DrawUpXPStandard();
      break;
    case appearance::kMac:
      DrawUpMac();
      break;
    case appearance::kXPStrong:
      DrawUpXPStrong();
      break;
    case appearance::kOffice2003:
    case appearance::kOffice2003WithBorder:
    case appearance::kOffice2003LeftBorder:
    case appearance::kOffice2003RightBorder:
      DrawUpOffice2003();
      break;
    default:  // outside the enumeration: this layer draws nothing
      break;
  }
}

// ---- 3d: outer band RgbBorder / RgbBorderDark, inner band RgbBorderLight / RgbBorderMedium ----
void Button::Record::DrawUp3d(Bool16 BorderVisible) {
  Figures f(*this);
  const COLORREF face = FaceColor();
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  const C16 BW = BorderWidth;
  const C16 inset = DrawDefaultRing();
  if (IsTrue(BorderVisible)) {
    f.Box(inset, inset, W - inset, H - inset, 1, RgbBorder, RgbBorder, kTrue);
    f.Box(BW + inset, BW + inset, W - inset, H - inset, 1, RgbBorderDark, RgbBorderDark, kTrue);
    f.Box(BW + inset, BW + inset, W - BW - inset, H - BW - inset, 1, RgbBorderLight,
          RgbBorderLight, kTrue);
    f.Box(2 * BW + inset, 2 * BW + inset, W - BW - inset, H - BW - inset, 1, RgbBorderMedium,
          RgbBorderMedium, kTrue);
    f.Box(2 * BW + inset, 2 * BW + inset, W - 2 * BW - inset, H - 2 * BW - inset, 1, face, face,
          kTrue);
  } else {
    f.Box(inset, inset, W - inset, H - inset, 1, face, face, kTrue);
  }
}

// ---- flat, XP Office: one box; the outline shows only with the border -----------------------
void Button::Record::DrawUpFlat(Bool16 BorderVisible) {
  const COLORREF face = FaceColor();
  Figures(*this).Box(0, 0, ButtonWidth, ButtonHeight, BorderWidth,
                     IsTrue(BorderVisible) ? RgbBorderMedium : face, face, kTrue);
}

// ---- XP Standard: mode 0 gradient, square frame with cut corners, dark bevel bottom right ----
void Button::Record::DrawUpXPStandard() {
  Figures f(*this);
  const COLORREF face = FaceColor();
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  f.Line(0, 1, W, 1, RgbBack);  // RgbBack also while hovered
  BuildShades(face, 0);
  const float step = float(render::Quotient(15, *H - 6));
  for (int32_t y = 1; y <= *H - 5; ++y)
    f.Line(0, y + 1, W, y + 1, TableEntry(ShadeTable, Round32(double(step) * y)));
  f.Frame(0, 0, W, H, RgbBorder);
  render::XPCornerStep(DrawDC, W, H, RgbBorder, RgbTransparent);
  f.Line(1, H - 4, W - 1, H - 4, f.Shade(15));
  f.Line(1, H - 3, W - 1, H - 3, f.Shade(16));
  f.Line(2, H - 2, W - 2, H - 2, f.Shade(17));
  f.Line(W - 2, 2, W - 2, H - 2, f.Shade(16));
  f.Line(W - 3, 1, W - 3, H - 3, f.Shade(15));
  f.Line(1, 2, 1, H - 2, face);
}

// ---- Mac: black rounded outline, light bevel top left, two darker lines bottom right ---------
void Button::Record::DrawUpMac() {
  Figures f(*this);
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  f.Box(0, 0, W, H, BorderWidth, RGB(0, 0, 0), FaceColor(), kTrue);
  f.Line(3, 2, W - 3, 2, RgbBorder);
  f.Line(2, 2, 2, H - 3, RgbBorder);
  f.Line(W - 3, 2, W - 3, H - 3, RgbBorderMedium);
  f.Line(2, H - 3, W - 3, H - 3, RgbBorderMedium);
  f.Line(W - 2, 2, W - 2, H - 2, RgbBorderDark);
  f.Line(2, H - 2, W - 2, H - 2, RgbBorderDark);
  f.Pixel(3, 3, RgbBorder);
  f.Pixel(W - 4, H - 4, RgbBorderMedium);
  f.Pixel(W - 3, H - 3, RgbBorderDark);
}

// ---- XP Strong: the XP Standard layout with a gradient computed row by row --------------------
void Button::Record::DrawUpXPStrong() {
  Figures f(*this);
  const COLORREF face = FaceColor();
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  f.Line(0, 1, W, 1, RgbBack);  // RgbBack also while hovered
  // Black until the first gradient row; stays black when the loop does not run (H < 6).
  COLORREF LastColor = RGB(0, 0, 0);
  const float step = float(render::Quotient(128, *H));
  for (int32_t y = 1; y <= *H - 5; ++y) {
    if (const auto d = Round16(-(double(step) * y))) LastColor = OffsetColor(face, *d, *d, *d);
    f.Line(0, y + 1, W, y + 1, LastColor);
  }
  f.Frame(0, 0, W, H, RgbBorder);
  render::XPCornerStep(DrawDC, W, H, RgbBorder, RgbTransparent);
  f.Line(1, H - 4, W - 1, H - 4, OffsetColor(LastColor, -12, -15, -17));
  f.Line(1, H - 3, W - 1, H - 3, OffsetColor(LastColor, -22, -27, -33));
  f.Line(2, H - 2, W - 2, H - 2, OffsetColor(LastColor, -32, -37, -43));
  f.Line(W - 2, 2, W - 2, H - 2, OffsetColor(LastColor, -22, -27, -33));
  f.Line(W - 3, 1, W - 3, H - 3, OffsetColor(LastColor, -12, -15, -17));
  f.Line(1, 2, 1, H - 2, face);
}

// ---- Office 2003 family: mode 1 gradient over the whole height; hovered, a framed inner field
//      with the mode 2 gradient of RgbBackOver between the two top and bottom rows -------------
void Button::Record::DrawUpOffice2003() {
  Figures f(*this);
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  if (!IsTrue(MouseIsOver)) {
    BuildShades(RgbBack, 1);
    const int32_t last = int32_t(ShadeTable.size()) - 1;
    const float step = float(render::Quotient(last, *H));
    // Up to y = H: the last entry lands on the row below the surface.
    for (int32_t y = 0; y <= *H; ++y)
      f.Line(0, y, W, y, TableEntry(ShadeTable, Round32(double(step) * y)));
    if (Appearance == appearance::kOffice2003WithBorder ||
        Appearance == appearance::kOffice2003LeftBorder)
      f.Line(1, 1, 1, H - 1, f.Shade(0));
    if (Appearance == appearance::kOffice2003WithBorder ||
        Appearance == appearance::kOffice2003RightBorder)
      f.Line(W - 1, 1, W - 1, H - 1, f.Shade(25));
    f.Line(1, H - 1, W - 1, H - 1, f.Shade(25));
  } else {
    DrawOffice2003EdgeRows();
    BuildShades(RgbBackOver, 2);
    const int32_t last = int32_t(ShadeTable.size()) - 1;
    const float step = float(render::Quotient(last, *H - 4));
    for (int32_t y = 2; y <= *H - 4; ++y)
      f.Line(1, y, W - 1, y, TableEntry(ShadeTable, Round32(double(step) * y)));
    f.Frame(0, 2, W, H - 2, RgbBorder);
  }
}

// ---------------------------------------------------------------------------------------------
// DrawDefaultRing: the dark one-pixel ring of the container's default button (3d only)
// ---------------------------------------------------------------------------------------------
// Returns how far the rest of the 3d figures move inwards: 1 with the ring, else 0.
int16_t Button::Record::DrawDefaultRing() {
  Bool16 displayAsDefault = kFalse;
  SkipOnFailure([&] { displayAsDefault = host_->AmbientDisplayAsDefault(); });
  if (!IsTrue(displayAsDefault)) return 0;
  Figures(*this).Box(0, 0, ButtonWidth, ButtonHeight, 1, RgbBorderDark, RgbBorderDark, kTrue);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// DrawOffice2003EdgeRows: the two top and two bottom rows of the mode 1 table of RgbBack
// ---------------------------------------------------------------------------------------------
// Framing the inner field of the hovered released look and of the pressed look.
void Button::Record::DrawOffice2003EdgeRows() {
  Figures f(*this);
  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;
  BuildShades(RgbBack, 1);
  f.Line(0, 0, W, 0, f.Shade(0));
  f.Line(0, 1, W, 1, f.Shade(1));
  f.Line(0, H - 2, W, H - 2, f.Shade(24));
  f.Line(0, H - 1, W, H - 1, f.Shade(25));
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
