// DrawPicture: the third layer of a repaint. Lays out the caption areas around the picture of the
// current state and paints that picture.
//
// Every step runs on after a failure. A 16-bit sum that overflows skips its one assignment, and
// a rectangle edge whose value cannot be computed keeps the value it had, so each edge below is a
// statement of its own.
#include <optional>

#include "control/button_record.h"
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

// The inner area inside the margins; an edge that cannot be computed has no value.
struct InnerArea {
  std::optional<int32_t> left, top, right, bottom;
};

// The picture's place and size on the button.
struct PictureBox {
  int16_t x = 0;
  int16_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// ---- Margins --------------------------------------------------------------------------------
void PictureMargins(int32_t borderDrawEvent, int16_t borderWidth, int32_t appearanceValue,
                    int16_t& MarginX, int16_t& MarginY) {
  if (borderDrawEvent != events::kNever) {
    // An overflowing BorderWidth + 1 leaves both margins 0.
    AssignIf(MarginX, Add16(borderWidth, 1));
    AssignIf(MarginY, Add16(borderWidth, 1));
  }
  if (appearanceValue == appearance::kXPStandard || appearanceValue == appearance::kXPStrong) {
    MarginX = 3;
    MarginY = 3;
  }
}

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
//
// Along one axis: the near edge, the centre or the far edge (cell 0, 1, 2).
int16_t PlaceAlong(int cell, int16_t buttonSize, int16_t margin, int32_t size, int16_t offset) {
  int16_t at = 0;
  switch (cell) {
    case 0:
      AssignIf(at, Add16(margin, offset));
      break;
    case 1:
      AssignIf(at, CentredPosition(buttonSize, size, offset));
      break;
    default:
      AssignIf(at, FarPosition(buttonSize, margin, size, offset));
      break;
  }
  return at;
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
void LayOutAreasAround(int32_t position, const InnerArea& in, const PictureBox& pic,
                       RECT& AreaTop, RECT& AreaLeft, RECT& AreaRight, RECT& AreaBottom) {
  auto bandAbove = [&](RECT& r) { SetEdges(r, in.left, in.top, in.right, int32_t(pic.y)); };
  auto bandBelow = [&](RECT& r) {
    SetEdges(r, in.left, Add32(pic.y, pic.height), in.right, in.bottom);
  };
  auto stripLeft = [&](RECT& r) { SetEdges(r, in.left, in.top, int32_t(pic.x), in.bottom); };
  auto stripRight = [&](RECT& r) {
    SetEdges(r, Add32(pic.x, pic.width), in.top, in.right, in.bottom);
  };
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
      if (in.right) leftEnd = Add32(*in.right, -int64_t(pic.width));
      SetEdges(AreaLeft, in.left, in.top, leftEnd, in.bottom);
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
}

}  // namespace

// =============================================================================================
// DrawPicture — caption layout and the picture of the current state
// =============================================================================================
void Button::Record::DrawPicture() {
  int16_t MarginX = 0;
  int16_t MarginY = 0;
  PictureMargins(BorderDrawEvent, BorderWidth, Appearance, MarginX, MarginY);

  // ---- Layout initialisation ------------------------------------------------------------------
  // The inner area with the caption offsets. Without a picture these five equal rectangles are
  // what DrawCaption gets, and it adds the caption offsets once more.
  const InnerArea inner{MarginX, MarginY, Widen(Sub16(ButtonWidth, MarginX)),
                        Widen(Sub16(ButtonHeight, MarginY))};
  SetEdges(CaptionRect, Widen(Add16(MarginX, CaptionOffsetX)),
           Widen(Add16(MarginY, CaptionOffsetY)), inner.right, inner.bottom);
  AreaBottom = CaptionRect;
  AreaLeft = CaptionRect;
  AreaRight = CaptionRect;
  AreaTop = CaptionRect;

  const PictureRef ChosenPicture = ChooseStatePicture();
  if (!ChosenPicture) return;

  PictureBox pic;
  MeasurePicture(ChosenPicture, pic.width, pic.height);
  const int32_t position =
      (PicturePosition >= alignment::kTopLeft && PicturePosition <= alignment::kBottomRight)
          ? PicturePosition
          : alignment::kBottomRight;
  pic.x = PlaceAlong(position % 3, ButtonWidth, MarginX, pic.width, PictureOffsetX);
  pic.y = PlaceAlong(position / 3, ButtonHeight, MarginY, pic.height, PictureOffsetY);
  LayOutAreasAround(position, inner, pic, AreaTop, AreaLeft, AreaRight, AreaBottom);

  // ---- Drop -----------------------------------------------------------------------------------
  // The picture moves; the areas it left for the caption stay.
  if (EventHolds(DropEvent) &&
      (DropMode == drop_mode::kCaptionAndPicture || DropMode == drop_mode::kOnlyPicture)) {
    AssignIf(pic.x, Add16(pic.x, DropDepth));
    AssignIf(pic.y, Add16(pic.y, DropDepth));
  }

  // ---- Paint ----------------------------------------------------------------------------------
  // At full size; the surface clips whatever lies outside it.
  PaintPicture(DrawDC, pic.x, pic.y, pic.width, pic.height, ChosenPicture, 0, 0, RgbMask,
               gdi::HPALETTE{});
}

// ---------------------------------------------------------------------------------------------
// ChooseStatePicture: the picture of the current state, or none
// ---------------------------------------------------------------------------------------------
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
PictureRef Button::Record::ChooseStatePicture() {
  bool disabled = true;
  SkipOnFailure([&] { disabled = host_->Enabled() == kFalse; });

  auto firstHeld = [](std::initializer_list<const PictureRef*> chain) -> PictureRef {
    for (const PictureRef* slot : chain)
      if (*slot) return *slot;
    return nullptr;
  };
  if (disabled) return firstHeld({&PictureDisabled, &Picture});
  if (IsTrue(IsPressed) || (IsTrue(ToggleMode) && IsTrue(ToggleValue)))
    return firstHeld({&PictureDown, &PictureOver, &Picture});
  if (IsTrue(MouseIsOver)) return firstHeld({&PictureOver, &Picture});
  if (IsTrue(HasFocus)) return firstHeld({&PictureFocus, &Picture});
  return firstHeld({&Picture});
}

// ---------------------------------------------------------------------------------------------
// MeasurePicture: the picture's size in pixels
// ---------------------------------------------------------------------------------------------
// HIMETRIC as a 32-bit integer, converted by the host in single precision; an unreadable or
// unconvertible size leaves 0.
void Button::Record::MeasurePicture(const PictureRef& picture, int32_t& PicWidth,
                                    int32_t& PicHeight) {
  SkipOnFailure([&] {
    const float himetric = float(picture->Width());
    AssignIf(PicWidth, Round32(double(host_->ScaleX(himetric, vbHimetric, vbPixels))));
  });
  SkipOnFailure([&] {
    const float himetric = float(picture->Height());
    AssignIf(PicHeight, Round32(double(host_->ScaleY(himetric, vbHimetric, vbPixels))));
  });
}

}  // namespace larkspur
