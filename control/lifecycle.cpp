// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

Button::Button(Host& host) : host_(&host) {}
Button::~Button() = default;
void Button::InitProperties() {}
void Button::OnPaint() {}
void Button::OnResize() {}
void Button::OnShow() {}
void Button::OnHide() {}
void Button::OnAmbientChanged(std::string_view) {}
void Button::OnTerminate() {}
void Button::Refresh() {}
Variant Button::ShowAboutBox() { return Empty{}; }

}  // namespace larkspur
