/// @file
/// Button: the push-button control.
///
/// The host's program sees the accessors (get_/put_/putref_ as in the dual interface), the four
/// methods and the eleven events (through the Host's EventSink); the container sees the Control
/// notifications. Every visible change ends in one Redraw, and nothing else draws. The button's
/// fields and private procedures sit behind one pointer, so a new one keeps the binary interface.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <larkspur/enums.h>
#include <larkspur/export.h>
#include <larkspur/host.h>
#include <larkspur/ole.h>
#include <larkspur/types.h>

namespace larkspur {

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
  bool IsInitialised() const;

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
  OLE_COLOR get_BackColor() const;
  void put_BackColor(OLE_COLOR value);
  ///@}
  /// `Caption`: the text written on the button; "&" marks the access key.
  ///@{
  String get_Caption() const;
  void put_Caption(StringView value);
  ///@}
  /// `ForeColor`: the colour of the caption.
  ///@{
  OLE_COLOR get_ForeColor() const;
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
  FontRef get_Font() const;
  void putref_Font(FontRef value);
  ///@}
  /// `Appearance`: the visual style (an ecAppearance value). Setting 0..9 is a preset: it also
  /// sets some of BackColor, BackOver, BorderColor, BorderColorMedium, BorderDrawEvent,
  /// CornerRounded, BeTransparent, BeTransparentColor, AutoColor, CaptionEffect,
  /// ForeHighlightEvent and ShowFocus, each style its own subset (the property reference lists
  /// them), which may then be changed one by one.
  ///@{
  int32_t get_Appearance() const;
  void put_Appearance(int32_t value);
  ///@}
  /// `BeTransparent`: whether the pixels of BeTransparentColor are cut out of the button.
  ///@{
  Bool16 get_BeTransparent() const;
  void put_BeTransparent(Bool16 value);
  template <std::same_as<bool> B>
  void put_BeTransparent(B value) { put_BeTransparent(ToBool16(value)); }
  ///@}
  /// `BeTransparentColor`: the colour cut out of the button while BeTransparent is true.
  ///@{
  OLE_COLOR get_BeTransparentColor() const;
  void put_BeTransparentColor(OLE_COLOR value);
  ///@}
  /// `hwnd`: the handle of the button's window (read-only).
  int32_t get_hwnd();
  /// `MaskColor`: the colour of a picture that is drawn transparent.
  ///@{
  OLE_COLOR get_MaskColor() const;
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
  PictureRef get_Picture() const;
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
  OLE_COLOR get_BackOver() const;
  void put_BackOver(OLE_COLOR value);
  ///@}
  /// `BorderColor`: the border colour of the styles with a single border colour.
  ///@{
  OLE_COLOR get_BorderColor() const;
  void put_BorderColor(OLE_COLOR value);
  ///@}
  /// `BorderColorDark`: the dark border colour.
  ///@{
  OLE_COLOR get_BorderColorDark() const;
  void put_BorderColorDark(OLE_COLOR value);
  ///@}
  /// `BorderColorMedium`: the medium border colour.
  ///@{
  OLE_COLOR get_BorderColorMedium() const;
  void put_BorderColorMedium(OLE_COLOR value);
  ///@}
  /// `BorderColorLight`: the light border colour.
  ///@{
  OLE_COLOR get_BorderColorLight() const;
  void put_BorderColorLight(OLE_COLOR value);
  ///@}
  /// `BorderDrawEvent`: when the border is drawn (an ecEvents value).
  ///@{
  int32_t get_BorderDrawEvent() const;
  void put_BorderDrawEvent(int32_t value);
  ///@}
  /// `BorderWidth`: the width of the border in the styles that draw one.
  ///@{
  int16_t get_BorderWidth() const;
  void put_BorderWidth(int16_t value);
  ///@}
  /// `CaptionAlign`: the alignment of the caption in its area (an ecAlignment value).
  ///@{
  int32_t get_CaptionAlign() const;
  void put_CaptionAlign(int32_t value);
  ///@}
  /// `CaptionEffect`: the effect drawn under the caption (an ecCaptioneffect value).
  ///@{
  int32_t get_CaptionEffect() const;
  void put_CaptionEffect(int32_t value);
  ///@}
  /// `CaptionEffectEvent`: when the caption effect is drawn (an ecEvents value).
  ///@{
  int32_t get_CaptionEffectEvent() const;
  void put_CaptionEffectEvent(int32_t value);
  ///@}
  /// `CaptionOffsetX`: a horizontal adjustment of the caption, in pixels.
  ///@{
  int16_t get_CaptionOffsetX() const;
  void put_CaptionOffsetX(int16_t value);
  ///@}
  /// `CaptionOffsetY`: a vertical adjustment of the caption, in pixels.
  ///@{
  int16_t get_CaptionOffsetY() const;
  void put_CaptionOffsetY(int16_t value);
  ///@}
  /// `CaptionPosition`: where the caption goes relative to the picture (an ecCaptionPos value).
  ///@{
  int32_t get_CaptionPosition() const;
  void put_CaptionPosition(int32_t value);
  ///@}
  /// `CornerRounded`: the radius of rounded corners, in the styles that round them.
  ///@{
  int16_t get_CornerRounded() const;
  void put_CornerRounded(int16_t value);
  ///@}
  /// `DropDepth`: how far, in pixels, caption and picture move while they are dropped.
  ///@{
  int16_t get_DropDepth() const;
  void put_DropDepth(int16_t value);
  ///@}
  /// `DropEvent`: when caption and picture are dropped (an ecEvents value).
  ///@{
  int32_t get_DropEvent() const;
  void put_DropEvent(int32_t value);
  ///@}
  /// `DropMode`: what drops: the caption, the picture or both (an ecDropMode value).
  ///@{
  int32_t get_DropMode() const;
  void put_DropMode(int32_t value);
  ///@}
  /// `FadeColorEnd`: the colour a caption fade goes to.
  ///@{
  OLE_COLOR get_FadeColorEnd() const;
  void put_FadeColorEnd(OLE_COLOR value);
  ///@}
  /// `FadeColorStart`: the colour a caption fade starts from.
  ///@{
  OLE_COLOR get_FadeColorStart() const;
  void put_FadeColorStart(OLE_COLOR value);
  ///@}
  /// `FadeCycle`: how many times the caption fades; -1 repeats without end.
  ///@{
  int16_t get_FadeCycle() const;
  void put_FadeCycle(int16_t value);
  ///@}
  /// `FadeEvent`: when the caption fades (an ecFadeEvents value).
  ///@{
  int32_t get_FadeEvent() const;
  void put_FadeEvent(int32_t value);
  ///@}
  /// `FadeStep`: how much the caption colour changes per fade tick.
  ///@{
  int16_t get_FadeStep() const;
  void put_FadeStep(int16_t value);
  ///@}
  /// `ForeHighlight`: the caption colour while the button is highlighted.
  ///@{
  OLE_COLOR get_ForeHighlight() const;
  void put_ForeHighlight(OLE_COLOR value);
  ///@}
  /// `ForeHighlightEvent`: when the caption is highlighted (an ecEvents value).
  ///@{
  int32_t get_ForeHighlightEvent() const;
  void put_ForeHighlightEvent(int32_t value);
  ///@}
  /// `ForeDisable`: the caption colour while the button is disabled.
  ///@{
  OLE_COLOR get_ForeDisable() const;
  void put_ForeDisable(OLE_COLOR value);
  ///@}
  /// `ShowFocus`: whether the focus rectangle is drawn.
  ///@{
  Bool16 get_ShowFocus() const;
  void put_ShowFocus(Bool16 value);
  template <std::same_as<bool> B>
  void put_ShowFocus(B value) { put_ShowFocus(ToBool16(value)); }
  ///@}
  /// `PictureDisabled`: the picture of the disabled state; a new button holds an empty picture
  /// here.
  ///@{
  PictureRef get_PictureDisabled() const;
  void putref_PictureDisabled(PictureRef value);
  ///@}
  /// `PictureDown`: the picture of the pressed state; a new button holds an empty picture here.
  ///@{
  PictureRef get_PictureDown() const;
  void putref_PictureDown(PictureRef value);
  ///@}
  /// `PictureFocus`: the picture of the focused state; a new button holds an empty picture here.
  ///@{
  PictureRef get_PictureFocus() const;
  void putref_PictureFocus(PictureRef value);
  ///@}
  /// `PictureOver`: the picture of the hovered state; a new button holds an empty picture here.
  ///@{
  PictureRef get_PictureOver() const;
  void putref_PictureOver(PictureRef value);
  ///@}
  /// `PicturePosition`: where the picture goes on the button (an ecAlignment value).
  ///@{
  int32_t get_PicturePosition() const;
  void put_PicturePosition(int32_t value);
  ///@}
  /// `PictureOffsetX`: a horizontal adjustment of the picture, in pixels.
  ///@{
  int16_t get_PictureOffsetX() const;
  void put_PictureOffsetX(int16_t value);
  ///@}
  /// `PictureOffsetY`: a vertical adjustment of the picture, in pixels.
  ///@{
  int16_t get_PictureOffsetY() const;
  void put_PictureOffsetY(int16_t value);
  ///@}
  /// `ToggleMode`: whether a click toggles the button between up and down.
  ///@{
  Bool16 get_ToggleMode() const;
  void put_ToggleMode(Bool16 value);
  template <std::same_as<bool> B>
  void put_ToggleMode(B value) { put_ToggleMode(ToBool16(value)); }
  ///@}
  /// `ToggleValue`: whether a toggle button is down.
  ///@{
  Bool16 get_ToggleValue() const;
  void put_ToggleValue(Bool16 value);
  template <std::same_as<bool> B>
  void put_ToggleValue(B value) { put_ToggleValue(ToBool16(value)); }
  ///@}
  /// `AutoColor`: whether the border colours are derived from BackColor.
  ///@{
  Bool16 get_AutoColor() const;
  void put_AutoColor(Bool16 value);
  template <std::same_as<bool> B>
  void put_AutoColor(B value) { put_AutoColor(ToBool16(value)); }
  ///@}

  /// The interaction state as the button shows it, for a host's accessibility layer.
  ///@{
  bool ShowsPressed() const;
  bool ShowsHover() const;
  ///@}

  /// The fields and the private procedures, defined inside the library.
  struct Record;

 private:
  const std::unique_ptr<Record> d_;
};

}  // namespace larkspur
