// Lifecycle: creation, new-instance initialisation, the host notifications that repaint, show,
// hide and end the button, and the two methods that belong to them (Refresh, ShowAboutBox).
//
// None of these handlers traps a host failure: a failing host call ends the handler and the
// failure reaches the container. Redraw itself never fails towards them.
#include "larkspur/button.h"

namespace larkspur {

Button::Button(Host& host) : host_(&host) {}

// The caption, the font and the picture references are released with their fields; the host and
// its property store are not the button's to release.
Button::~Button() = default;

// ---------------------------------------------------------------------------------------------
// InitProperties: the values of a button that has never been saved
// ---------------------------------------------------------------------------------------------
// Straight into the storage: no setter runs, nothing is reported, the caption is neither cut nor
// scanned for an access key. The two ambient queries sit where they are on purpose: when the
// host cannot answer one, the values assigned before it stay, the rest stay zero, and neither
// the colour cache nor the transparency settings are prepared. The host-held properties
// (Enabled, MousePointer, MouseIcon, RightToLeft) keep whatever the host gave the new surface.
void Button::InitProperties() {
  Initialised = true;  // also when an ambient query below fails part-way
  BackColor = 0x8000000F;  // button face
  ForeColor = 0x80000014;  // button highlight

  Font = host_->AmbientFont();

  Appearance = appearance::k3d;
  MaskColor = 0xFFFF00;

  Picture = MakeEmptyPicture();

  BackOver = 0x8000000F;
  BorderColor = 0x80000014;
  BorderColorDark = 0x80000015;
  BorderColorMedium = 0x80000010;
  BorderColorLight = 0x80000016;

  BorderDrawEvent = events::kAlways;
  BorderWidth = 1;
  CaptionAlign = alignment::kMiddleCenter;
  CaptionEffect = caption_effect::kNone;
  CaptionEffectEvent = events::kAlways;
  CaptionOffsetX = 0;
  CaptionOffsetY = 0;
  CaptionPosition = caption_pos::kLeftOfPicture;
  CornerRounded = 0;
  DropDepth = 1;
  DropEvent = events::kOnClick;
  DropMode = drop_mode::kCaptionAndPicture;

  FadeColorEnd = 0xFFFFFF;
  FadeColorStart = 0x80000012;  // button text
  FadeCycle = 0;
  FadeEvent = fade_events::kByMethods;
  FadeStep = 10;

  ForeHighlight = 0xC66938;
  ForeHighlightEvent = events::kOnFocusOrMouseOverOrClick;
  ForeDisable = 0x80000011;  // grey text
  ShowFocus = kFalse;

  PictureDisabled = MakeEmptyPicture();
  PictureDown = MakeEmptyPicture();
  PictureFocus = MakeEmptyPicture();
  PictureOver = MakeEmptyPicture();

  PicturePosition = alignment::kMiddleLeft;
  PictureOffsetX = 0;
  PictureOffsetY = 0;
  ToggleMode = kFalse;
  ToggleValue = kFalse;
  AutoColor = kFalse;

  Caption = host_->AmbientDisplayName();

  BeTransparentColor = 0xFF00FF;
  BeTransparent = kTrue;

  MouseIsOver = kFalse;
  IsPressed = kFalse;

  UpdateColors();
  // BeTransparent is true here, so this shapes the host surface and paints the button once.
  ApplyTransparency();
}

// ---------------------------------------------------------------------------------------------
// Paint, resize, show, hide, ambient change, terminate
// ---------------------------------------------------------------------------------------------
// Redraw measures the host surface each time, so no size is kept between the notifications.
void Button::OnPaint() {
  Redraw();
}

void Button::OnResize() {
  Redraw();
}

void Button::OnShow() {
  IsHidden = kFalse;
  Redraw();
}

// No repaint: while hidden, every Redraw ends before drawing.
void Button::OnHide() {
  IsHidden = kTrue;
}

// Whatever changed, nothing is re-read from the ambient properties: the font and the caption a
// new instance took from them stay as they are.
void Button::OnAmbientChanged(std::string_view /*name*/) {
  Redraw();
}

// The fade timer first: a host that refuses it leaves the hover timer as it was. Stopping the
// fade this way raises no FadeCycleEnd.
void Button::OnTerminate() {
  host_->timerFading().SetEnabled(false);
  host_->timerOver().SetEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Methods
// ---------------------------------------------------------------------------------------------
void Button::Refresh() {
  Redraw();
}

// Kept for hosts that call the default member; there is no box to show.
Variant Button::ShowAboutBox() {
  return Empty{};
}

}  // namespace larkspur
