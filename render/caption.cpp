// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

void Button::DrawCaption() {}
void Button::FontToLogFont(const FontRef&, gdi::HDC, gdi::LOGFONTA&) {}

}  // namespace larkspur
