// Property accessors: every getter that reads the host, every setter, and the Appearance presets.
//
// Sections: host-held getters · setters, in interface order · the Appearance presets.
//
// A setter stores (with its clamp, if any), reports the change by the property's persisted key,
// then recomputes and repaints as its row below says. A failing host call ends the accessor and
// reaches the caller, with the value already stored when the failure comes from the report or
// after it. Only the MouseIcon and MousePointer setters carry on past a refusal.
//
//   setter                 store                       reports             then
//   BackColor              BackColor and BackOver      both, BackColor 1st UpdateColors, Redraw
//   Caption                TrimCaption of the value    Caption             UpdateAccessKeys, Redraw
//   ForeColor, MaskColor,  stored                      its name            UpdateColors, Redraw
//     AutoColor, Border*
//   Enabled, RightToLeft   in the Host                 its name            Redraw
//   Font, Picture          the reference               its name            Redraw
//   Appearance             any value                   Appearance          preset 0..9, then
//                                                                          ApplyTransparency,
//                                                                          Redraw
//   BeTransparent(Color)   stored                      its name            UpdateColors,
//                                                                          ApplyTransparency
//   MouseIcon, MousePointer in the Host; refusal ok  its name, anyway    -
//   BackOver, FadeColor*   stored                      its name            UpdateColors
//   BorderWidth            clamped to 0..10            BorderWidth         Redraw
//   CornerRounded          clamped to 0..ButtonWidth   CornerRounded       the resize handling
//   DropDepth, DropMode    stored                      its name            Redraw if DropEvent = 0
//   DropEvent              stored                      DropEvent           Redraw if value = 0
//   FadeCycle, FadeEvent   stored                      its name            -
//   FadeStep               below 1 becomes 1           FadeStep            -
//   ForeHighlight          stored                      ForeHighlight       UpdateColors; Redraw
//                                                                          if its event is 0
//   ForeHighlightEvent     stored                      ForeHighlightEvent  Redraw if value = 0
//   ForeDisable            stored                      ForeDisable         UpdateColors; Redraw
//                                                                          if disabled
//   PictureDisabled        the reference               PictureDisabled     Redraw if disabled
//   PictureDown/Focus/Over the reference               its name            -
//   ToggleMode             stored                      ToggleMode          -
//   ToggleValue            stored                      ToggleValue         Redraw in toggle mode
//   the others             stored                      its name            Redraw
#include <array>
#include <optional>

#include "larkspur/button.h"

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// Getters of host-held properties
// ---------------------------------------------------------------------------------------------
Bool16 Button::get_Enabled() {
  return host_->Enabled();
}
int32_t Button::get_hwnd() {
  return int32_t(host_->hWnd().value);
}
PictureRef Button::get_MouseIcon() {
  return host_->MouseIcon();
}
int16_t Button::get_MousePointer() {
  return host_->MousePointer();
}
Bool16 Button::get_RightToLeft() {
  return host_->RightToLeft();
}

// ---------------------------------------------------------------------------------------------
// Setters, in interface order
// ---------------------------------------------------------------------------------------------
// Both names are reported, "BackColor" first: the hover colour follows the back colour.
void Button::put_BackColor(OLE_COLOR value) {
  RequireProperties("BackColor");
  BackColor = value;
  BackOver = value;
  host_->PropertyChanged("BackColor");
  host_->PropertyChanged("BackOver");
  UpdateColors();
  Redraw();
}

void Button::put_Caption(StringView value) {
  RequireProperties("Caption");
  Caption = String(value);
  Caption = TrimCaption(Caption);
  host_->PropertyChanged("Caption");
  UpdateAccessKeys();
  Redraw();
}

void Button::put_ForeColor(OLE_COLOR value) {
  RequireProperties("ForeColor");
  ForeColor = value;
  host_->PropertyChanged("ForeColor");
  UpdateColors();
  Redraw();
}

void Button::put_Enabled(Bool16 value) {
  RequireProperties("Enabled");
  host_->SetEnabled(value);
  host_->PropertyChanged("Enabled");
  Redraw();
}

