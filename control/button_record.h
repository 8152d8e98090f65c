// The Button record: every field of the button and its private procedures.
//
// <larkspur/button.h> shows the public face only and holds this record behind one pointer, so a
// field or a procedure added here keeps the shared library's binary interface. The procedures
// are members of the record and read its fields directly, as the repaint is hot; the public
// members reach it through Button::d_.
//
// Where the procedures live (the public members in the same files):
//   control/lifecycle.cpp     InitProperties, the host notifications, Refresh, ShowAboutBox
//   control/persistence.cpp   ReadProperties, WriteProperties, PersistProperties
//   control/accessors.cpp     every getter and setter, the Appearance presets
//   control/colors.cpp        TranslateColor, SplitColor, MakeRGB, OffsetColor, UpdateColors
//   control/caption_text.cpp  TrimCaption, UpdateAccessKeys
//   control/transparency.cpp  ApplyTransparency, ApplyMask
//   render/redraw.cpp         Redraw, DrawBackground, DrawBorder, EventHolds, FaceColor
//   render/primitives.cpp     DrawBox, DrawLine, DrawFrame
//   render/released.cpp       DrawBorderUp
//   render/pressed.cpp        DrawBorderDown
//   render/shades.cpp         BuildShades
//   render/caption.cpp        DrawCaption, FontToLogFont
//   render/picture_layout.cpp DrawPicture
//   render/picture_paint.cpp  PaintPicture, TransparentBlit
//   render/focus.cpp          DrawFocus
//   interact/input.cpp        the mouse, keyboard, access-key and focus notifications,
//                             ClickAction
//   interact/hover.cpp        HoverTick
//   interact/fading.cpp       StartFade, StopFade, FadeDelta, FadeTick, StartFading, StopFading
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/gdi.h"
#include "larkspur/host.h"
#include "larkspur/ole.h"
#include "larkspur/types.h"

namespace larkspur {

// The state of a running (or the last) caption fade.
struct FadeStateRecord {
  int16_t FadeStepCount = 0;   // ticks taken in the current half cycle
  int16_t FadeHalfCycles = 0;  // half cycles completed
  // The colours a fade runs between, the current caption colour and the change per tick.
  int32_t FadeStartRed = 0, FadeStartGreen = 0, FadeStartBlue = 0;
  int32_t FadeEndRed = 0, FadeEndGreen = 0, FadeEndBlue = 0;
  int32_t FadeRed = 0, FadeGreen = 0, FadeBlue = 0;
  int32_t FadeIncRed = 0, FadeIncGreen = 0, FadeIncBlue = 0;
};

// Hidden, so that none of its members joins the exported symbols of the enclosing class.
struct __attribute__((visibility("hidden"))) Button::Record {
  explicit Record(Host& host) : host_(&host) {}

  // The record of a button: how tests and the library's own helpers reach the private state.
  static Record& Of(Button& button) { return *button.d_; }

  // ---- Lifecycle, colours, caption text, transparency -----------------------------------------
  COLORREF TranslateColor(OLE_COLOR color);
  void UpdateColors();
  void UpdateAccessKeys();
  void ApplyTransparency();
  void ApplyMask();  // the last step of Redraw
  void ApplyAppearancePreset();
  // The first step of every setter: throws NotInitialisedError before InitProperties or
  // ReadProperties.
  void RequireProperties(std::string_view property) const;
  // The 49 persisted keys in their order, one list for saving and loading alike, so that the
  // writer and the reader cannot drift apart. MouseIcon goes through `button`'s own accessors.
  template <typename Io>
  void PersistProperties(Io& io, Button& button);

