// The repaint pipeline: Redraw, its first two layers DrawBackground and DrawBorder, and the
// condition and colour helpers the layers share (EventHolds, FaceColor).
//
// Redraw paints everything into an off-screen surface of the host surface's size and copies it
// to the host in one block transfer, so the button never shows a half-drawn state. Every step
// carries on after a failure of an earlier one; the only early ends are a hidden or empty button
// and a surface that cannot be created.
#include "control/button_record.h"

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// Redraw: measure, build the off-screen surface, run the five layers, copy, release, mask
// ---------------------------------------------------------------------------------------------
void Button::Record::Redraw() {
  // A size the host cannot give, or one beyond 16 bits, keeps the size of the last repaint.
  SkipOnFailure([&] { AssignIf(ButtonWidth, Round16(host_->ScaleWidth())); });
  SkipOnFailure([&] { AssignIf(ButtonHeight, Round16(host_->ScaleHeight())); });

  if (IsTrue(IsHidden) || ButtonWidth == 0 || ButtonHeight == 0) return;

  const gdi::HDC memoryDC = gdi::CreateCompatibleDC(gdi::HDC{});
  if (!memoryDC) return;

  gdi::HBITMAP bitmap;
  SkipOnFailure(
      [&] { bitmap = gdi::CreateCompatibleBitmap(host_->hDC(), ButtonWidth, ButtonHeight); });
  if (!bitmap) {
    gdi::DeleteDC(memoryDC);
    return;
  }

  const gdi::HBITMAP keptBitmap = gdi::SelectObject(memoryDC, bitmap);
  DrawDC = memoryDC;

  // Each later layer paints over the earlier ones; a layer that fails does not stop the rest.
  SkipOnFailure([&] { DrawBackground(); });
  SkipOnFailure([&] { DrawBorder(); });
  SkipOnFailure([&] { DrawPicture(); });
  SkipOnFailure([&] { DrawCaption(); });
  SkipOnFailure([&] { DrawFocus(); });

  SkipOnFailure([&] {
    if (gdi::BitBlt(host_->hDC(), 0, 0, ButtonWidth, ButtonHeight, DrawDC, 0, 0, gdi::SRCCOPY))
      host_->SurfaceUpdated(RECT{0, 0, ButtonWidth, ButtonHeight});
  });

  gdi::SelectObject(memoryDC, keptBitmap);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(memoryDC);

  if (IsTrue(BeTransparent)) SkipOnFailure([&] { ApplyMask(); });
}

// ---------------------------------------------------------------------------------------------
// DrawBackground: the whole surface in RgbTransparent
// ---------------------------------------------------------------------------------------------
// Whatever the later layers leave untouched keeps this colour, which is what the host cuts out
// of a transparent button.
void Button::Record::DrawBackground() {
  DrawPen = gdi::CreatePen(gdi::PS_INSIDEFRAME, 1, RgbTransparent);
  OldPen = gdi::SelectObject(DrawDC, DrawPen);
  DrawBrush = gdi::CreateSolidBrush(RgbTransparent);
  OldBrush = gdi::SelectObject(DrawDC, DrawBrush);
  gdi::RoundRect(DrawDC, 0, 0, ButtonWidth, ButtonHeight, 0, 0);
  gdi::SelectObject(DrawDC, OldPen);
  gdi::SelectObject(DrawDC, OldBrush);
  gdi::DeleteObject(DrawBrush);
  gdi::DeleteObject(DrawPen);
}

// ---------------------------------------------------------------------------------------------
// DrawBorder: the released or the pressed look, with or without the border
// ---------------------------------------------------------------------------------------------
// A button held down looks pressed whatever its toggle state; a toggle button that is on keeps
// the pressed look while released.
void Button::Record::DrawBorder() {
  const Bool16 BorderVisible = ToBool16(EventHolds(BorderDrawEvent));
  if (IsTrue(IsPressed)) {
    DrawBorderDown(BorderVisible);
  } else if (IsTrue(ToggleMode) && IsTrue(ToggleValue)) {
    DrawBorderDown(BorderVisible);
  } else {
    DrawBorderUp(BorderVisible);
  }
}

// ---------------------------------------------------------------------------------------------
// EventHolds: whether an ecEvents condition holds for the current flags
// ---------------------------------------------------------------------------------------------
//   Always                            yes
//   Never                             no
//   On Focus                          HasFocus
//   On Click                          IsPressed
//   On Mouse Over                     MouseIsOver
//   On Focus or Mouse Over            HasFocus or MouseIsOver
//   On Focus or Mouse Over or click   HasFocus or MouseIsOver or IsPressed
//   any other value                   no
bool Button::Record::EventHolds(int32_t ecEventsValue) const {
  const bool focus = IsTrue(HasFocus);
  const bool over = IsTrue(MouseIsOver);
  const bool pressed = IsTrue(IsPressed);
  // clang-format off
  switch (ecEventsValue) {
    case events::kAlways: return true;
    case events::kNever: return false;
    case events::kOnFocus: return focus;
    case events::kOnClick: return pressed;
    case events::kOnMouseOver: return over;
    case events::kOnFocusOrMouseOver: return focus || over;
    case events::kOnFocusOrMouseOverOrClick: return focus || over || pressed;
    default: return false;
  }
  // clang-format on
}

// ---------------------------------------------------------------------------------------------
// FaceColor: the hover colour while the pointer is over the button, else the back colour
// ---------------------------------------------------------------------------------------------
COLORREF Button::Record::FaceColor() const {
  return IsTrue(MouseIsOver) ? RgbBackOver : RgbBack;
}

}  // namespace larkspur
