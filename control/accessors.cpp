// Property accessors: every getter and setter, and the Appearance presets.
//
// Sections: stored getters · host-held getters · setters, in interface order · the Appearance
// presets.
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

#include "control/button_record.h"

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// Getters of stored properties, and the state a host's accessibility layer reads
// ---------------------------------------------------------------------------------------------
// clang-format off
OLE_COLOR Button::get_BackColor() const { return d_->BackColor; }
String Button::get_Caption() const { return d_->Caption; }
OLE_COLOR Button::get_ForeColor() const { return d_->ForeColor; }
FontRef Button::get_Font() const { return d_->Font; }
int32_t Button::get_Appearance() const { return d_->Appearance; }
Bool16 Button::get_BeTransparent() const { return d_->BeTransparent; }
OLE_COLOR Button::get_BeTransparentColor() const { return d_->BeTransparentColor; }
OLE_COLOR Button::get_MaskColor() const { return d_->MaskColor; }
PictureRef Button::get_Picture() const { return d_->Picture; }
OLE_COLOR Button::get_BackOver() const { return d_->BackOver; }
OLE_COLOR Button::get_BorderColor() const { return d_->BorderColor; }
OLE_COLOR Button::get_BorderColorDark() const { return d_->BorderColorDark; }
OLE_COLOR Button::get_BorderColorMedium() const { return d_->BorderColorMedium; }
OLE_COLOR Button::get_BorderColorLight() const { return d_->BorderColorLight; }
int32_t Button::get_BorderDrawEvent() const { return d_->BorderDrawEvent; }
int16_t Button::get_BorderWidth() const { return d_->BorderWidth; }
int32_t Button::get_CaptionAlign() const { return d_->CaptionAlign; }
int32_t Button::get_CaptionEffect() const { return d_->CaptionEffect; }
int32_t Button::get_CaptionEffectEvent() const { return d_->CaptionEffectEvent; }
int16_t Button::get_CaptionOffsetX() const { return d_->CaptionOffsetX; }
int16_t Button::get_CaptionOffsetY() const { return d_->CaptionOffsetY; }
int32_t Button::get_CaptionPosition() const { return d_->CaptionPosition; }
int16_t Button::get_CornerRounded() const { return d_->CornerRounded; }
int16_t Button::get_DropDepth() const { return d_->DropDepth; }
int32_t Button::get_DropEvent() const { return d_->DropEvent; }
int32_t Button::get_DropMode() const { return d_->DropMode; }
OLE_COLOR Button::get_FadeColorEnd() const { return d_->FadeColorEnd; }
OLE_COLOR Button::get_FadeColorStart() const { return d_->FadeColorStart; }
int16_t Button::get_FadeCycle() const { return d_->FadeCycle; }
int32_t Button::get_FadeEvent() const { return d_->FadeEvent; }
int16_t Button::get_FadeStep() const { return d_->FadeStep; }
OLE_COLOR Button::get_ForeHighlight() const { return d_->ForeHighlight; }
int32_t Button::get_ForeHighlightEvent() const { return d_->ForeHighlightEvent; }
OLE_COLOR Button::get_ForeDisable() const { return d_->ForeDisable; }
Bool16 Button::get_ShowFocus() const { return d_->ShowFocus; }
PictureRef Button::get_PictureDisabled() const { return d_->PictureDisabled; }
PictureRef Button::get_PictureDown() const { return d_->PictureDown; }
PictureRef Button::get_PictureFocus() const { return d_->PictureFocus; }
PictureRef Button::get_PictureOver() const { return d_->PictureOver; }
int32_t Button::get_PicturePosition() const { return d_->PicturePosition; }
int16_t Button::get_PictureOffsetX() const { return d_->PictureOffsetX; }
int16_t Button::get_PictureOffsetY() const { return d_->PictureOffsetY; }
Bool16 Button::get_ToggleMode() const { return d_->ToggleMode; }
Bool16 Button::get_ToggleValue() const { return d_->ToggleValue; }
Bool16 Button::get_AutoColor() const { return d_->AutoColor; }

bool Button::IsInitialised() const { return d_->Initialised; }
bool Button::ShowsPressed() const { return IsTrue(d_->IsPressed); }
bool Button::ShowsHover() const { return IsTrue(d_->MouseIsOver); }
// clang-format on

// ---------------------------------------------------------------------------------------------
// Getters of host-held properties
// ---------------------------------------------------------------------------------------------
Bool16 Button::get_Enabled() {
  return d_->host_->Enabled();
}
int32_t Button::get_hwnd() {
  return int32_t(d_->host_->hWnd().value);
}
PictureRef Button::get_MouseIcon() {
  return d_->host_->MouseIcon();
}
int16_t Button::get_MousePointer() {
  return d_->host_->MousePointer();
}
Bool16 Button::get_RightToLeft() {
  return d_->host_->RightToLeft();
}

