// Placeholder definitions; each is replaced by its real procedure.
#include "control/button.h"

namespace larkspur {

void Button::StartFade() {}
void Button::StopFade() {}
int32_t Button::FadeDelta(int32_t, int32_t) { return 0; }
void Button::FadeTick() {}
Variant Button::StartFading() { return Empty{}; }
Variant Button::StopFading() { return Empty{}; }

}  // namespace larkspur
