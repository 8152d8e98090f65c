// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

void Button::PaintPicture(gdi::HDC, int32_t, int32_t, int32_t, int32_t, const PictureRef&, int32_t, int32_t, OLE_COLOR, gdi::HPALETTE) {}
void Button::TransparentBlit(gdi::HDC, int32_t, int32_t, int32_t, int32_t, gdi::HDC, int32_t, int32_t, OLE_COLOR, gdi::HPALETTE) {}

}  // namespace larkspur