// ---------------------------------------------------------------------------------------------
// Setters, in interface order
// ---------------------------------------------------------------------------------------------
// Both names are reported, "BackColor" first: the hover colour follows the back colour.
void Button::put_BackColor(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("BackColor");
  d.BackColor = value;
  d.BackOver = value;
  d.host_->PropertyChanged("BackColor");
  d.host_->PropertyChanged("BackOver");
  d.UpdateColors();
  d.Redraw();
}

void Button::put_Caption(StringView value) {
  Record& d = *d_;
  d.RequireProperties("Caption");
  d.Caption = String(value);
  d.Caption = TrimCaption(d.Caption);
  d.host_->PropertyChanged("Caption");
  d.UpdateAccessKeys();
  d.Redraw();
}

void Button::put_ForeColor(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("ForeColor");
  d.ForeColor = value;
  d.host_->PropertyChanged("ForeColor");
  d.UpdateColors();
  d.Redraw();
}

void Button::put_Enabled(Bool16 value) {
  Record& d = *d_;
  d.RequireProperties("Enabled");
  d.host_->SetEnabled(value);
  d.host_->PropertyChanged("Enabled");
  d.Redraw();
}

// A font that cannot be drawn or saved is refused before anything changes.
void Button::putref_Font(FontRef value) {
  Record& d = *d_;
  d.RequireProperties("Font");
  if (const char* fault = value ? FontFault(*value) : nullptr)
    throw HostError(std::string("invalid property value: ") + fault, CTL_E_INVALIDPROPERTYVALUE);
  d.Font = std::move(value);
  d.host_->PropertyChanged("Font");
  d.Redraw();
}

// Any value is kept; only 0..9 bring a preset. The transparency settings are applied again in
// every case, since a preset may have switched BeTransparent.
void Button::put_Appearance(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("Appearance");
  d.Appearance = value;
  d.host_->PropertyChanged("Appearance");
  if (d.Appearance >= appearance::k3d && d.Appearance <= appearance::kOffice2003RightBorder)
    d.ApplyAppearancePreset();
  d.ApplyTransparency();
  d.Redraw();
}

// ApplyTransparency repaints only when the button becomes transparent.
void Button::put_BeTransparent(Bool16 value) {
  Record& d = *d_;
  d.RequireProperties("BeTransparent");
  d.BeTransparent = value;
  d.host_->PropertyChanged("BeTransparent");
  d.UpdateColors();
  d.ApplyTransparency();
}

void Button::put_BeTransparentColor(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("BeTransparentColor");
  d.BeTransparentColor = value;
  d.host_->PropertyChanged("BeTransparentColor");
  d.UpdateColors();
  d.ApplyTransparency();
}

void Button::put_MaskColor(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("MaskColor");
  d.MaskColor = value;
  d.host_->PropertyChanged("MaskColor");
  d.UpdateColors();
  d.Redraw();
}

// A picture the host refuses leaves the host's icon as it was; the change is reported anyway.
void Button::putref_MouseIcon(PictureRef value) {
  Record& d = *d_;
  d.RequireProperties("MouseIcon");
  SkipOnFailure([&] { d.host_->SetMouseIcon(std::move(value)); });
  SkipOnFailure([&] { d.host_->PropertyChanged("MouseIcon"); });
}

// As MouseIcon: a pointer value the host refuses raises nothing and is reported all the same.
void Button::put_MousePointer(int16_t value) {
  Record& d = *d_;
  d.RequireProperties("MousePointer");
  SkipOnFailure([&] { d.host_->SetMousePointer(value); });
  SkipOnFailure([&] { d.host_->PropertyChanged("MousePointer"); });
}

void Button::putref_Picture(PictureRef value) {
  Record& d = *d_;
  d.RequireProperties("Picture");
  d.Picture = std::move(value);
  d.host_->PropertyChanged("Picture");
  d.Redraw();
}

void Button::put_RightToLeft(Bool16 value) {
  Record& d = *d_;
  d.RequireProperties("RightToLeft");
  d.host_->SetRightToLeft(value);
  d.host_->PropertyChanged("RightToLeft");
  d.Redraw();
}

// The hover colour shows only while hovered, so it waits for the repaint that hovering brings.
void Button::put_BackOver(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("BackOver");
  d.BackOver = value;
  d.host_->PropertyChanged("BackOver");
  d.UpdateColors();
}

void Button::put_BorderColor(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("BorderColor");
  d.BorderColor = value;
  d.host_->PropertyChanged("BorderColor");
  d.UpdateColors();
  d.Redraw();
}

