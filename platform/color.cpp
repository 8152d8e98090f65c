// Placeholder definitions; each is replaced by its real operation.
#include "host/ole.h"
#include "platform/objects.h"

namespace larkspur {
HRESULT OleTranslateColor(OLE_COLOR, gdi::HPALETTE, COLORREF*) { return E_FAIL; }
}  // namespace larkspur

namespace larkspur::platform {
void SetSystemColor(int, std::optional<COLORREF>) {}
void ResetSystemColors() {}
std::optional<COLORREF> SystemColor(int) { return std::nullopt; }
}  // namespace larkspur::platform
