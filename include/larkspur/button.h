/// @file
/// Button: the push-button control.
///
/// One class with plain fields and private procedures. The host's program sees the accessors
/// (get_/put_/putref_ as in the dual interface), the four methods and the eleven events (through
/// the Host's EventSink); the container sees the Control notifications. Every visible change ends
/// in one Redraw, and nothing else draws.

// Where the procedures live:
//   control/lifecycle.cpp     InitProperties, the host notifications, Refresh, ShowAboutBox
//   control/persistence.cpp   ReadProperties, WriteProperties
//   control/accessors.cpp     every getter and setter, the Appearance presets
//   control/colors.cpp        TranslateColor, SplitColor, MakeRGB, OffsetColor, UpdateColors
//   control/caption_text.cpp  TrimCaption, UpdateAccessKeys
//   control/transparency.cpp  ApplyTransparency, ApplyMask
//   render/redraw.cpp         Redraw, DrawBackground, DrawBorder, EventHolds
//   render/primitives.cpp     DrawBox, DrawLine, DrawFrame
//   render/released.cpp       DrawBorderUp
//   render/pressed.cpp        DrawBorderDown
//   render/shades.cpp         BuildShades
//   render/caption.cpp        DrawCaption, FontToLogFont
//   render/picture_layout.cpp DrawPicture
//   render/picture_paint.cpp  PaintPicture, TransparentBlit
//   render/focus.cpp          DrawFocus
//   interact/input.cpp        the mouse, keyboard, access-key and focus notifications
//   interact/hover.cpp        HoverTick
//   interact/fading.cpp       StartFade, StopFade, FadeDelta, FadeTick, StartFading, StopFading
#pragma once

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <larkspur/enums.h>
#include <larkspur/export.h>
#include <larkspur/gdi.h>
#include <larkspur/host.h>
#include <larkspur/ole.h>
#include <larkspur/types.h>

namespace larkspur {

namespace render {
class Figures;
}

/// Splits an RGB value into its channels. It takes a single-precision colour, as its callers
/// convert their 32-bit RGB value first; every value in 0..0xFFFFFF converts exactly.
LARKSPUR_API void SplitColor(float color, int32_t& red, int32_t& green, int32_t& blue);
/// Joins three channels into an RGB value.
LARKSPUR_API COLORREF MakeRGB(int32_t red, int32_t green, int32_t blue);
/// Adds a signed offset to each channel of a colour.
LARKSPUR_API COLORREF OffsetColor(COLORREF color, int16_t deltaRed, int16_t deltaGreen,
                                  int16_t deltaBlue);

/// Caption text helper: the text cut before its first NUL character.
LARKSPUR_API String TrimCaption(StringView text);

/// The state of a running (or the last) caption fade.
struct FadeStateRecord {
  int16_t FadeStepCount = 0;   ///< ticks taken in the current half cycle
  int16_t FadeHalfCycles = 0;  ///< half cycles completed
  /// The colours a fade runs between, the current caption colour and the change per tick.
  ///@{
  int32_t FadeStartRed = 0, FadeStartGreen = 0, FadeStartBlue = 0;
  int32_t FadeEndRed = 0, FadeEndGreen = 0, FadeEndBlue = 0;
  int32_t FadeRed = 0, FadeGreen = 0, FadeBlue = 0;
  int32_t FadeIncRed = 0, FadeIncGreen = 0, FadeIncBlue = 0;
  ///@}
};

/// Thrown by a setter of a button that has had neither InitProperties nor ReadProperties (its
/// site neither InitNew nor Load): either would overwrite the value a moment later.
class LARKSPUR_API NotInitialisedError : public std::logic_error {
 public:
  /// `propertyName` names the property whose setter was called.
  explicit NotInitialisedError(std::string_view propertyName)
      : std::logic_error("cannot set " + std::string(propertyName) +
                         ": the button has no properties yet; send InitNew or Load to its site "
                         "first"),
        property(propertyName) {}
  std::string property;  ///< the property whose setter was called
};

/// The push-button control. A program reaches it through the accessors below (or late-bound
/// through dispatch.h) and hears of it through the Host's EventSink; the container drives it
/// through the Control notifications.

class LARKSPUR_API Button final : public Control {
 public:
  /// The button keeps a reference to its host, which must outlive it. All private state starts
  /// zero; the container then sends InitProperties or ReadProperties.
  explicit Button(Host& host);
  ~Button() override;
  /// Not copyable: a button belongs to its site.
  ///@{
  Button(const Button&) = delete;
  Button& operator=(const Button&) = delete;
  ///@}

