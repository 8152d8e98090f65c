// The colour model: host colour translation, channel arithmetic and the colour cache.
//
// The properties keep colours exactly as the host gave them (a system colour stays a system
// colour); only the Rgb… cache holds plain RGB, and only UpdateColors writes it.
#include "control/button_record.h"

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// SplitColor: an RGB value (single precision) into its red, green and blue channels
// ---------------------------------------------------------------------------------------------
// Each output is its own statement: when the colour does not convert to a 32-bit integer, that
// output keeps whatever the caller had in it.
void SplitColor(float color, int32_t& red, int32_t& green, int32_t& blue) {
  const std::optional<int32_t> c = Round32(color);
  if (c) AssignIf(blue, Round32(double(*c & 0xFF0000) / 256.0 / 256.0));
  if (c) AssignIf(green, Round32(double(*c & 0xFF00) / 256.0));
  if (c) red = *c & 0xFF;
}

// ---------------------------------------------------------------------------------------------
// MakeRGB: three channels, each clamped to 0..255, into an RGB value
// ---------------------------------------------------------------------------------------------
COLORREF MakeRGB(int32_t red, int32_t green, int32_t blue) {
  auto clamp = [](int32_t channel) { return channel < 0 ? 0 : channel > 255 ? 255 : channel; };
  return COLORREF(clamp(red)) + COLORREF(clamp(green)) * 256 + COLORREF(clamp(blue)) * 65536;
}

// ---------------------------------------------------------------------------------------------
// OffsetColor: an RGB value moved by a signed delta per channel, clamped
// ---------------------------------------------------------------------------------------------
COLORREF OffsetColor(COLORREF color, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
  int32_t red = 0, green = 0, blue = 0;
  SplitColor(float(color), red, green, blue);
  red += deltaRed;
  green += deltaGreen;
  blue += deltaBlue;
  // Top first, then bottom; with 16-bit deltas on 8-bit channels the order cannot matter, but
  // it is the documented one.
  if (red > 255) red = 255;
  if (green > 255) green = 255;
  if (blue > 255) blue = 255;
  if (red < 0) red = 0;
  if (green < 0) green = 0;
  if (blue < 0) blue = 0;
  return MakeRGB(red, green, blue);
}

// ---------------------------------------------------------------------------------------------
// TranslateColor: a host colour value into RGB; black when the platform cannot translate it
// ---------------------------------------------------------------------------------------------
COLORREF Button::Record::TranslateColor(OLE_COLOR color) {
  COLORREF result = 0;
  // The status is deliberately not examined: a failed translation writes nothing, leaving 0.
  SkipOnFailure([&] { OleTranslateColor(color, gdi::HPALETTE{}, &result); });
  return result;
}

// ---------------------------------------------------------------------------------------------
// UpdateColors: fill the colour cache from the colour properties
// ---------------------------------------------------------------------------------------------
// Each field is computed on its own, so an untranslatable colour blackens only its own field.
// Under AutoColor the four border colours are derived from the back colour; their properties
// keep their values and take effect again once AutoColor is cleared.
void Button::Record::UpdateColors() {
  RgbBack = TranslateColor(BackColor);
  RgbMask = TranslateColor(MaskColor);
  RgbBackOver = TranslateColor(BackOver);
  RgbFadeStart = TranslateColor(FadeColorStart);
  RgbFadeEnd = TranslateColor(FadeColorEnd);
  RgbForeHighlight = TranslateColor(ForeHighlight);
  RgbForeDisable = TranslateColor(ForeDisable);
  RgbTransparent = TranslateColor(BeTransparentColor);

  if (AutoColor != 0) {
    RgbBorder = OffsetColor(RgbBack, 63, 63, 63);
    RgbBorderDark = OffsetColor(RgbBack, -192, -192, -192);
    RgbBorderMedium = OffsetColor(RgbBack, -64, -64, -64);
    RgbBorderLight = OffsetColor(RgbBack, 31, 31, 31);
  } else {
    RgbBorder = TranslateColor(BorderColor);
    RgbBorderDark = TranslateColor(BorderColorDark);
    RgbBorderMedium = TranslateColor(BorderColorMedium);
    RgbBorderLight = TranslateColor(BorderColorLight);
  }
}

}  // namespace larkspur
