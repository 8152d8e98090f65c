// Placeholder definitions; each is replaced by its real operation.
#include "host/gdi.h"
#include "platform/objects.h"

namespace larkspur::gdi {

int DrawTextA(HDC, StringView, int, RECT*, uint32_t) { return {}; }

}  // namespace larkspur::gdi