// A font that cannot be drawn or saved is refused before anything changes.
void Button::putref_Font(FontRef value) {
  RequireProperties("Font");
  if (const char* fault = value ? FontFault(*value) : nullptr)
    throw HostError(std::string("invalid property value: ") + fault, CTL_E_INVALIDPROPERTYVALUE);
  Font = std::move(value);
  host_->PropertyChanged("Font");
  Redraw();
}

// Any value is kept; only 0..9 bring a preset. The transparency settings are applied again in
// every case, since a preset may have switched BeTransparent.
void Button::put_Appearance(int32_t value) {
  RequireProperties("Appearance");
  Appearance = value;
  host_->PropertyChanged("Appearance");
  if (Appearance >= appearance::k3d && Appearance <= appearance::kOffice2003RightBorder)
    ApplyAppearancePreset();
  ApplyTransparency();
  Redraw();
}

// ApplyTransparency repaints only when the button becomes transparent.
void Button::put_BeTransparent(Bool16 value) {
  RequireProperties("BeTransparent");
  BeTransparent = value;
  host_->PropertyChanged("BeTransparent");
  UpdateColors();
  ApplyTransparency();
}

void Button::put_BeTransparentColor(OLE_COLOR value) {
  RequireProperties("BeTransparentColor");
  BeTransparentColor = value;
  host_->PropertyChanged("BeTransparentColor");
  UpdateColors();
  ApplyTransparency();
}

void Button::put_MaskColor(OLE_COLOR value) {
  RequireProperties("MaskColor");
  MaskColor = value;
  host_->PropertyChanged("MaskColor");
  UpdateColors();
  Redraw();
}

// A picture the host refuses leaves the host's icon as it was; the change is reported anyway.
void Button::putref_MouseIcon(PictureRef value) {
  RequireProperties("MouseIcon");
  SkipOnFailure([&] { host_->SetMouseIcon(std::move(value)); });
  SkipOnFailure([&] { host_->PropertyChanged("MouseIcon"); });
}

// As MouseIcon: a pointer value the host refuses raises nothing and is reported all the same.
void Button::put_MousePointer(int16_t value) {
  RequireProperties("MousePointer");
  SkipOnFailure([&] { host_->SetMousePointer(value); });
  SkipOnFailure([&] { host_->PropertyChanged("MousePointer"); });
}

void Button::putref_Picture(PictureRef value) {
  RequireProperties("Picture");
  Picture = std::move(value);
  host_->PropertyChanged("Picture");
  Redraw();
}

void Button::put_RightToLeft(Bool16 value) {
  RequireProperties("RightToLeft");
  host_->SetRightToLeft(value);
  host_->PropertyChanged("RightToLeft");
  Redraw();
}

// The hover colour shows only while hovered, so it waits for the repaint that hovering brings.
void Button::put_BackOver(OLE_COLOR value) {
  RequireProperties("BackOver");
  BackOver = value;
  host_->PropertyChanged("BackOver");
  UpdateColors();
}

void Button::put_BorderColor(OLE_COLOR value) {
  RequireProperties("BorderColor");
  BorderColor = value;
  host_->PropertyChanged("BorderColor");
  UpdateColors();
  Redraw();
}

void Button::put_BorderColorDark(OLE_COLOR value) {
  RequireProperties("BorderColorDark");
  BorderColorDark = value;
  host_->PropertyChanged("BorderColorDark");
  UpdateColors();
  Redraw();
}

void Button::put_BorderColorMedium(OLE_COLOR value) {
  RequireProperties("BorderColorMedium");
  BorderColorMedium = value;
  host_->PropertyChanged("BorderColorMedium");
  UpdateColors();
  Redraw();
}

void Button::put_BorderColorLight(OLE_COLOR value) {
  RequireProperties("BorderColorLight");
  BorderColorLight = value;
  host_->PropertyChanged("BorderColorLight");
  UpdateColors();
  Redraw();
}

