// Test access to the private state and procedures of Button.
#pragma once

#include <utility>

#include "larkspur/button.h"

namespace larkspur {

// Wraps a button so that tests can reach its private fields and procedures, which needs Button to
// grant this struct access. The field accessors return references, so a test can both read and
// write: probe.IsPressed() = kTrue changes the button itself. Such a write skips the public setter
// and whatever it does besides storing, so a test must call procedures such as UpdateColors or
// Redraw itself where it needs their effect.
struct ButtonProbe {
  // Only a reference, so the button must outlive the probe, and several probes on one button see
  // the same state.
  Button& b;

  // auto& keeps the field's declared type and avoids a copy; with plain auto a test would change a
  // temporary and the button would stay as it was.
  auto& BackColor() { return b.BackColor; }
  auto& Caption() { return b.Caption; }
  auto& ForeColor() { return b.ForeColor; }
  auto& Font() { return b.Font; }
  auto& Appearance() { return b.Appearance; }
  auto& BeTransparent() { return b.BeTransparent; }
  auto& BeTransparentColor() { return b.BeTransparentColor; }
  auto& MaskColor() { return b.MaskColor; }
  auto& Picture() { return b.Picture; }
  auto& BackOver() { return b.BackOver; }
  auto& BorderColor() { return b.BorderColor; }
  auto& BorderColorDark() { return b.BorderColorDark; }
  auto& BorderColorMedium() { return b.BorderColorMedium; }
  auto& BorderColorLight() { return b.BorderColorLight; }
  auto& BorderDrawEvent() { return b.BorderDrawEvent; }
  auto& BorderWidth() { return b.BorderWidth; }
  auto& CaptionAlign() { return b.CaptionAlign; }
  auto& CaptionEffect() { return b.CaptionEffect; }
  auto& CaptionEffectEvent() { return b.CaptionEffectEvent; }
  auto& CaptionOffsetX() { return b.CaptionOffsetX; }
  auto& CaptionOffsetY() { return b.CaptionOffsetY; }
  auto& CaptionPosition() { return b.CaptionPosition; }
  auto& CornerRounded() { return b.CornerRounded; }
  auto& DropDepth() { return b.DropDepth; }
  auto& DropEvent() { return b.DropEvent; }
  auto& DropMode() { return b.DropMode; }
  auto& FadeColorEnd() { return b.FadeColorEnd; }
  auto& FadeColorStart() { return b.FadeColorStart; }
  auto& FadeCycle() { return b.FadeCycle; }
  auto& FadeEvent() { return b.FadeEvent; }
  auto& FadeStep() { return b.FadeStep; }
  auto& ForeHighlight() { return b.ForeHighlight; }
  auto& ForeHighlightEvent() { return b.ForeHighlightEvent; }
  auto& ForeDisable() { return b.ForeDisable; }
  auto& ShowFocus() { return b.ShowFocus; }
  auto& PictureDisabled() { return b.PictureDisabled; }
  auto& PictureDown() { return b.PictureDown; }
  auto& PictureFocus() { return b.PictureFocus; }
  auto& PictureOver() { return b.PictureOver; }
  auto& PicturePosition() { return b.PicturePosition; }
  auto& PictureOffsetX() { return b.PictureOffsetX; }
  auto& PictureOffsetY() { return b.PictureOffsetY; }
  auto& ToggleMode() { return b.ToggleMode; }
  auto& ToggleValue() { return b.ToggleValue; }
  auto& AutoColor() { return b.AutoColor; }
  // For tests of a fresh button's fields: lets its setters run before any InitNew or Load.
  auto& Initialised() { return b.Initialised; }
  auto& IsHidden() { return b.IsHidden; }
  // From here on the accessors reach working state and not settings, so a test can put the button
  // in a situation directly, without playing the mouse or focus events that lead there.
  auto& MouseIsOver() { return b.MouseIsOver; }
  auto& IsPressed() { return b.IsPressed; }
  auto& HasFocus() { return b.HasFocus; }
  auto& ButtonWidth() { return b.ButtonWidth; }
  auto& ButtonHeight() { return b.ButtonHeight; }
  auto& LastMouseButton() { return b.LastMouseButton; }
  auto& FadeRequested() { return b.FadeRequested; }
  auto& RgbBack() { return b.RgbBack; }
  auto& RgbMask() { return b.RgbMask; }
  auto& RgbBackOver() { return b.RgbBackOver; }
  auto& RgbBorder() { return b.RgbBorder; }
  auto& RgbBorderDark() { return b.RgbBorderDark; }
  auto& RgbBorderMedium() { return b.RgbBorderMedium; }
  auto& RgbBorderLight() { return b.RgbBorderLight; }
  auto& RgbFadeStart() { return b.RgbFadeStart; }
  auto& RgbFadeEnd() { return b.RgbFadeEnd; }
  auto& RgbForeHighlight() { return b.RgbForeHighlight; }
  auto& RgbForeDisable() { return b.RgbForeDisable; }
  auto& RgbTransparent() { return b.RgbTransparent; }
  auto& ShadeTable() { return b.ShadeTable; }
  auto& FadeState() { return b.FadeState; }
  auto& CaptionRect() { return b.CaptionRect; }
  auto& AreaTop() { return b.AreaTop; }
  auto& AreaLeft() { return b.AreaLeft; }
  auto& AreaRight() { return b.AreaRight; }
  auto& AreaBottom() { return b.AreaBottom; }
  // These are the button's own drawing handles. The reference gives no ownership, so a test that
  // stores a handle here must also see to its release.
  auto& DrawDC() { return b.DrawDC; }
  auto& DrawPen() { return b.DrawPen; }
  auto& DrawBrush() { return b.DrawBrush; }
  auto& OldPen() { return b.OldPen; }
  auto& OldBrush() { return b.OldBrush; }

