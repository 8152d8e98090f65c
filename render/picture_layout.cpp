// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

void Button::DrawPicture() {}

}  // namespace larkspur
