// DrawPicture: the third layer of a repaint. Lays out the caption areas around the picture of the
// current state and paints that picture.
//
// Every step runs on after a failure. A 16-bit sum that overflows skips its one assignment, and
// a rectangle edge whose value cannot be computed keeps the value it had, so each edge below is a
// statement of its own.
#include <optional>

#include "larkspur/button.h"
#include "larkspur/enums.h"

namespace larkspur {

namespace {

// R(a / 2 - b / 2 + offset) of the centred positions: the two halves are taken separately in
// double precision, so an odd difference lands on the even neighbour (75/16 -> 30, 77/16 -> 30).
std::optional<int16_t> CentredPosition(int32_t outer, int32_t inner, int16_t offset) {
  return Round16(double(outer) / 2.0 - double(inner) / 2.0 + double(offset));
}

// outer - margin - size + offset: the 16-bit difference first, then 32-bit arithmetic, the
// result narrowed to 16 bits. Any overflow on the way gives no value.
std::optional<int16_t> FarPosition(int16_t outer, int16_t margin, int32_t size, int16_t offset) {
  const auto inner = Sub16(outer, margin);
  if (!inner) return std::nullopt;
  const auto lessSize = Add32(*inner, -int64_t(size));
  if (!lessSize) return std::nullopt;
  const auto withOffset = Add32(*lessSize, offset);
  if (!withOffset) return std::nullopt;
  return Narrow16(*withOffset);
}

// Writes the four edges of `rect` one by one; an edge without a value keeps its old one.
void SetEdges(RECT& rect, std::optional<int32_t> left, std::optional<int32_t> top,
              std::optional<int32_t> right, std::optional<int32_t> bottom) {
  AssignIf(rect.left, left);
  AssignIf(rect.top, top);
  AssignIf(rect.right, right);
  AssignIf(rect.bottom, bottom);
}

std::optional<int32_t> Widen(std::optional<int16_t> v) {
  if (!v) return std::nullopt;
  return int32_t(*v);
}

}  // namespace

// =============================================================================================
// DrawPicture — caption layout and the picture of the current state
// =============================================================================================
void Button::DrawPicture() {
  // ---- Margins ------------------------------------------------------------------------------
  int16_t MarginX = 0;
  int16_t MarginY = 0;
  if (BorderDrawEvent != events::kNever) {
    // An overflowing BorderWidth + 1 leaves both margins 0.
    AssignIf(MarginX, Add16(BorderWidth, 1));
    AssignIf(MarginY, Add16(BorderWidth, 1));
  }
  if (Appearance == appearance::kXPStandard || Appearance == appearance::kXPStrong) {
    MarginX = 3;
    MarginY = 3;
  }

  // ---- Layout initialisation ------------------------------------------------------------------
  // The inner area with the caption offsets. Without a picture these five equal rectangles are
  // what DrawCaption gets, and it adds the caption offsets once more.
  const std::optional<int32_t> innerL = MarginX;
  const std::optional<int32_t> innerT = MarginY;
  const std::optional<int32_t> innerR = Widen(Sub16(ButtonWidth, MarginX));
  const std::optional<int32_t> innerB = Widen(Sub16(ButtonHeight, MarginY));
  SetEdges(CaptionRect, Widen(Add16(MarginX, CaptionOffsetX)),
           Widen(Add16(MarginY, CaptionOffsetY)), innerR, innerB);
  AreaBottom = CaptionRect;
  AreaLeft = CaptionRect;
  AreaRight = CaptionRect;
  AreaTop = CaptionRect;

  // ---- Choice of the picture ------------------------------------------------------------------
  // A slot counts as missing only when it holds no object; an empty picture is chosen like any
  // other and paints nothing.
  //
  //   state (first that holds)              chain
  //   Host.Enabled false (or unreadable)    PictureDisabled, Picture
  //   pressed, or toggle mode and on        PictureDown, PictureOver, Picture
  //   mouse over                            PictureOver, Picture
  //   focused                               PictureFocus, Picture
  //   otherwise                             Picture
  //
  // An Enabled that cannot be read takes the disabled branch, as the caption colour does.
  bool disabled = true;
  SkipOnFailure([&] { disabled = host_->Enabled() == kFalse; });

  auto firstHeld = [](std::initializer_list<const PictureRef*> chain) -> PictureRef {
    for (const PictureRef* slot : chain)
      if (*slot) return *slot;
    return nullptr;
  };
  PictureRef ChosenPicture;
  if (disabled) {
    ChosenPicture = firstHeld({&PictureDisabled, &Picture});
  } else if (IsTrue(IsPressed) || (IsTrue(ToggleMode) && IsTrue(ToggleValue))) {
    ChosenPicture = firstHeld({&PictureDown, &PictureOver, &Picture});
  } else if (IsTrue(MouseIsOver)) {
    ChosenPicture = firstHeld({&PictureOver, &Picture});
  } else if (IsTrue(HasFocus)) {
    ChosenPicture = firstHeld({&PictureFocus, &Picture});
  } else {
    ChosenPicture = firstHeld({&Picture});
  }
  if (!ChosenPicture) return;

  // ---- Size -----------------------------------------------------------------------------------
  // HIMETRIC as a 32-bit integer, converted by the host in single precision; an unreadable or
  // unconvertible size leaves 0.
  int32_t PicWidth = 0;
  int32_t PicHeight = 0;
  SkipOnFailure([&] {
    const float himetric = float(ChosenPicture->Width());
    AssignIf(PicWidth, Round32(double(host_->ScaleX(himetric, vbHimetric, vbPixels))));
  });
  SkipOnFailure([&] {
    const float himetric = float(ChosenPicture->Height());
    AssignIf(PicHeight, Round32(double(host_->ScaleY(himetric, vbHimetric, vbPixels))));
  });

  // ---- Position -------------------------------------------------------------------------------
  //   PicturePosition     PicX                     PicY
  //   0 Top Left          MarginX + OX             MarginY + OY
  //   1 Top Center        R(BW/2 - W/2 + OX)       MarginY + OY
  //   2 Top Right         BW - MarginX - W + OX    MarginY + OY
  //   3 Middle Left       MarginX + OX             R(BH/2 - H/2 + OY)
  //   4 Middle Center     R(BW/2 - W/2 + OX)       R(BH/2 - H/2 + OY)
  //   5 Middle Right      BW - MarginX - W + OX    R(BH/2 - H/2 + OY)
  //   6 Bottom Left       MarginX + OX             BH - MarginY - H + OY
  //   7 Bottom Center     R(BW/2 - W/2 + OX)       BH - MarginY - H + OY
  //   8 Bottom Right      BW - MarginX - W + OX    BH - MarginY - H + OY   (and any other value)
  int16_t PicX = 0;
  int16_t PicY = 0;
  const int32_t position =
      (PicturePosition >= alignment::kTopLeft && PicturePosition <= alignment::kBottomRight)
          ? PicturePosition
          : alignment::kBottomRight;
  const int column = position % 3;  // 0 left, 1 centre, 2 right
  const int row = position / 3;     // 0 top, 1 middle, 2 bottom
  switch (column) {
    case 0:
      AssignIf(PicX, Add16(MarginX, PictureOffsetX));
      break;
    case 1:
      AssignIf(PicX, CentredPosition(ButtonWidth, PicWidth, PictureOffsetX));
      break;
    default:
      AssignIf(PicX, FarPosition(ButtonWidth, MarginX, PicWidth, PictureOffsetX));
      break;
  }
  switch (row) {
    case 0:
      AssignIf(PicY, Add16(MarginY, PictureOffsetY));
      break;
    case 1:
      AssignIf(PicY, CentredPosition(ButtonHeight, PicHeight, PictureOffsetY));
      break;
    default:
      AssignIf(PicY, FarPosition(ButtonHeight, MarginY, PicHeight, PictureOffsetY));
      break;
  }

  // ---- Areas around the picture ---------------------------------------------------------------
  // From the inner area (L, T, R, B) and the undropped position. A side without space of its own
  // takes a copy of another area:
  //
  //   PicturePosition   AreaTop      AreaLeft            AreaRight     AreaBottom
  //   0 Top Left        = AreaRight  = AreaRight         strip right   band below
  //   1 Top Center      = AreaLeft   strip left          strip right   band below
  //   2 Top Right       = AreaLeft   (L, T, R - W, B)    = AreaLeft    band below
  //   3 Middle Left     band above   = AreaRight         strip right   band below
  //   4 Middle Center   band above   strip left          strip right   band below
  //   5 Middle Right    band above   strip left          = AreaLeft    band below
  //   6 Bottom Left     band above   = AreaRight         strip right   = AreaRight
  //   7 Bottom Center   band above   strip left          strip right   = AreaRight
  //   8 Bottom Right    band above   strip left          = AreaLeft    = AreaTop
  //
  // The Top Right strip ends at R - W and so ignores PictureOffsetX, unlike the other right rows.
  auto bandAbove = [&](RECT& r) { SetEdges(r, innerL, innerT, innerR, int32_t(PicY)); };
  auto bandBelow = [&](RECT& r) { SetEdges(r, innerL, Add32(PicY, PicHeight), innerR, innerB); };
  auto stripLeft = [&](RECT& r) { SetEdges(r, innerL, innerT, int32_t(PicX), innerB); };
  auto stripRight = [&](RECT& r) { SetEdges(r, Add32(PicX, PicWidth), innerT, innerR, innerB); };
  switch (position) {
    case alignment::kTopLeft:
      stripRight(AreaRight);
      bandBelow(AreaBottom);
      AreaTop = AreaRight;
      AreaLeft = AreaRight;
      break;
    case alignment::kTopCenter:
      stripLeft(AreaLeft);
      stripRight(AreaRight);
      bandBelow(AreaBottom);
      AreaTop = AreaLeft;
      break;
    case alignment::kTopRight: {
      std::optional<int32_t> leftEnd;
      if (innerR) leftEnd = Add32(*innerR, -int64_t(PicWidth));
      SetEdges(AreaLeft, innerL, innerT, leftEnd, innerB);
      bandBelow(AreaBottom);
      AreaTop = AreaLeft;
      AreaRight = AreaLeft;
      break;
    }
    case alignment::kMiddleLeft:
      bandAbove(AreaTop);
      stripRight(AreaRight);
      bandBelow(AreaBottom);
      AreaLeft = AreaRight;
      break;
    case alignment::kMiddleCenter:
      bandAbove(AreaTop);
      stripLeft(AreaLeft);
      stripRight(AreaRight);
      bandBelow(AreaBottom);
      break;
    case alignment::kMiddleRight:
      bandAbove(AreaTop);
      stripLeft(AreaLeft);
      bandBelow(AreaBottom);
      AreaRight = AreaLeft;
      break;
    case alignment::kBottomLeft:
      bandAbove(AreaTop);
      stripRight(AreaRight);
      AreaLeft = AreaRight;
      AreaBottom = AreaRight;
      break;
    case alignment::kBottomCenter:
      bandAbove(AreaTop);
      stripLeft(AreaLeft);
      stripRight(AreaRight);
      AreaBottom = AreaRight;
      break;
    default:  // Bottom Right
      bandAbove(AreaTop);
      stripLeft(AreaLeft);
      AreaRight = AreaLeft;
      AreaBottom = AreaTop;
      break;
  }

  // ---- Drop -----------------------------------------------------------------------------------
  // The picture moves; the areas it left for the caption stay.
  if (EventHolds(DropEvent) &&
      (DropMode == drop_mode::kCaptionAndPicture || DropMode == drop_mode::kOnlyPicture)) {
    AssignIf(PicX, Add16(PicX, DropDepth));
    AssignIf(PicY, Add16(PicY, DropDepth));
  }

  // ---- Paint ----------------------------------------------------------------------------------
  // At full size; the surface clips whatever lies outside it.
  PaintPicture(DrawDC, PicX, PicY, PicWidth, PicHeight, ChosenPicture, 0, 0, RgbMask,
               gdi::HPALETTE{});
}

}  // namespace larkspur
