// Lifecycle: creation, new-instance initialisation, the host notifications that repaint, show,
// hide and end the button, and the two methods that belong to them (Refresh, ShowAboutBox).
//
// None of these handlers traps a host failure: a failing host call ends the handler and the
// failure reaches the container. Redraw itself never fails towards them.
#include "control/button_record.h"

namespace larkspur {

Button::Button(Host& host) : d_(std::make_unique<Record>(host)) {}

// The caption, the font and the picture references are released with the record; the host and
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
  Record& d = *d_;
  d.Initialised = true;  // also when an ambient query below fails part-way
  d.BackColor = 0x8000000F;  // button face
  d.ForeColor = 0x80000014;  // button highlight

  d.Font = d.host_->AmbientFont();

  d.Appearance = appearance::k3d;
  d.MaskColor = 0xFFFF00;

  d.Picture = MakeEmptyPicture();

  d.BackOver = 0x8000000F;
  d.BorderColor = 0x80000014;
  d.BorderColorDark = 0x80000015;
  d.BorderColorMedium = 0x80000010;
  d.BorderColorLight = 0x80000016;

  d.BorderDrawEvent = events::kAlways;
  d.BorderWidth = 1;
  d.CaptionAlign = alignment::kMiddleCenter;
  d.CaptionEffect = caption_effect::kNone;
  d.CaptionEffectEvent = events::kAlways;
  d.CaptionOffsetX = 0;
  d.CaptionOffsetY = 0;
  d.CaptionPosition = caption_pos::kLeftOfPicture;
  d.CornerRounded = 0;
  d.DropDepth = 1;
  d.DropEvent = events::kOnClick;
  d.DropMode = drop_mode::kCaptionAndPicture;

  d.FadeColorEnd = 0xFFFFFF;
  d.FadeColorStart = 0x80000012;  // button text
  d.FadeCycle = 0;
  d.FadeEvent = fade_events::kByMethods;
  d.FadeStep = 10;

  d.ForeHighlight = 0xC66938;
  d.ForeHighlightEvent = events::kOnFocusOrMouseOverOrClick;
  d.ForeDisable = 0x80000011;  // grey text
  d.ShowFocus = kFalse;

  d.PictureDisabled = MakeEmptyPicture();
  d.PictureDown = MakeEmptyPicture();
  d.PictureFocus = MakeEmptyPicture();
  d.PictureOver = MakeEmptyPicture();

  d.PicturePosition = alignment::kMiddleLeft;
  d.PictureOffsetX = 0;
  d.PictureOffsetY = 0;
  d.ToggleMode = kFalse;
  d.ToggleValue = kFalse;
  d.AutoColor = kFalse;

  d.Caption = d.host_->AmbientDisplayName();

  d.BeTransparentColor = 0xFF00FF;
  d.BeTransparent = kTrue;

  d.MouseIsOver = kFalse;
  d.IsPressed = kFalse;

  d.UpdateColors();
  // BeTransparent is true here, so this shapes the host surface and paints the button once.
  d.ApplyTransparency();
}

// ---------------------------------------------------------------------------------------------
// Paint, resize, show, hide, ambient change, terminate
// ---------------------------------------------------------------------------------------------
// Redraw measures the host surface each time, so no size is kept between the notifications.
void Button::OnPaint() {
  d_->Redraw();
}

void Button::OnResize() {
  d_->Redraw();
}

void Button::OnShow() {
  Record& d = *d_;
  d.IsHidden = kFalse;
  d.Redraw();
}

// No repaint: while hidden, every Redraw ends before drawing.
void Button::OnHide() {
  d_->IsHidden = kTrue;
}

// Whatever changed, nothing is re-read from the ambient properties: the font and the caption a
// new instance took from them stay as they are.
void Button::OnAmbientChanged(std::string_view /*name*/) {
  d_->Redraw();
}

// The fade timer first: a host that refuses it leaves the hover timer as it was. Stopping the
// fade this way raises no FadeCycleEnd.
void Button::OnTerminate() {
  Record& d = *d_;
  d.host_->timerFading().SetEnabled(false);
  d.host_->timerOver().SetEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Methods
// ---------------------------------------------------------------------------------------------
void Button::Refresh() {
  d_->Redraw();
}

// Kept for hosts that call the default member; there is no box to show.
Variant Button::ShowAboutBox() {
  return Empty{};
}

}  // namespace larkspur
