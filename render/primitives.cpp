// The drawing primitives of the face, frame and focus layers: DrawBox, DrawLine, DrawFrame.
//
// Each creates the one pen or brush it needs, draws one figure into DrawDC, restores what it
// selected and deletes what it created, so no drawing object outlives the call. The platform
// reports failure by results, so a failed creation simply leaves the previous pen or brush in
// place for the figure, and the restore and delete steps still run (harmlessly, on null handles).
#include "control/button_record.h"

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// DrawBox: a filled box, square or with CornerRounded corners, outlined inside its bounds
// ---------------------------------------------------------------------------------------------
void Button::Record::DrawBox(int16_t left, int16_t top, int16_t right, int16_t bottom,
                             int16_t penWidth, COLORREF penColor, COLORREF fillColor,
                             Bool16 rounded) {
  DrawPen = gdi::CreatePen(gdi::PS_INSIDEFRAME, penWidth, penColor);
  OldPen = gdi::SelectObject(DrawDC, DrawPen);
  DrawBrush = gdi::CreateSolidBrush(fillColor);
  OldBrush = gdi::SelectObject(DrawDC, DrawBrush);
  if (IsTrue(rounded)) {
    gdi::RoundRect(DrawDC, left, top, right, bottom, CornerRounded, CornerRounded);
  } else {
    gdi::RoundRect(DrawDC, left, top, right, bottom, 0, 0);
  }
  gdi::SelectObject(DrawDC, OldPen);
  gdi::SelectObject(DrawDC, OldBrush);
  gdi::DeleteObject(DrawBrush);
  gdi::DeleteObject(DrawPen);
}

// ---------------------------------------------------------------------------------------------
// DrawLine: a solid line from (x1, y1) up to, not including, (x2, y2)
// ---------------------------------------------------------------------------------------------
void Button::Record::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width,
                              COLORREF color) {
  DrawPen = gdi::CreatePen(gdi::PS_SOLID, width, color);
  OldPen = gdi::SelectObject(DrawDC, DrawPen);
  gdi::MoveToEx(DrawDC, x1, y1, nullptr);
  gdi::LineTo(DrawDC, x2, y2);
  gdi::SelectObject(DrawDC, OldPen);
  gdi::DeleteObject(DrawPen);
}

// ---------------------------------------------------------------------------------------------
// DrawFrame: a one-pixel outline along the inside of a rectangle
// ---------------------------------------------------------------------------------------------
void Button::Record::DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom,
                               COLORREF color) {
  DrawBrush = gdi::CreateSolidBrush(color);
  const RECT rect{left, top, right, bottom};
  gdi::FrameRect(DrawDC, &rect, DrawBrush);  // FrameRect needs no selected brush
  gdi::DeleteObject(DrawBrush);
}

}  // namespace larkspur