void Button::put_BorderDrawEvent(int32_t value) {
  RequireProperties("BorderDrawEvent");
  BorderDrawEvent = value;
  host_->PropertyChanged("BorderDrawEvent");
  Redraw();
}

void Button::put_BorderWidth(int16_t value) {
  RequireProperties("BorderWidth");
  if (value < 0) value = 0;
  if (value > 10) value = 10;
  BorderWidth = value;
  host_->PropertyChanged("BorderWidth");
  Redraw();
}

void Button::put_CaptionAlign(int32_t value) {
  RequireProperties("CaptionAlign");
  CaptionAlign = value;
  host_->PropertyChanged("CaptionAlign");
  Redraw();
}

void Button::put_CaptionEffect(int32_t value) {
  RequireProperties("CaptionEffect");
  CaptionEffect = value;
  host_->PropertyChanged("CaptionEffect");
  Redraw();
}

void Button::put_CaptionEffectEvent(int32_t value) {
  RequireProperties("CaptionEffectEvent");
  CaptionEffectEvent = value;
  host_->PropertyChanged("CaptionEffectEvent");
  Redraw();
}

void Button::put_CaptionOffsetX(int16_t value) {
  RequireProperties("CaptionOffsetX");
  CaptionOffsetX = value;
  host_->PropertyChanged("CaptionOffsetX");
  Redraw();
}

void Button::put_CaptionOffsetY(int16_t value) {
  RequireProperties("CaptionOffsetY");
  CaptionOffsetY = value;
  host_->PropertyChanged("CaptionOffsetY");
  Redraw();
}

void Button::put_CaptionPosition(int32_t value) {
  RequireProperties("CaptionPosition");
  CaptionPosition = value;
  host_->PropertyChanged("CaptionPosition");
  Redraw();
}

// The bound is the width of the last repaint: 0 before the first one, so any value then
// becomes 0. The bottom clamp comes first, so a negative width of the last repaint wins.
void Button::put_CornerRounded(int16_t value) {
  RequireProperties("CornerRounded");
  if (value < 0) value = 0;
  if (value > ButtonWidth) value = ButtonWidth;
  CornerRounded = value;
  host_->PropertyChanged("CornerRounded");
  OnResize();
}

// The drop shows at once only when it applies always; otherwise it waits for the event.
void Button::put_DropDepth(int16_t value) {
  RequireProperties("DropDepth");
  DropDepth = value;
  host_->PropertyChanged("DropDepth");
  if (DropEvent == events::kAlways) Redraw();
}

void Button::put_DropEvent(int32_t value) {
  RequireProperties("DropEvent");
  DropEvent = value;
  host_->PropertyChanged("DropEvent");
  if (DropEvent == events::kAlways) Redraw();
}

void Button::put_DropMode(int32_t value) {
  RequireProperties("DropMode");
  DropMode = value;
  host_->PropertyChanged("DropMode");
  if (DropEvent == events::kAlways) Redraw();
}

// The fade colours are read when a fade starts; nothing on screen shows them before.
void Button::put_FadeColorEnd(OLE_COLOR value) {
  RequireProperties("FadeColorEnd");
  FadeColorEnd = value;
  host_->PropertyChanged("FadeColorEnd");
  UpdateColors();
}

void Button::put_FadeColorStart(OLE_COLOR value) {
  RequireProperties("FadeColorStart");
  FadeColorStart = value;
  host_->PropertyChanged("FadeColorStart");
  UpdateColors();
}

void Button::put_FadeCycle(int16_t value) {
  RequireProperties("FadeCycle");
  FadeCycle = value;
  host_->PropertyChanged("FadeCycle");
}

void Button::put_FadeEvent(int32_t value) {
  RequireProperties("FadeEvent");
  FadeEvent = value;
  host_->PropertyChanged("FadeEvent");
}

// A step below 1 would never reach the end colour.
void Button::put_FadeStep(int16_t value) {
  RequireProperties("FadeStep");
  if (value < 1) value = 1;
  FadeStep = value;
  host_->PropertyChanged("FadeStep");
}

