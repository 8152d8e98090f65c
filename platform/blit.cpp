// Placeholder definitions; each is replaced by its real operation.
#include "host/gdi.h"
#include "platform/objects.h"

namespace larkspur::gdi {

bool BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) { return {}; }
HICON CreateIconIndirect(const ICONINFO*) { return {}; }
bool DestroyIcon(HICON) { return {}; }
bool GetIconInfo(HICON, ICONINFO*) { return {}; }
bool DrawIconEx(HDC, int, int, HICON, int, int, unsigned, HBRUSH, uint32_t) { return {}; }

}  // namespace larkspur::gdi
