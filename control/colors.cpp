// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

void SplitColor(float, int32_t&, int32_t&, int32_t&) {}
COLORREF MakeRGB(int32_t, int32_t, int32_t) { return 0; }
COLORREF OffsetColor(COLORREF, int16_t, int16_t, int16_t) { return 0; }
COLORREF Button::TranslateColor(OLE_COLOR) { return 0; }
void Button::UpdateColors() {}

}  // namespace larkspur
