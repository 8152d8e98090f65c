// Placeholder definitions; each is replaced by its real operation.
#include "host/gdi.h"
#include "platform/objects.h"

namespace larkspur::gdi {

bool MoveToEx(HDC, int, int, POINT*) { return {}; }
bool LineTo(HDC, int, int) { return {}; }
bool RoundRect(HDC, int, int, int, int, int, int) { return {}; }
int FrameRect(HDC, const RECT*, HBRUSH) { return {}; }
int FillRect(HDC, const RECT*, HBRUSH) { return {}; }
bool SetPixelV(HDC, int, int, COLORREF) { return {}; }
COLORREF GetPixel(HDC, int, int) { return {}; }
bool DrawFocusRect(HDC, const RECT*) { return {}; }

}  // namespace larkspur::gdi
