// DrawFocus: the focus mark, the last layer of a repaint.
//
// The classic styles (3d, flat, XP Office, Mac) get the dotted focus rectangle while focused;
// every other style gets a rim of six coloured lines, warm while the pointer is over the
// released button and cool while it only has the focus. ShowFocus false draws no mark at all.
#include <array>

#include "control/button_record.h"
#include "render/checked16.h"

namespace larkspur {

using render::AllValid;
using render::C16;

namespace {

// The rim colours of lines 1 to 6: warm while hovered, cool while only focused. Fixed colours
// that follow no colour property.
// clang-format off
constexpr std::array<COLORREF, 6> kHoverRim = {0xCFF0FF, 0x89D8FD, 0x0197E5, 0x30B3F8, 0x89D8FD, 0x30B3F8};
constexpr std::array<COLORREF, 6> kFocusRim = {0xFFE7CE, 0xF6D4BC, 0xEE8269, 0xE4AD89, 0xF6D4BC, 0xE4AD89};
// clang-format on

}  // namespace

// ---------------------------------------------------------------------------------------------
// DrawFocus: dotted focus rectangle or coloured rim
// ---------------------------------------------------------------------------------------------
void Button::Record::DrawFocus() {
  if (!IsTrue(ShowFocus)) return;

  const C16 W = ButtonWidth;
  const C16 H = ButtonHeight;

  switch (Appearance) {
    case appearance::k3d:
    case appearance::kFlat:
    case appearance::kXPOffice:
    case appearance::kMac: {
      // Pointer and pressed state play no part: a pressed focused button shows it too.
      if (!IsTrue(HasFocus)) return;
      int16_t FocusInset = 0;
      AssignIf(FocusInset, Round16(double(CornerRounded) / 10.0));
      // Against Always, not Never: only a border that is always drawn adds nothing here.
      // An overflowing step leaves FocusInset as it was before that step.
      if (BorderDrawEvent != events::kAlways)
        AssignIf(FocusInset, C16(FocusInset) + BorderWidth + 1);
      AssignIf(FocusInset, C16(FocusInset) + 3);
      const C16 right = W - FocusInset;
      const C16 bottom = H - FocusInset;
      if (AllValid(right, bottom)) {
        const RECT rect{FocusInset, FocusInset, *right, *bottom};
        gdi::DrawFocusRect(DrawDC, &rect);
      }
      return;
    }
    default: {
      const std::array<COLORREF, 6>* rim = nullptr;
      if (IsTrue(MouseIsOver) && !IsTrue(IsPressed)) {
        rim = &kHoverRim;
      } else if (IsTrue(HasFocus) && !IsTrue(IsPressed)) {
        rim = &kFocusRim;
      } else {
        return;  // a pressed button shows no rim
      }
      auto line = [this](C16 x1, C16 y1, C16 x2, C16 y2, int16_t width, COLORREF color) {
        if (AllValid(x1, y1, x2, y2)) DrawLine(*x1, *y1, *x2, *y2, width, color);
      };
      // Later lines paint over earlier ones where they cross.
      line(2, 1, W - 2, 1, 1, (*rim)[0]);
      line(1, 2, W - 1, 2, 1, (*rim)[1]);
      line(2, H - 2, W - 2, H - 2, 1, (*rim)[2]);
      line(1, H - 3, W - 1, H - 3, 1, (*rim)[3]);
      line(2, 3, 2, H - 3, 2, (*rim)[4]);
      line(W - 2, 3, W - 2, H - 3, 2, (*rim)[5]);
      return;
    }
  }
}

}  // namespace larkspur
