// Transparency: the host settings that cut the button's shape out of its painted image.
//
// Every repaint first fills the surface with the transparent colour, so the host only has to
// leave out the pixels of that colour. Each host setting is its own step: a host that refuses
// one still gets the others, and the button paints normally, only without its cut-out shape.
#include "control/button_record.h"

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// ApplyTransparency: switch the host surface between shaped and opaque
// ---------------------------------------------------------------------------------------------
void Button::Record::ApplyTransparency() {
  if (IsTrue(BeTransparent)) {
    SkipOnFailure([&] { host_->SetAutoRedraw(kTrue); });
    // The host gets the colour as stored; it translates it itself.
    SkipOnFailure([&] { host_->SetMaskColor(BeTransparentColor); });
    SkipOnFailure([&] { host_->SetBackStyle(0); });
    SkipOnFailure([&] { Redraw(); });
  } else {
    SkipOnFailure([&] { host_->SetBackStyle(1); });
    SkipOnFailure([&] { host_->SetAutoRedraw(kFalse); });
    // No repaint: the opaque look appears with the next repaint, whatever causes it.
  }
}

// ---------------------------------------------------------------------------------------------
// ApplyMask: the finished image becomes the host's shape mask (last step of Redraw)
// ---------------------------------------------------------------------------------------------
void Button::Record::ApplyMask() {
  if (IsTrue(BeTransparent)) SkipOnFailure([&] { host_->SetMaskPicture(host_->Image()); });
}

}  // namespace larkspur
