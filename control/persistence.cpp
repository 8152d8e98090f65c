// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

void Button::ReadProperties(PropertyBag&) {}
void Button::WriteProperties(PropertyBag&) {}

}  // namespace larkspur