void Button::put_ForeHighlight(OLE_COLOR value) {
  RequireProperties("ForeHighlight");
  ForeHighlight = value;
  host_->PropertyChanged("ForeHighlight");
  UpdateColors();
  if (ForeHighlightEvent == events::kAlways) Redraw();
}

void Button::put_ForeHighlightEvent(int32_t value) {
  RequireProperties("ForeHighlightEvent");
  ForeHighlightEvent = value;
  host_->PropertyChanged("ForeHighlightEvent");
  if (ForeHighlightEvent == events::kAlways) Redraw();
}

// The disabled colour and picture show only while disabled.
void Button::put_ForeDisable(OLE_COLOR value) {
  RequireProperties("ForeDisable");
  ForeDisable = value;
  host_->PropertyChanged("ForeDisable");
  UpdateColors();
  if (host_->Enabled() == kFalse) Redraw();
}

void Button::put_ShowFocus(Bool16 value) {
  RequireProperties("ShowFocus");
  ShowFocus = value;
  host_->PropertyChanged("ShowFocus");
  Redraw();
}

void Button::putref_PictureDisabled(PictureRef value) {
  RequireProperties("PictureDisabled");
  PictureDisabled = std::move(value);
  host_->PropertyChanged("PictureDisabled");
  if (host_->Enabled() == kFalse) Redraw();
}

// The state pictures show at the next repaint that their state brings.
void Button::putref_PictureDown(PictureRef value) {
  RequireProperties("PictureDown");
  PictureDown = std::move(value);
  host_->PropertyChanged("PictureDown");
}

void Button::putref_PictureFocus(PictureRef value) {
  RequireProperties("PictureFocus");
  PictureFocus = std::move(value);
  host_->PropertyChanged("PictureFocus");
}

void Button::putref_PictureOver(PictureRef value) {
  RequireProperties("PictureOver");
  PictureOver = std::move(value);
  host_->PropertyChanged("PictureOver");
}

void Button::put_PicturePosition(int32_t value) {
  RequireProperties("PicturePosition");
  PicturePosition = value;
  host_->PropertyChanged("PicturePosition");
  Redraw();
}

void Button::put_PictureOffsetX(int16_t value) {
  RequireProperties("PictureOffsetX");
  PictureOffsetX = value;
  host_->PropertyChanged("PictureOffsetX");
  Redraw();
}

void Button::put_PictureOffsetY(int16_t value) {
  RequireProperties("PictureOffsetY");
  PictureOffsetY = value;
  host_->PropertyChanged("PictureOffsetY");
  Redraw();
}

void Button::put_ToggleMode(Bool16 value) {
  RequireProperties("ToggleMode");
  ToggleMode = value;
  host_->PropertyChanged("ToggleMode");
}

// The toggle value shows only in toggle mode.
void Button::put_ToggleValue(Bool16 value) {
  RequireProperties("ToggleValue");
  ToggleValue = value;
  host_->PropertyChanged("ToggleValue");
  if (IsTrue(ToggleMode)) Redraw();
}

void Button::put_AutoColor(Bool16 value) {
  RequireProperties("AutoColor");
  AutoColor = value;
  host_->PropertyChanged("AutoColor");
  UpdateColors();
  Redraw();
}

