// Test access to the private state and procedures of Button, through its record.
#pragma once

#include <utility>

#include "control/button_record.h"

namespace larkspur {

// Forwards each call to the record found for one button, so a test can set up a state, run a
// single private step and check what it left behind. The field accessors hand out references to
// the live fields: a read sees the current value, and an assignment changes the button at once
// without going through its property setters. Whatever is derived from a field must then be
// brought up to date by calling the matching procedure, as the stage does with UpdateColors
// followed by Refresh. The probe keeps no state beyond its reference to the button.
struct ButtonProbe {
  // The button must outlive the probe. Copies of a probe refer to the same button, and the
  // reference member means a probe cannot be assigned to point at another one.
  Button& b;
  // The record is looked up each time rather than held: tests are built with default visibility,
  // and a field of the library's hidden record type would draw a warning into every one.
  Button::Record& r() const { return Button::Record::Of(b); }

  // The auto& return matters here and below: with plain auto the caller would get a copy, and
  // BackColor() = RGB(200, 60, 60) could not reach the button.
  auto& BackColor() { return r().BackColor; }
  auto& Caption() { return r().Caption; }
  auto& ForeColor() { return r().ForeColor; }
  auto& Font() { return r().Font; }
  auto& Appearance() { return r().Appearance; }
  auto& BeTransparent() { return r().BeTransparent; }
  auto& BeTransparentColor() { return r().BeTransparentColor; }
  auto& MaskColor() { return r().MaskColor; }
  auto& Picture() { return r().Picture; }
  auto& BackOver() { return r().BackOver; }
  auto& BorderColor() { return r().BorderColor; }
  auto& BorderColorDark() { return r().BorderColorDark; }
  auto& BorderColorMedium() { return r().BorderColorMedium; }
  auto& BorderColorLight() { return r().BorderColorLight; }
  auto& BorderDrawEvent() { return r().BorderDrawEvent; }
  auto& BorderWidth() { return r().BorderWidth; }
  auto& CaptionAlign() { return r().CaptionAlign; }
  auto& CaptionEffect() { return r().CaptionEffect; }
  auto& CaptionEffectEvent() { return r().CaptionEffectEvent; }
  auto& CaptionOffsetX() { return r().CaptionOffsetX; }
  auto& CaptionOffsetY() { return r().CaptionOffsetY; }
  auto& CaptionPosition() { return r().CaptionPosition; }
  auto& CornerRounded() { return r().CornerRounded; }
  auto& DropDepth() { return r().DropDepth; }
  auto& DropEvent() { return r().DropEvent; }
  auto& DropMode() { return r().DropMode; }
  auto& FadeColorEnd() { return r().FadeColorEnd; }
  auto& FadeColorStart() { return r().FadeColorStart; }
  auto& FadeCycle() { return r().FadeCycle; }
  auto& FadeEvent() { return r().FadeEvent; }
  auto& FadeStep() { return r().FadeStep; }
  auto& ForeHighlight() { return r().ForeHighlight; }
  auto& ForeHighlightEvent() { return r().ForeHighlightEvent; }
  auto& ForeDisable() { return r().ForeDisable; }
  auto& ShowFocus() { return r().ShowFocus; }
  auto& PictureDisabled() { return r().PictureDisabled; }
  auto& PictureDown() { return r().PictureDown; }
  auto& PictureFocus() { return r().PictureFocus; }
  auto& PictureOver() { return r().PictureOver; }
  auto& PicturePosition() { return r().PicturePosition; }
  auto& PictureOffsetX() { return r().PictureOffsetX; }
  auto& PictureOffsetY() { return r().PictureOffsetY; }
  auto& ToggleMode() { return r().ToggleMode; }
  auto& ToggleValue() { return r().ToggleValue; }
  auto& AutoColor() { return r().AutoColor; }
  // For tests of a fresh button's fields: lets its setters run before any InitNew or Load.
  auto& Initialised() { return r().Initialised; }
  auto& IsHidden() { return r().IsHidden; }
  // Follows the hover ticks, not the pointer itself: in the scripts a move onto the button leaves
  // it false through "wait 9", and the tick at 10 ms sets it.
  auto& MouseIsOver() { return r().MouseIsOver; }
  auto& IsPressed() { return r().IsPressed; }
  auto& HasFocus() { return r().HasFocus; }
  auto& ButtonWidth() { return r().ButtonWidth; }
  auto& ButtonHeight() { return r().ButtonHeight; }
  auto& LastMouseButton() { return r().LastMouseButton; }
  auto& FadeRequested() { return r().FadeRequested; }
  // A reference to the current colour, so a test that needs a fixed expectation copies it into a
  // COLORREF after the colours have been updated.
  auto& RgbBack() { return r().RgbBack; }
  auto& RgbMask() { return r().RgbMask; }
  auto& RgbBackOver() { return r().RgbBackOver; }
  auto& RgbBorder() { return r().RgbBorder; }
  auto& RgbBorderDark() { return r().RgbBorderDark; }
  auto& RgbBorderMedium() { return r().RgbBorderMedium; }
  auto& RgbBorderLight() { return r().RgbBorderLight; }
  auto& RgbFadeStart() { return r().RgbFadeStart; }
  auto& RgbFadeEnd() { return r().RgbFadeEnd; }
  auto& RgbForeHighlight() { return r().RgbForeHighlight; }
  auto& RgbForeDisable() { return r().RgbForeDisable; }
  auto& RgbTransparent() { return r().RgbTransparent; }
  auto& ShadeTable() { return r().ShadeTable; }
  auto& FadeState() { return r().FadeState; }
  auto& CaptionRect() { return r().CaptionRect; }
  auto& AreaTop() { return r().AreaTop; }
  auto& AreaLeft() { return r().AreaLeft; }
  auto& AreaRight() { return r().AreaRight; }
  auto& AreaBottom() { return r().AreaBottom; }
  auto& DrawDC() { return r().DrawDC; }
  auto& DrawPen() { return r().DrawPen; }
  auto& DrawBrush() { return r().DrawBrush; }
  auto& OldPen() { return r().OldPen; }
  auto& OldBrush() { return r().OldBrush; }