  /// @name Control notifications
  /// What the container sends; see Control.
  ///@{
  void InitProperties() override;
  void ReadProperties(PropertyBag& store) override;
  void WriteProperties(PropertyBag& store) override;
  void OnPaint() override;
  void OnResize() override;
  void OnShow() override;
  void OnHide() override;
  void OnAmbientChanged(std::string_view name) override;
  void OnTerminate() override;
  void OnMouseDown(int16_t& button, int16_t& shift, float& x, float& y) override;
  void OnMouseMove(int16_t& button, int16_t& shift, float& x, float& y) override;
  void OnMouseUp(int16_t& button, int16_t& shift, float& x, float& y) override;
  void OnClick() override;
  void OnDblClick() override;
  void OnKeyDown(int16_t& keyCode, int16_t& shift) override;
  void OnKeyPress(int16_t& keyAscii) override;
  void OnKeyUp(int16_t& keyCode, int16_t& shift) override;
  void OnAccessKeyPress(int16_t& keyAscii) override;
  void OnGotFocus() override;
  void OnLostFocus() override;
  void OnTimer(TimerId timer) override;
  ///@}

  /// Whether InitProperties or ReadProperties has run; until then every setter throws
  /// NotInitialisedError.
  bool IsInitialised() const { return Initialised; }

  // ---- Methods ---------------------------------------------------------------------------------
  /// Repaints the button completely.
  void Refresh();
  /// Does nothing here (there is no about box); returns an empty Variant.
  Variant ShowAboutBox();
  /// Starts a caption fade from FadeColorStart to FadeColorEnd; returns an empty Variant.
  Variant StartFading();
  /// Stops a running caption fade; returns an empty Variant.
  Variant StopFading();

  /// Empties PictureOver, PictureDown, PictureFocus and PictureDisabled (no object in each
  /// slot), so that Picture shows in every state. Reports each of the four and repaints once.
  void ClearStatePictures();

