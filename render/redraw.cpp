// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

void Button::Redraw() {}
void Button::DrawBackground() {}
void Button::DrawBorder() {}
bool Button::EventHolds(int32_t) const { return false; }
COLORREF Button::FaceColor() const { return 0; }

}  // namespace larkspur
