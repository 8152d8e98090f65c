// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

void Button::DrawBox(int16_t, int16_t, int16_t, int16_t, int16_t, COLORREF, COLORREF, Bool16) {}
void Button::DrawLine(int16_t, int16_t, int16_t, int16_t, int16_t, COLORREF) {}
void Button::DrawFrame(int16_t, int16_t, int16_t, int16_t, COLORREF) {}

}  // namespace larkspur
