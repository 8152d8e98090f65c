// DrawCaption and FontToLogFont: the fourth layer of a repaint, the caption text.
//
// Every step runs on after a failure. A rectangle edge whose new value does not fit 32 bits keeps
// its old value. A host condition that cannot be read takes the branch it guards, which is why a
// button whose Enabled cannot be read shows the disabled colour.
#include <optional>
#include <string>

#include "control/button_record.h"
#include "larkspur/enums.h"

namespace larkspur {

namespace {

// Adds `delta` to one rectangle edge unless the sum leaves the 32-bit range.
void AddToEdge(int32_t& edge, int64_t delta) {
  AssignIf(edge, Add32(edge, delta));
}

// The face name in the narrow character set, which is Latin-1 here (the font matcher reads face
// names that way): one byte per character, '?' for a character outside it, at most `limit`
// bytes. A surrogate pair is one character.
std::string NarrowFaceName(StringView name, size_t limit) {
  std::string bytes;
  for (size_t i = 0; i < name.size() && bytes.size() < limit; ++i) {
    const char16_t c = name[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
        name[i + 1] <= 0xDFFF)
      ++i;
    bytes.push_back(c < 0x100 ? char(c) : '?');
  }
  return bytes;
}

// Reads a host condition; one that cannot be read counts as holding.
template <typename Read>
bool HoldsOrUnreadable(Read&& read) {
  bool holds = true;
  SkipOnFailure([&] { holds = read(); });
  return holds;
}

}  // namespace

// =============================================================================================
// FontToLogFont — the logical font of a host font object
// =============================================================================================
// Fills a record the caller has zeroed. A property that cannot be read (no font object) keeps
// its zero, except the weight, which is then bold.
void Button::Record::FontToLogFont(const FontRef& font, gdi::HDC dc, gdi::LOGFONTA& logFont) {
  if (font) {
    const std::string face = NarrowFaceName(font->Name, gdi::LF_FACESIZE - 1);
    face.copy(logFont.lfFaceName, face.size());
    logFont.lfFaceName[face.size()] = '\0';
  }

  // Points rounded half to even, scaled by the context's vertical resolution.
  if (font) {
    if (const auto points = Round32(font->Size)) {
      const int64_t height = gdi::MulDiv(*points, gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY), 72);
      AssignIf(logFont.lfHeight, Add32(0, -height));
    }
  }

  if (font) logFont.lfItalic = font->Italic ? 255 : 0;
  logFont.lfWeight = (!font || font->Bold) ? gdi::FW_BOLD : gdi::FW_NORMAL;
  if (font) logFont.lfUnderline = font->Underline ? 255 : 0;
  if (font) logFont.lfStrikeOut = font->Strikethrough ? 255 : 0;
  // A character set outside the byte range does not fit the field and leaves it 0.
  if (font && font->Charset >= 0 && font->Charset <= 255)
    logFont.lfCharSet = uint8_t(font->Charset);
}