  // ---- Properties, in interface order -----------------------------------------------------------
  // Booleans are 16-bit: true is -1 (kTrue), and the 16-bit setters store any other value as
  // given, which "is true" tests read as false; the bool overloads store -1 or 0.
  //
  // A new button holds an empty picture (not no picture) in PictureOver, PictureDown,
  // PictureFocus and PictureDisabled, and an empty picture wins over Picture in its state, so a
  // Picture alone shows only in the normal state until ClearStatePictures().
  /// `BackColor`: the background colour of the button.
  ///@{
  OLE_COLOR get_BackColor() const { return BackColor; }
  void put_BackColor(OLE_COLOR value);
  ///@}
  /// `Caption`: the text written on the button; "&" marks the access key.
  ///@{
  String get_Caption() const { return Caption; }
  void put_Caption(StringView value);
  ///@}
  /// `ForeColor`: the colour of the caption.
  ///@{
  OLE_COLOR get_ForeColor() const { return ForeColor; }
  void put_ForeColor(OLE_COLOR value);
  ///@}
  /// `Enabled`: whether the button responds to the user (held by the host).
  ///@{
  Bool16 get_Enabled();
  void put_Enabled(Bool16 value);
  template <std::same_as<bool> B>
  void put_Enabled(B value) { put_Enabled(ToBool16(value)); }
  ///@}
  /// `Font`: the font of the caption. A font with a FontFault throws HostError
  /// (CTL_E_INVALIDPROPERTYVALUE) and is not stored.
  ///@{
  FontRef get_Font() const { return Font; }
  void putref_Font(FontRef value);
  ///@}
  /// `Appearance`: the visual style (an ecAppearance value). Setting 0..9 is a preset: it also
  /// sets some of BackColor, BackOver, BorderColor, BorderColorMedium, BorderDrawEvent,
  /// CornerRounded, BeTransparent, BeTransparentColor, AutoColor, CaptionEffect,
  /// ForeHighlightEvent and ShowFocus, each style its own subset (the property reference lists
  /// them), which may then be changed one by one.
  ///@{
  int32_t get_Appearance() const { return Appearance; }
  void put_Appearance(int32_t value);
  ///@}
  /// `BeTransparent`: whether the pixels of BeTransparentColor are cut out of the button.
  ///@{
  Bool16 get_BeTransparent() const { return BeTransparent; }
  void put_BeTransparent(Bool16 value);
  template <std::same_as<bool> B>
  void put_BeTransparent(B value) { put_BeTransparent(ToBool16(value)); }
  ///@}
  /// `BeTransparentColor`: the colour cut out of the button while BeTransparent is true.
  ///@{
  OLE_COLOR get_BeTransparentColor() const { return BeTransparentColor; }
  void put_BeTransparentColor(OLE_COLOR value);
  ///@}
  /// `hwnd`: the handle of the button's window (read-only).
  int32_t get_hwnd();
  /// `MaskColor`: the colour of a picture that is drawn transparent.
  ///@{
  OLE_COLOR get_MaskColor() const { return MaskColor; }
  void put_MaskColor(OLE_COLOR value);
  ///@}
  /// `MouseIcon`: the custom pointer shown over the button (held by the host).
  ///@{
  PictureRef get_MouseIcon();
  void putref_MouseIcon(PictureRef value);
  ///@}
  /// `MousePointer`: the kind of pointer shown over the button (held by the host).
  ///@{
  int16_t get_MousePointer();
  void put_MousePointer(int16_t value);
  ///@}
  /// `Picture`: the picture drawn on the button in the normal state, and in every state whose own
  /// picture slot holds no object.
  ///@{
  PictureRef get_Picture() const { return Picture; }
  void putref_Picture(PictureRef value);
  ///@}
  /// `RightToLeft`: whether the caption reads right to left (held by the host).
  ///@{
  Bool16 get_RightToLeft();
  void put_RightToLeft(Bool16 value);
  template <std::same_as<bool> B>
  void put_RightToLeft(B value) { put_RightToLeft(ToBool16(value)); }
  ///@}
  /// `BackOver`: the background colour while the pointer is over the button.
  ///@{
  OLE_COLOR get_BackOver() const { return BackOver; }
  void put_BackOver(OLE_COLOR value);
  ///@}
  /// `BorderColor`: the border colour of the styles with a single border colour.
  ///@{
  OLE_COLOR get_BorderColor() const { return BorderColor; }
  void put_BorderColor(OLE_COLOR value);
  ///@}
  /// `BorderColorDark`: the dark border colour.
  ///@{
  OLE_COLOR get_BorderColorDark() const { return BorderColorDark; }
  void put_BorderColorDark(OLE_COLOR value);
  ///@}
  /// `BorderColorMedium`: the medium border colour.
  ///@{
  OLE_COLOR get_BorderColorMedium() const { return BorderColorMedium; }
  void put_BorderColorMedium(OLE_COLOR value);
  ///@}
  /// `BorderColorLight`: the light border colour.
  ///@{
  OLE_COLOR get_BorderColorLight() const { return BorderColorLight; }
  void put_BorderColorLight(OLE_COLOR value);
  ///@}
  /// `BorderDrawEvent`: when the border is drawn (an ecEvents value).
  ///@{
  int32_t get_BorderDrawEvent() const { return BorderDrawEvent; }
  void put_BorderDrawEvent(int32_t value);
  ///@}
  /// `BorderWidth`: the width of the border in the styles that draw one.
  ///@{
  int16_t get_BorderWidth() const { return BorderWidth; }
  void put_BorderWidth(int16_t value);
  ///@}
  /// `CaptionAlign`: the alignment of the caption in its area (an ecAlignment value).
  ///@{
  int32_t get_CaptionAlign() const { return CaptionAlign; }
  void put_CaptionAlign(int32_t value);
  ///@}
  /// `CaptionEffect`: the effect drawn under the caption (an ecCaptioneffect value).
  ///@{
  int32_t get_CaptionEffect() const { return CaptionEffect; }
  void put_CaptionEffect(int32_t value);
  ///@}
  /// `CaptionEffectEvent`: when the caption effect is drawn (an ecEvents value).
  ///@{
  int32_t get_CaptionEffectEvent() const { return CaptionEffectEvent; }
  void put_CaptionEffectEvent(int32_t value);
  ///@}
  /// `CaptionOffsetX`: a horizontal adjustment of the caption, in pixels.
  ///@{
  int16_t get_CaptionOffsetX() const { return CaptionOffsetX; }
  void put_CaptionOffsetX(int16_t value);
  ///@}
  /// `CaptionOffsetY`: a vertical adjustment of the caption, in pixels.
  ///@{
  int16_t get_CaptionOffsetY() const { return CaptionOffsetY; }
  void put_CaptionOffsetY(int16_t value);
  ///@}
  /// `CaptionPosition`: where the caption goes relative to the picture (an ecCaptionPos value).
  ///@{
  int32_t get_CaptionPosition() const { return CaptionPosition; }
  void put_CaptionPosition(int32_t value);
  ///@}
  /// `CornerRounded`: the radius of rounded corners, in the styles that round them.
  ///@{
  int16_t get_CornerRounded() const { return CornerRounded; }
  void put_CornerRounded(int16_t value);
  ///@}
  /// `DropDepth`: how far, in pixels, caption and picture move while they are dropped.
  ///@{
  int16_t get_DropDepth() const { return DropDepth; }
  void put_DropDepth(int16_t value);
  ///@}
  /// `DropEvent`: when caption and picture are dropped (an ecEvents value).
  ///@{
  int32_t get_DropEvent() const { return DropEvent; }
  void put_DropEvent(int32_t value);
  ///@}
  /// `DropMode`: what drops: the caption, the picture or both (an ecDropMode value).
  ///@{
  int32_t get_DropMode() const { return DropMode; }
  void put_DropMode(int32_t value);
  ///@}
  /// `FadeColorEnd`: the colour a caption fade goes to.
  ///@{
  OLE_COLOR get_FadeColorEnd() const { return FadeColorEnd; }
  void put_FadeColorEnd(OLE_COLOR value);
  ///@}
  /// `FadeColorStart`: the colour a caption fade starts from.
  ///@{
  OLE_COLOR get_FadeColorStart() const { return FadeColorStart; }
  void put_FadeColorStart(OLE_COLOR value);
  ///@}
  /// `FadeCycle`: how many times the caption fades; -1 repeats without end.
  ///@{
  int16_t get_FadeCycle() const { return FadeCycle; }
  void put_FadeCycle(int16_t value);
  ///@}
  /// `FadeEvent`: when the caption fades (an ecFadeEvents value).
  ///@{
  int32_t get_FadeEvent() const { return FadeEvent; }
  void put_FadeEvent(int32_t value);
  ///@}
  /// `FadeStep`: how much the caption colour changes per fade tick.
  ///@{
  int16_t get_FadeStep() const { return FadeStep; }
  void put_FadeStep(int16_t value);
  ///@}
  /// `ForeHighlight`: the caption colour while the button is highlighted.
  ///@{
  OLE_COLOR get_ForeHighlight() const { return ForeHighlight; }
  void put_ForeHighlight(OLE_COLOR value);
  ///@}
  /// `ForeHighlightEvent`: when the caption is highlighted (an ecEvents value).
  ///@{
  int32_t get_ForeHighlightEvent() const { return ForeHighlightEvent; }
  void put_ForeHighlightEvent(int32_t value);
  ///@}
  /// `ForeDisable`: the caption colour while the button is disabled.
  ///@{
  OLE_COLOR get_ForeDisable() const { return ForeDisable; }
  void put_ForeDisable(OLE_COLOR value);
  ///@}
  /// `ShowFocus`: whether the focus rectangle is drawn.
  ///@{
  Bool16 get_ShowFocus() const { return ShowFocus; }
  void put_ShowFocus(Bool16 value);
  template <std::same_as<bool> B>
  void put_ShowFocus(B value) { put_ShowFocus(ToBool16(value)); }
  ///@}
  /// `PictureDisabled`: the picture of the disabled state; a new button holds an empty picture
  /// here.
  ///@{
  PictureRef get_PictureDisabled() const { return PictureDisabled; }
  void putref_PictureDisabled(PictureRef value);
  ///@}
  /// `PictureDown`: the picture of the pressed state; a new button holds an empty picture here.
  ///@{
  PictureRef get_PictureDown() const { return PictureDown; }
  void putref_PictureDown(PictureRef value);
  ///@}
  /// `PictureFocus`: the picture of the focused state; a new button holds an empty picture here.
  ///@{
  PictureRef get_PictureFocus() const { return PictureFocus; }
  void putref_PictureFocus(PictureRef value);
  ///@}
  /// `PictureOver`: the picture of the hovered state; a new button holds an empty picture here.
  ///@{
  PictureRef get_PictureOver() const { return PictureOver; }
  void putref_PictureOver(PictureRef value);
  ///@}
  /// `PicturePosition`: where the picture goes on the button (an ecAlignment value).
  ///@{
  int32_t get_PicturePosition() const { return PicturePosition; }
  void put_PicturePosition(int32_t value);
  ///@}
  /// `PictureOffsetX`: a horizontal adjustment of the picture, in pixels.
  ///@{
  int16_t get_PictureOffsetX() const { return PictureOffsetX; }
  void put_PictureOffsetX(int16_t value);
  ///@}
  /// `PictureOffsetY`: a vertical adjustment of the picture, in pixels.
  ///@{
  int16_t get_PictureOffsetY() const { return PictureOffsetY; }
  void put_PictureOffsetY(int16_t value);
  ///@}
  /// `ToggleMode`: whether a click toggles the button between up and down.
  ///@{
  Bool16 get_ToggleMode() const { return ToggleMode; }
  void put_ToggleMode(Bool16 value);
  template <std::same_as<bool> B>
  void put_ToggleMode(B value) { put_ToggleMode(ToBool16(value)); }
  ///@}
  /// `ToggleValue`: whether a toggle button is down.
  ///@{
  Bool16 get_ToggleValue() const { return ToggleValue; }
  void put_ToggleValue(Bool16 value);
  template <std::same_as<bool> B>
  void put_ToggleValue(B value) { put_ToggleValue(ToBool16(value)); }
  ///@}
  /// `AutoColor`: whether the border colours are derived from BackColor.
  ///@{
  Bool16 get_AutoColor() const { return AutoColor; }
  void put_AutoColor(Bool16 value);
  template <std::same_as<bool> B>
  void put_AutoColor(B value) { put_AutoColor(ToBool16(value)); }
  ///@}