void Button::put_BorderColorDark(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("BorderColorDark");
  d.BorderColorDark = value;
  d.host_->PropertyChanged("BorderColorDark");
  d.UpdateColors();
  d.Redraw();
}

void Button::put_BorderColorMedium(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("BorderColorMedium");
  d.BorderColorMedium = value;
  d.host_->PropertyChanged("BorderColorMedium");
  d.UpdateColors();
  d.Redraw();
}

void Button::put_BorderColorLight(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("BorderColorLight");
  d.BorderColorLight = value;
  d.host_->PropertyChanged("BorderColorLight");
  d.UpdateColors();
  d.Redraw();
}

void Button::put_BorderDrawEvent(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("BorderDrawEvent");
  d.BorderDrawEvent = value;
  d.host_->PropertyChanged("BorderDrawEvent");
  d.Redraw();
}

void Button::put_BorderWidth(int16_t value) {
  Record& d = *d_;
  d.RequireProperties("BorderWidth");
  if (value < 0) value = 0;
  if (value > 10) value = 10;
  d.BorderWidth = value;
  d.host_->PropertyChanged("BorderWidth");
  d.Redraw();
}

void Button::put_CaptionAlign(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("CaptionAlign");
  d.CaptionAlign = value;
  d.host_->PropertyChanged("CaptionAlign");
  d.Redraw();
}

void Button::put_CaptionEffect(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("CaptionEffect");
  d.CaptionEffect = value;
  d.host_->PropertyChanged("CaptionEffect");
  d.Redraw();
}

void Button::put_CaptionEffectEvent(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("CaptionEffectEvent");
  d.CaptionEffectEvent = value;
  d.host_->PropertyChanged("CaptionEffectEvent");
  d.Redraw();
}

void Button::put_CaptionOffsetX(int16_t value) {
  Record& d = *d_;
  d.RequireProperties("CaptionOffsetX");
  d.CaptionOffsetX = value;
  d.host_->PropertyChanged("CaptionOffsetX");
  d.Redraw();
}

void Button::put_CaptionOffsetY(int16_t value) {
  Record& d = *d_;
  d.RequireProperties("CaptionOffsetY");
  d.CaptionOffsetY = value;
  d.host_->PropertyChanged("CaptionOffsetY");
  d.Redraw();
}

void Button::put_CaptionPosition(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("CaptionPosition");
  d.CaptionPosition = value;
  d.host_->PropertyChanged("CaptionPosition");
  d.Redraw();
}

// The bound is the width of the last repaint: 0 before the first one, so any value then
// becomes 0. The bottom clamp comes first, so a negative width of the last repaint wins.
void Button::put_CornerRounded(int16_t value) {
  Record& d = *d_;
  d.RequireProperties("CornerRounded");
  if (value < 0) value = 0;
  if (value > d.ButtonWidth) value = d.ButtonWidth;
  d.CornerRounded = value;
  d.host_->PropertyChanged("CornerRounded");
  OnResize();
}

// The drop shows at once only when it applies always; otherwise it waits for the event.
void Button::put_DropDepth(int16_t value) {
  Record& d = *d_;
  d.RequireProperties("DropDepth");
  d.DropDepth = value;
  d.host_->PropertyChanged("DropDepth");
  if (d.DropEvent == events::kAlways) d.Redraw();
}

void Button::put_DropEvent(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("DropEvent");
  d.DropEvent = value;
  d.host_->PropertyChanged("DropEvent");
  if (d.DropEvent == events::kAlways) d.Redraw();
}

void Button::put_DropMode(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("DropMode");
  d.DropMode = value;
  d.host_->PropertyChanged("DropMode");
  if (d.DropEvent == events::kAlways) d.Redraw();
}

// The fade colours are read when a fade starts; nothing on screen shows them before.
void Button::put_FadeColorEnd(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("FadeColorEnd");
  d.FadeColorEnd = value;
  d.host_->PropertyChanged("FadeColorEnd");
  d.UpdateColors();
}

void Button::put_FadeColorStart(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("FadeColorStart");
  d.FadeColorStart = value;
  d.host_->PropertyChanged("FadeColorStart");
  d.UpdateColors();
}

void Button::put_FadeCycle(int16_t value) {
  Record& d = *d_;
  d.RequireProperties("FadeCycle");
  d.FadeCycle = value;
  d.host_->PropertyChanged("FadeCycle");
}

void Button::put_FadeEvent(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("FadeEvent");
  d.FadeEvent = value;
  d.host_->PropertyChanged("FadeEvent");
}

// A step below 1 would never reach the end colour.
void Button::put_FadeStep(int16_t value) {
  Record& d = *d_;
  d.RequireProperties("FadeStep");
  if (value < 1) value = 1;
  d.FadeStep = value;
  d.host_->PropertyChanged("FadeStep");
}