  // Private procedures, called the way the control calls them.
  template <typename... A>
  void BuildShades(A... a) {
    // The parameter list is left to Button, so a change there needs no edit here, and a wrong
    // argument fails to compile at this call. The arguments are passed as copies.
    b.BuildShades(a...);
  }
  void Redraw() { b.Redraw(); }
  void UpdateColors() { b.UpdateColors(); }
  void UpdateAccessKeys() { b.UpdateAccessKeys(); }
  void ApplyTransparency() { b.ApplyTransparency(); }
  void DrawBorder() { b.DrawBorder(); }
  void DrawBackground() { b.DrawBackground(); }
  void DrawPicture() { b.DrawPicture(); }
  void DrawCaption() { b.DrawCaption(); }
  void DrawFocus() { b.DrawFocus(); }
  // Ticks are called directly because the fake host's timers have no clock; a test decides when
  // and how often one happens.
  void HoverTick() { b.HoverTick(); }
  void StartFade() { b.StartFade(); }
  void StopFade() { b.StopFade(); }
  void FadeTick() { b.FadeTick(); }
  void ClickAction() { b.ClickAction(); }
  COLORREF TranslateColor(OLE_COLOR c) { return b.TranslateColor(c); }
  int32_t FadeDelta(int32_t s, int32_t e) { return b.FadeDelta(s, e); }
  // Being const promises only that the probe is unchanged; through a reference member the button
  // could still be altered.
  bool EventHolds(int32_t v) const { return b.EventHolds(v); }
  void FontToLogFont(const FontRef& f, gdi::HDC dc, gdi::LOGFONTA& lf) {
    // lf passes through by reference, so what the button fills in reaches the test's own
    // structure.
    b.FontToLogFont(f, dc, lf);
  }
  template <typename... A>
  void DrawBox(A... a) {
    // Takes its arguments by value like BuildShades, so if the procedure changed one, the test
    // would not see it.
    b.DrawBox(a...);
  }
  template <typename... A>
  void DrawLine(A... a) {
    b.DrawLine(a...);
  }
  template <typename... A>
  void DrawFrame(A... a) {
    b.DrawFrame(a...);
  }
  // Draws one border state on its own, without DrawBorder choosing between them.
  void DrawBorderUp(Bool16 visible) { b.DrawBorderUp(visible); }
  void DrawBorderDown(Bool16 visible) { b.DrawBorderDown(visible); }
  template <typename... A>
  void PaintPicture(A&&... a) {
    // Forwards instead of copying: an lvalue reaches the button as the caller's own object, and a
    // temporary can be moved from.
    b.PaintPicture(std::forward<A>(a)...);
  }
  template <typename... A>
  void TransparentBlit(A&&... a) {
    b.TransparentBlit(std::forward<A>(a)...);
  }
};

}  // namespace larkspur