  // Private procedures, called the way the control calls them.
  template <typename... A>
  void BuildShades(A... a) {
    // The arguments arrive by value with their types deduced, and convert to the record's
    // parameter types only in this call. The parameter list thus need not be repeated here, but a
    // null pointer has to be passed as nullptr, since a literal 0 is deduced as int.
    r().BuildShades(a...);
  }
  void Redraw() { r().Redraw(); }
  void UpdateColors() { r().UpdateColors(); }
  // Needed after storing a caption directly: the Alt scripts set "&OK" and then call this before
  // pressing Alt+O.
  void UpdateAccessKeys() { r().UpdateAccessKeys(); }
  void ApplyTransparency() { r().ApplyTransparency(); }
  void DrawBorder() { r().DrawBorder(); }
  void DrawBackground() { r().DrawBackground(); }
  void DrawPicture() { r().DrawPicture(); }
  void DrawCaption() { r().DrawCaption(); }
  void DrawFocus() { r().DrawFocus(); }
  // Runs the tick's work immediately, without advancing the form's virtual clock.
  void HoverTick() { r().HoverTick(); }
  void StartFade() { r().StartFade(); }
  void StopFade() { r().StopFade(); }
  void FadeTick() { r().FadeTick(); }
  void ClickAction() { r().ClickAction(); }
  COLORREF TranslateColor(OLE_COLOR c) { return r().TranslateColor(c); }
  int32_t FadeDelta(int32_t s, int32_t e) { return r().FadeDelta(s, e); }
  // Can be const because r() is const yet returns a mutable record: a const probe does not make
  // the button read-only.
  bool EventHolds(int32_t v) const { return r().EventHolds(v); }
  void FontToLogFont(const FontRef& f, gdi::HDC dc, gdi::LOGFONTA& lf) {
    // lf is passed on by reference, so what the record writes to it lands in the caller's
    // structure.
    r().FontToLogFont(f, dc, lf);
  }
  template <typename... A>
  void DrawBox(A... a) {
    r().DrawBox(a...);
  }
  template <typename... A>
  void DrawLine(A... a) {
    r().DrawLine(a...);
  }
  template <typename... A>
  void DrawFrame(A... a) {
    r().DrawFrame(a...);
  }
  void DrawBorderUp(Bool16 visible) { r().DrawBorderUp(visible); }
  void DrawBorderDown(Bool16 visible) { r().DrawBorderDown(visible); }
  template <typename... A>
  void PaintPicture(A&&... a) {
    // Forwarding keeps lvalues as lvalues, so a reference parameter of the record binds to the
    // caller's own object rather than to a copy, unlike the by-value wrappers above.
    r().PaintPicture(std::forward<A>(a)...);
  }
  template <typename... A>
  void TransparentBlit(A&&... a) {
    r().TransparentBlit(std::forward<A>(a)...);
  }
};

}  // namespace larkspur
