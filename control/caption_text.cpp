// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

String TrimCaption(StringView text) { return String(text); }
void Button::UpdateAccessKeys() {}

}  // namespace larkspur
