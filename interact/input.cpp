// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

void Button::OnMouseDown(int16_t&, int16_t&, float&, float&) {}
void Button::OnMouseMove(int16_t&, int16_t&, float&, float&) {}
void Button::OnMouseUp(int16_t&, int16_t&, float&, float&) {}
void Button::OnClick() {}
void Button::OnDblClick() {}
void Button::OnKeyDown(int16_t&, int16_t&) {}
void Button::OnKeyPress(int16_t&) {}
void Button::OnKeyUp(int16_t&, int16_t&) {}
void Button::OnAccessKeyPress(int16_t&) {}
void Button::OnGotFocus() {}
void Button::OnLostFocus() {}
void Button::ClickAction() {}
void Button::OnTimer(TimerId) {}

}  // namespace larkspur