  /// The interaction state as the button shows it, for a host's accessibility layer.
  ///@{
  bool ShowsPressed() const { return IsTrue(IsPressed); }
  bool ShowsHover() const { return IsTrue(MouseIsOver); }
  ///@}

 private:
  friend struct ButtonProbe;      // tests read the private state through this
  friend class render::Figures;  // the checked figures of the faces draw through DrawBox & co.

  // ---- Lifecycle, colours, caption text, transparency
  // -------------------------------------------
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
  // writer and the reader cannot drift apart (control/persistence.cpp).
  template <typename Io>
  void PersistProperties(Io& io);

  // ---- Rendering
  // --------------------------------------------------------------------------------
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

  // ---- Interaction
  // ------------------------------------------------------------------------------
  void ClickAction();
  void HoverTick();
  void StartFade();
  void StopFade();
  int32_t FadeDelta(int32_t startChannel, int32_t endChannel);
  void FadeTick();

  // ---- The host
  // ---------------------------------------------------------------------------------
  Host* host_;

  // ---- Property storage (host-held properties live in the Host)
  // ---------------------------------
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

  // ---- Private state
  // ----------------------------------------------------------------------------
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

/// Runs one step of a procedure that carries on after a failure: a host failure inside `step` is
/// swallowed and the caller goes on with its next statement. Drawing calls report failure by
/// their result and need no such wrapper.
template <typename Step>
inline void SkipOnFailure(Step&& step) {
  try {
    step();
  } catch (const HostError&) {
  }
}

}  // namespace larkspur