  // ---- Rendering ------------------------------------------------------------------------------
  void Redraw();
  void DrawBackground();
  void DrawBorder();
  void DrawBorderUp(Bool16 BorderVisible);
  void DrawBorderDown(Bool16 BorderVisible);
  // The steps of DrawBorderUp and DrawBorderDown, one per style family.
  void DrawUp3d(Bool16 BorderVisible);
  void DrawUpFlat(Bool16 BorderVisible);
  void DrawUpXPStandard();
  void DrawUpMac();
  void DrawUpXPStrong();
  void DrawUpOffice2003();
  void DrawDown3d();
  void DrawDownFlat(Bool16 BorderVisible);
  void DrawDownXPStandard();
  void DrawDownMac();
  void DrawDownXPStrong();
  void DrawDownOffice2003();
  int16_t DrawDefaultRing();
  void DrawOffice2003EdgeRows();
  void BuildShades(COLORREF baseColor, int32_t mode);
  void DrawBox(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t penWidth,
               COLORREF penColor, COLORREF fillColor, Bool16 rounded);
  void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, COLORREF color);
  void DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, COLORREF color);
  void DrawPicture();
  // The steps of DrawPicture that read the host.
  PictureRef ChooseStatePicture();
  void MeasurePicture(const PictureRef& picture, int32_t& PicWidth, int32_t& PicHeight);
  void PaintPicture(gdi::HDC destDC, int32_t x, int32_t y, int32_t width, int32_t height,
                    const PictureRef& picture, int32_t srcX, int32_t srcY, OLE_COLOR maskColor,
                    gdi::HPALETTE palette);
  void TransparentBlit(gdi::HDC destDC, int32_t destX, int32_t destY, int32_t width, int32_t height,
                       gdi::HDC srcDC, int32_t srcX, int32_t srcY, OLE_COLOR maskColor,
                       gdi::HPALETTE palette);
  void DrawCaption();
  void FontToLogFont(const FontRef& font, gdi::HDC dc, gdi::LOGFONTA& logFont);
  void DrawFocus();
  // Whether an ecEvents value holds for the current flags.
  bool EventHolds(int32_t ecEventsValue) const;
  COLORREF FaceColor() const;

  // ---- Interaction ----------------------------------------------------------------------------
  void ClickAction();
  void HoverTick();
  void StartFade();
  void StopFade();
  int32_t FadeDelta(int32_t startChannel, int32_t endChannel);
  void FadeTick();

  // ---- The host -------------------------------------------------------------------------------
  Host* host_;

  // ---- Property storage (host-held properties live in the Host) -------------------------------
  OLE_COLOR BackColor = 0;
  String Caption;
  OLE_COLOR ForeColor = 0;
  FontRef Font;
  int32_t Appearance = 0;
  Bool16 BeTransparent = kFalse;
  OLE_COLOR BeTransparentColor = 0;
  OLE_COLOR MaskColor = 0;
  PictureRef Picture;
  OLE_COLOR BackOver = 0;
  OLE_COLOR BorderColor = 0;
  OLE_COLOR BorderColorDark = 0;
  OLE_COLOR BorderColorMedium = 0;
  OLE_COLOR BorderColorLight = 0;
  int32_t BorderDrawEvent = 0;
  int16_t BorderWidth = 0;
  int32_t CaptionAlign = 0;
  int32_t CaptionEffect = 0;
  int32_t CaptionEffectEvent = 0;
  int16_t CaptionOffsetX = 0;
  int16_t CaptionOffsetY = 0;
  int32_t CaptionPosition = 0;
  int16_t CornerRounded = 0;
  int16_t DropDepth = 0;
  int32_t DropEvent = 0;
  int32_t DropMode = 0;
  OLE_COLOR FadeColorEnd = 0;
  OLE_COLOR FadeColorStart = 0;
  int16_t FadeCycle = 0;
  int32_t FadeEvent = 0;
  int16_t FadeStep = 0;
  OLE_COLOR ForeHighlight = 0;
  int32_t ForeHighlightEvent = 0;
  OLE_COLOR ForeDisable = 0;
  Bool16 ShowFocus = kFalse;
  PictureRef PictureDisabled;
  PictureRef PictureDown;
  PictureRef PictureFocus;
  PictureRef PictureOver;
  int32_t PicturePosition = 0;
  int16_t PictureOffsetX = 0;
  int16_t PictureOffsetY = 0;
  Bool16 ToggleMode = kFalse;
  Bool16 ToggleValue = kFalse;
  Bool16 AutoColor = kFalse;

  // ---- Private state --------------------------------------------------------------------------
  bool Initialised = false;  // InitProperties or ReadProperties has begun
  Bool16 IsHidden = kFalse;
  Bool16 MouseIsOver = kFalse;
  Bool16 IsPressed = kFalse;
  Bool16 HasFocus = kFalse;
  int16_t ButtonWidth = 0;
  int16_t ButtonHeight = 0;
  int16_t LastMouseButton = 0;
  Bool16 FadeRequested = kFalse;

  // The colour cache, written only by UpdateColors.
  COLORREF RgbBack = 0;
  COLORREF RgbMask = 0;
  COLORREF RgbBackOver = 0;
  COLORREF RgbBorder = 0;
  COLORREF RgbBorderDark = 0;
  COLORREF RgbBorderMedium = 0;
  COLORREF RgbBorderLight = 0;
  COLORREF RgbFadeStart = 0;
  COLORREF RgbFadeEnd = 0;
  COLORREF RgbForeHighlight = 0;
  COLORREF RgbForeDisable = 0;
  COLORREF RgbTransparent = 0;

  // Shade rows of the shaded styles; replaced by every BuildShades in a valid mode.
  std::vector<COLORREF> ShadeTable;

  FadeStateRecord FadeState;

  // Layout rectangles, written by DrawPicture and read by DrawCaption in the same repaint.
  RECT CaptionRect;
  RECT AreaTop;
  RECT AreaLeft;
  RECT AreaRight;
  RECT AreaBottom;

  // Scratch of the repaint in progress.
  gdi::HDC DrawDC;
  gdi::HPEN DrawPen;
  gdi::HBRUSH DrawBrush;
  gdi::HPEN OldPen;
  gdi::HBRUSH OldBrush;
};

// Runs one step of a procedure that carries on after a failure: a host failure inside `step` is
// swallowed and the caller goes on with its next statement. Drawing calls report failure by
// their result and need no such wrapper.
template <typename Step>
inline void SkipOnFailure(Step&& step) {
  try {
    step();
  } catch (const HostError&) {
  }
}

}  // namespace larkspur
