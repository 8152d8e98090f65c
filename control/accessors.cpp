// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

void Button::put_BackColor(OLE_COLOR) {}
void Button::put_Caption(StringView) {}
void Button::put_ForeColor(OLE_COLOR) {}
Bool16 Button::get_Enabled() { return {}; }
void Button::put_Enabled(Bool16) {}
void Button::putref_Font(FontRef) {}
void Button::put_Appearance(int32_t) {}
void Button::put_BeTransparent(Bool16) {}
void Button::put_BeTransparentColor(OLE_COLOR) {}
int32_t Button::get_hwnd() { return {}; }
void Button::put_MaskColor(OLE_COLOR) {}
PictureRef Button::get_MouseIcon() { return {}; }
void Button::putref_MouseIcon(PictureRef) {}
int16_t Button::get_MousePointer() { return {}; }
void Button::put_MousePointer(int16_t) {}
void Button::putref_Picture(PictureRef) {}
Bool16 Button::get_RightToLeft() { return {}; }
void Button::put_RightToLeft(Bool16) {}
void Button::put_BackOver(OLE_COLOR) {}
void Button::put_BorderColor(OLE_COLOR) {}
void Button::put_BorderColorDark(OLE_COLOR) {}
void Button::put_BorderColorMedium(OLE_COLOR) {}
void Button::put_BorderColorLight(OLE_COLOR) {}
void Button::put_BorderDrawEvent(int32_t) {}
void Button::put_BorderWidth(int16_t) {}
void Button::put_CaptionAlign(int32_t) {}
void Button::put_CaptionEffect(int32_t) {}
void Button::put_CaptionEffectEvent(int32_t) {}
void Button::put_CaptionOffsetX(int16_t) {}
void Button::put_CaptionOffsetY(int16_t) {}
void Button::put_CaptionPosition(int32_t) {}
void Button::put_CornerRounded(int16_t) {}
void Button::put_DropDepth(int16_t) {}
void Button::put_DropEvent(int32_t) {}
void Button::put_DropMode(int32_t) {}
void Button::put_FadeColorEnd(OLE_COLOR) {}
void Button::put_FadeColorStart(OLE_COLOR) {}
void Button::put_FadeCycle(int16_t) {}
void Button::put_FadeEvent(int32_t) {}
void Button::put_FadeStep(int16_t) {}
void Button::put_ForeHighlight(OLE_COLOR) {}
void Button::put_ForeHighlightEvent(int32_t) {}
void Button::put_ForeDisable(OLE_COLOR) {}
void Button::put_ShowFocus(Bool16) {}
void Button::putref_PictureDisabled(PictureRef) {}
void Button::putref_PictureDown(PictureRef) {}
void Button::putref_PictureFocus(PictureRef) {}
void Button::putref_PictureOver(PictureRef) {}
void Button::put_PicturePosition(int32_t) {}
void Button::put_PictureOffsetX(int16_t) {}
void Button::put_PictureOffsetY(int16_t) {}
void Button::put_ToggleMode(Bool16) {}
void Button::put_ToggleValue(Bool16) {}
void Button::put_AutoColor(Bool16) {}
void Button::ApplyAppearancePreset() {}

}  // namespace larkspur
