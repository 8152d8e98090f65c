// Shared pieces of the released and pressed looks (render/released.cpp, render/pressed.cpp).
#pragma once

#include "larkspur/gdi.h"
#include "render/checked16.h"

namespace larkspur::render {

// The XP corner step: rounds a square frame off by single pixels. The four pixels diagonally
// inside the corners take the frame colour, and the four outermost corner pixels get the
// transparent colour back. Used by XP Standard and XP Strong, released and pressed.
void XPCornerStep(gdi::HDC dc, C16 W, C16 H, COLORREF border, COLORREF transparent);

}  // namespace larkspur::render