// =============================================================================================
// DrawCaption — the caption text, its relief and its state colour
// =============================================================================================
void Button::Record::DrawCaption() {
  // ---- Font -----------------------------------------------------------------------------------
  // Without a created font the text is drawn in the context's default font.
  gdi::LOGFONTA logFont{};
  FontToLogFont(Font, DrawDC, logFont);
  const gdi::HFONT captionFont = gdi::CreateFontIndirectA(&logFont);
  const gdi::HFONT oldFont = gdi::SelectObject(DrawDC, captionFont);

  // ---- Rectangle by position --------------------------------------------------------------------
  //   0 Left of Picture -> AreaLeft     1 Right of Picture  -> AreaRight
  //   2 Top of Picture  -> AreaTop      3 Bottom of Picture -> AreaBottom
  //   4 Above Picture (and any other value): CaptionRect as laid out
  // The offsets go onto the left and top edges in every case, so where the rectangle already
  // holds them (no picture, or Above Picture) they count twice.
  switch (CaptionPosition) {
    case caption_pos::kLeftOfPicture:
      CaptionRect = AreaLeft;
      break;
    case caption_pos::kRightOfPicture:
      CaptionRect = AreaRight;
      break;
    case caption_pos::kTopOfPicture:
      CaptionRect = AreaTop;
      break;
    case caption_pos::kBottomOfPicture:
      CaptionRect = AreaBottom;
      break;
    default:
      break;
  }
  AddToEdge(CaptionRect.left, CaptionOffsetX);
  AddToEdge(CaptionRect.top, CaptionOffsetY);

  // ---- Alignment --------------------------------------------------------------------------------
  //   CaptionAlign   0 1 2 top, 3 4 5 middle, 6 7 8 bottom (and any other value: 8)
  //   TextFlags      columns left, centre, right
  // The text is always drawn from the top of the rectangle; middle and bottom placement move the
  // rectangle by the free space below the measured text.
  const int32_t align =
      (CaptionAlign >= alignment::kTopLeft && CaptionAlign <= alignment::kBottomRight)
          ? CaptionAlign
          : alignment::kBottomRight;
  static constexpr uint32_t kColumnFlags[3] = {gdi::DT_LEFT, gdi::DT_CENTER, gdi::DT_RIGHT};
  const uint32_t TextFlags = kColumnFlags[align % 3];
  const int vertical = align / 3;  // 0 top, 1 middle, 2 bottom
  if (vertical != 0) {
    RECT measure = CaptionRect;
    gdi::DrawTextA(DrawDC, Caption, -1, &measure, TextFlags | gdi::DT_WORDBREAK | gdi::DT_CALCRECT);
    int32_t Free = 0;
    AssignIf(Free, Add32(CaptionRect.bottom, -int64_t(measure.bottom)));
    if (vertical == 1) {
      // Two edges rounded separately: with an odd Free they can move by different amounts.
      AssignIf(CaptionRect.bottom, Round32(double(measure.bottom) + double(Free) / 2.0));
      AssignIf(CaptionRect.top, Round32(double(measure.top) + double(Free) / 2.0));
    } else {
      AssignIf(CaptionRect.bottom, Add32(measure.bottom, Free));
      AssignIf(CaptionRect.top, Add32(measure.top, Free));
    }
  }

  // ---- Drop -------------------------------------------------------------------------------------
  if (EventHolds(DropEvent) &&
      (DropMode == drop_mode::kCaptionAndPicture || DropMode == drop_mode::kOnlyCaption)) {
    AddToEdge(CaptionRect.left, DropDepth);
    AddToEdge(CaptionRect.top, DropDepth);
    AddToEdge(CaptionRect.right, DropDepth);
    AddToEdge(CaptionRect.bottom, DropDepth);
  }

  // Two pixels of room below the laid-out rectangle, for descenders and the access-key underline.
  AddToEdge(CaptionRect.bottom, 2);

  gdi::SetBkMode(DrawDC, gdi::TRANSPARENT);

  // ---- Effect -----------------------------------------------------------------------------------
  //   1 Shadowed   (+1, +1) BorderMedium
  //   2 Embossed   (-1, -1) BorderLight, then (+1, +1) BorderMedium
  //   3 Engraved   (+1, +1) BorderLight, then (-1, -1) BorderMedium
  // Each copy moves only the left and top edges, so right-aligned text shifts vertically only.
  if (EventHolds(CaptionEffectEvent)) {
    struct Copy {
      int32_t offset;
      COLORREF color;
    };
    Copy copies[2] = {};
    int count = 0;
    switch (CaptionEffect) {
      case caption_effect::kShadowed:
        copies[count++] = {+1, RgbBorderMedium};
        break;
      case caption_effect::kEmbossed:
        copies[count++] = {-1, RgbBorderLight};
        copies[count++] = {+1, RgbBorderMedium};
        break;
      case caption_effect::kEngraved:
        copies[count++] = {+1, RgbBorderLight};
        copies[count++] = {-1, RgbBorderMedium};
        break;
      default:
        break;
    }
    for (int i = 0; i < count; ++i) {
      RECT EffectRect = CaptionRect;
      AddToEdge(EffectRect.left, copies[i].offset);
      AddToEdge(EffectRect.top, copies[i].offset);
      gdi::SetTextColor(DrawDC, copies[i].color);
      gdi::DrawTextA(DrawDC, Caption, -1, &EffectRect, TextFlags | gdi::DT_WORDBREAK);
    }
  }

  // ---- Colour -----------------------------------------------------------------------------------
  // Later rules win: ForeColor, highlight (enabled only), disabled, fade. ForeColor is used as
  // stored: its three low bytes, a system colour number not resolved.
  COLORREF CaptionColor = ForeColor & 0x00FFFFFF;
  std::optional<Bool16> enabled;
  SkipOnFailure([&] { enabled = host_->Enabled(); });
  if (enabled && IsTrue(*enabled) && EventHolds(ForeHighlightEvent))
    CaptionColor = RgbForeHighlight;
  if (!enabled || *enabled == kFalse) CaptionColor = RgbForeDisable;
  if (HoldsOrUnreadable([&] { return host_->timerFading().Enabled(); })) {
    const int64_t fade = int64_t(FadeState.FadeRed) + 256 * int64_t(FadeState.FadeGreen) +
                         65536 * int64_t(FadeState.FadeBlue);
    AssignIf(CaptionColor, Add32(0, fade));
  }
  gdi::SetTextColor(DrawDC, CaptionColor);

  // ---- Text -------------------------------------------------------------------------------------
  // Wrapped between words, clipped to the rectangle, '&' marking the access key.
  gdi::DrawTextA(DrawDC, Caption, -1, &CaptionRect, TextFlags | gdi::DT_WORDBREAK);

  gdi::SelectObject(DrawDC, oldFont);
  gdi::DeleteObject(captionFont);
}

}  // namespace larkspur