void Button::put_ForeHighlight(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("ForeHighlight");
  d.ForeHighlight = value;
  d.host_->PropertyChanged("ForeHighlight");
  d.UpdateColors();
  if (d.ForeHighlightEvent == events::kAlways) d.Redraw();
}

void Button::put_ForeHighlightEvent(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("ForeHighlightEvent");
  d.ForeHighlightEvent = value;
  d.host_->PropertyChanged("ForeHighlightEvent");
  if (d.ForeHighlightEvent == events::kAlways) d.Redraw();
}

// The disabled colour and picture show only while disabled.
void Button::put_ForeDisable(OLE_COLOR value) {
  Record& d = *d_;
  d.RequireProperties("ForeDisable");
  d.ForeDisable = value;
  d.host_->PropertyChanged("ForeDisable");
  d.UpdateColors();
  if (d.host_->Enabled() == kFalse) d.Redraw();
}

void Button::put_ShowFocus(Bool16 value) {
  Record& d = *d_;
  d.RequireProperties("ShowFocus");
  d.ShowFocus = value;
  d.host_->PropertyChanged("ShowFocus");
  d.Redraw();
}

void Button::putref_PictureDisabled(PictureRef value) {
  Record& d = *d_;
  d.RequireProperties("PictureDisabled");
  d.PictureDisabled = std::move(value);
  d.host_->PropertyChanged("PictureDisabled");
  if (d.host_->Enabled() == kFalse) d.Redraw();
}

// The state pictures show at the next repaint that their state brings.
void Button::putref_PictureDown(PictureRef value) {
  Record& d = *d_;
  d.RequireProperties("PictureDown");
  d.PictureDown = std::move(value);
  d.host_->PropertyChanged("PictureDown");
}

void Button::putref_PictureFocus(PictureRef value) {
  Record& d = *d_;
  d.RequireProperties("PictureFocus");
  d.PictureFocus = std::move(value);
  d.host_->PropertyChanged("PictureFocus");
}

void Button::putref_PictureOver(PictureRef value) {
  Record& d = *d_;
  d.RequireProperties("PictureOver");
  d.PictureOver = std::move(value);
  d.host_->PropertyChanged("PictureOver");
}

void Button::put_PicturePosition(int32_t value) {
  Record& d = *d_;
  d.RequireProperties("PicturePosition");
  d.PicturePosition = value;
  d.host_->PropertyChanged("PicturePosition");
  d.Redraw();
}

void Button::put_PictureOffsetX(int16_t value) {
  Record& d = *d_;
  d.RequireProperties("PictureOffsetX");
  d.PictureOffsetX = value;
  d.host_->PropertyChanged("PictureOffsetX");
  d.Redraw();
}

void Button::put_PictureOffsetY(int16_t value) {
  Record& d = *d_;
  d.RequireProperties("PictureOffsetY");
  d.PictureOffsetY = value;
  d.host_->PropertyChanged("PictureOffsetY");
  d.Redraw();
}

void Button::put_ToggleMode(Bool16 value) {
  Record& d = *d_;
  d.RequireProperties("ToggleMode");
  d.ToggleMode = value;
  d.host_->PropertyChanged("ToggleMode");
}

// The toggle value shows only in toggle mode.
void Button::put_ToggleValue(Bool16 value) {
  Record& d = *d_;
  d.RequireProperties("ToggleValue");
  d.ToggleValue = value;
  d.host_->PropertyChanged("ToggleValue");
  if (IsTrue(d.ToggleMode)) d.Redraw();
}

void Button::put_AutoColor(Bool16 value) {
  Record& d = *d_;
  d.RequireProperties("AutoColor");
  d.AutoColor = value;
  d.host_->PropertyChanged("AutoColor");
  d.UpdateColors();
  d.Redraw();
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

void Button::Record::RequireProperties(std::string_view property) const {
  if (!Initialised) throw NotInitialisedError(property);
}

// ---------------------------------------------------------------------------------------------
// ClearStatePictures: no object in the four state slots, so Picture shows in every state
// ---------------------------------------------------------------------------------------------
void Button::ClearStatePictures() {
  Record& d = *d_;
  d.RequireProperties("the state pictures");
  d.PictureOver = nullptr;
  d.host_->PropertyChanged("PictureOver");
  d.PictureDown = nullptr;
  d.host_->PropertyChanged("PictureDown");
  d.PictureFocus = nullptr;
  d.host_->PropertyChanged("PictureFocus");
  d.PictureDisabled = nullptr;
  d.host_->PropertyChanged("PictureDisabled");
  d.Redraw();
}

void Button::Record::ApplyAppearancePreset() {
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