// ---------------------------------------------------------------------------------------------
// ApplyAppearancePreset: the properties a style brings, straight into storage
// ---------------------------------------------------------------------------------------------
// No setter runs and nothing further is reported. A missing entry leaves the property as it
// was. Styles 2 and 5 share one preset, styles 6 to 9 another; the styles differ only in how
// they are drawn. Styles 0, 1 and 4 turn AutoColor on, so the border colours they assign stay
// in the properties while the cache derives the borders from the back colour.
namespace {

struct AppearancePreset {
  std::optional<OLE_COLOR> BackColor, BackOver, BorderColor, BorderColorMedium;
  std::optional<int32_t> BorderDrawEvent;
  std::optional<int16_t> CornerRounded;
  std::optional<Bool16> BeTransparent;
  std::optional<OLE_COLOR> BeTransparentColor;
  std::optional<Bool16> AutoColor;
  std::optional<int32_t> CaptionEffect, ForeHighlightEvent;
  std::optional<Bool16> ShowFocus;
};

constexpr std::nullopt_t kKeep = std::nullopt;  // leave the property as it was
constexpr OLE_COLOR kFace = 0x8000000F;         // the system button-face colour
constexpr OLE_COLOR kMagenta = 0xFE00FE;        // the presets' transparent colour
constexpr Bool16 T = kTrue, F = kFalse;

// Columns: BackColor, BackOver, BorderColor, BorderColorMedium, BorderDrawEvent, CornerRounded,
// BeTransparent, BeTransparentColor, AutoColor, CaptionEffect, ForeHighlightEvent, ShowFocus.
// clang-format off
//               Back      Over      Border    Medium    Ev  Corner Tr  TrCol     AC  Ef  Hi  Fo
constexpr AppearancePreset kXP =
               {0xFFFFFF, 0xFFFFFF, 0x743C00, kKeep,    0,  kKeep, T,  kMagenta, F,  0,  1,  T};
constexpr AppearancePreset kOffice2003 =
               {0xF8CFB6, 0xCCF4FF, 0x800000, kKeep,    0,  kKeep, F,  kMagenta, F,  0,  1,  F};

constexpr std::array<AppearancePreset, 10> kPresets = {{
 /* 0 3d */    {kFace,    0xCFA8AF, kKeep,    0x7F0000, 0,  0,     F,  kKeep,    T,  0,  1,  F},
 /* 1 flat */  {kFace,    0xCFA8AF, 0x743C00, 0x7F0000, 0,  0,     F,  kMagenta, T,  0,  1,  F},
 /* 2 XP Std */kXP,
 /* 3 XP Off */{kFace,    0xCFA8AF, kKeep,    0x7F0000, 6,  0,     F,  kKeep,    F,  0,  1,  F},
 /* 4 Mac */   {0xE0E0E0, 0xE0E0E0, kKeep,    kKeep,    0,  6,     T,  kMagenta, T,  2,  1,  F},
 /* 5 XP Str */kXP,
 /* 6 */       kOffice2003,
 /* 7 */       kOffice2003,
 /* 8 */       kOffice2003,
 /* 9 */       kOffice2003,
}};
// clang-format on

}  // namespace

void Button::RequireProperties(std::string_view property) const {
  if (!Initialised) throw NotInitialisedError(property);
}

// ---------------------------------------------------------------------------------------------
// ClearStatePictures: no object in the four state slots, so Picture shows in every state
// ---------------------------------------------------------------------------------------------
void Button::ClearStatePictures() {
  RequireProperties("the state pictures");
  PictureOver = nullptr;
  host_->PropertyChanged("PictureOver");
  PictureDown = nullptr;
  host_->PropertyChanged("PictureDown");
  PictureFocus = nullptr;
  host_->PropertyChanged("PictureFocus");
  PictureDisabled = nullptr;
  host_->PropertyChanged("PictureDisabled");
  Redraw();
}

void Button::ApplyAppearancePreset() {
  if (Appearance < 0 || Appearance >= int32_t(kPresets.size())) return;
  const AppearancePreset& p = kPresets[size_t(Appearance)];
  AssignIf(BackColor, p.BackColor);
  AssignIf(BackOver, p.BackOver);
  AssignIf(BorderColor, p.BorderColor);
  AssignIf(BorderColorMedium, p.BorderColorMedium);
  AssignIf(BorderDrawEvent, p.BorderDrawEvent);
  AssignIf(CornerRounded, p.CornerRounded);
  AssignIf(BeTransparent, p.BeTransparent);
  AssignIf(BeTransparentColor, p.BeTransparentColor);
  AssignIf(AutoColor, p.AutoColor);
  AssignIf(CaptionEffect, p.CaptionEffect);
  AssignIf(ForeHighlightEvent, p.ForeHighlightEvent);
  AssignIf(ShowFocus, p.ShowFocus);
  UpdateColors();
}

}  // namespace larkspur
