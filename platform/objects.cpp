// Placeholder definitions; each is replaced by its real operation.
#include "host/gdi.h"
#include "platform/objects.h"

namespace larkspur::gdi {

HDC CreateCompatibleDC(HDC) { return {}; }
bool DeleteDC(HDC) { return {}; }
HDC GetDC(HWND) { return {}; }
int ReleaseDC(HWND, HDC) { return {}; }
HBITMAP CreateCompatibleBitmap(HDC, int, int) { return {}; }
HBITMAP CreateBitmap(int, int, unsigned, unsigned, const void*) { return {}; }
HPEN CreatePen(int, int, COLORREF) { return {}; }
HBRUSH CreateSolidBrush(COLORREF) { return {}; }
HFONT CreateFontIndirectA(const LOGFONTA*) { return {}; }
HBITMAP SelectObject(HDC, HBITMAP) { return {}; }
HPEN SelectObject(HDC, HPEN) { return {}; }
HBRUSH SelectObject(HDC, HBRUSH) { return {}; }
HFONT SelectObject(HDC, HFONT) { return {}; }
bool DeleteObject(HGDIOBJ) { return {}; }
int GetDeviceCaps(HDC, int) { return {}; }
int MulDiv(int, int, int) { return {}; }
int SetBkMode(HDC, int) { return {}; }
int GetBkMode(HDC) { return {}; }
COLORREF SetTextColor(HDC, COLORREF) { return {}; }
COLORREF GetTextColor(HDC) { return {}; }
COLORREF SetBkColor(HDC, COLORREF) { return {}; }
COLORREF GetBkColor(HDC) { return {}; }
HPALETTE CreateHalftonePalette(HDC) { return {}; }
HPALETTE SelectPalette(HDC, HPALETTE, bool) { return {}; }
unsigned RealizePalette(HDC) { return {}; }

}  // namespace larkspur::gdi

namespace larkspur::platform {
DeviceContext* Resolve(gdi::HDC) { return nullptr; }
Bitmap* Resolve(gdi::HBITMAP) { return nullptr; }
Pen* Resolve(gdi::HPEN) { return nullptr; }
Brush* Resolve(gdi::HBRUSH) { return nullptr; }
FontObject* Resolve(gdi::HFONT) { return nullptr; }
Palette* Resolve(gdi::HPALETTE) { return nullptr; }
Icon* Resolve(gdi::HICON) { return nullptr; }
Bitmap* SelectedBitmap(gdi::HDC) { return nullptr; }
gdi::HBITMAP CreateBitmap32(int, int, const uint32_t*) { return {}; }
gdi::HICON CreateIcon32(int, int, const uint32_t*, const uint8_t*, bool) { return {}; }
ObjectCounts LiveObjects() { return {}; }
void FailCreations(gdi::ObjType, int, int) {}
void SetScreenDpi(int) {}
int ScreenDpi() { return 96; }
}  // namespace larkspur::platform
