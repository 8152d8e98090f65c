// Internal object model of the software drawing platform.
//
// Every drawing object lives in a per-type slot table; a handle names a slot and the generation
// the slot had when the object was created, so a stale handle resolves to nothing. The drawing
// code resolves each handle once per call, then works on plain pixel rows.
//
// Not part of the control's view of the platform (that is host/gdi.h): this header is for the
// platform's own files, its tests and its hosts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/gdi.h"
#include "host/types.h"

namespace larkspur::platform {

namespace text {
class FontInstance;  // a resolved face at a pixel size and style (platform/text.h)
}

// ---------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------
// A bitmap: 32-bit pixels (COLORREF layout, top byte kept) or monochrome, one byte per pixel
// holding 0 (black) or 1 (white). Rows are top-down and tightly packed.
struct Bitmap {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;          // 32 or 1
  std::vector<uint32_t> pixels;   // bitsPerPixel 32: width * height
  std::vector<uint8_t> bits;      // bitsPerPixel 1: width * height, each 0 or 1
  int selectedInto = 0;           // how many contexts hold it (0 or 1)
  bool stock = false;             // the 1x1 monochrome bitmap of fresh memory contexts

  bool Mono() const { return bitsPerPixel == 1; }
  uint32_t* Row(int y) { return pixels.data() + size_t(y) * size_t(width); }
  uint8_t* MonoRow(int y) { return bits.data() + size_t(y) * size_t(width); }
};

struct Pen {
  int style = gdi::PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  int selectedInto = 0;
  bool stock = false;
};

struct Brush {
  COLORREF color = 0;
  int selectedInto = 0;
  bool stock = false;
};

struct FontObject {
  gdi::LOGFONTA logFont;
  std::shared_ptr<const text::FontInstance> instance;  // resolved on first use, per dpi
  int instanceDpi = 0;
  int selectedInto = 0;
  bool stock = false;
};

struct Palette {
  int selectedInto = 0;
  bool stock = false;
};

// An icon: colour pixels with an AND mask (1 = keep the destination), or, when hasAlpha is set,
// 32-bit pixels whose top byte is the alpha value.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> color;  // width * height
  std::vector<uint8_t> mask;    // width * height, each 0 or 1
  bool hasAlpha = false;
};

struct DeviceContext {
  bool screen = false;  // obtained with GetDC, released with ReleaseDC
  gdi::HBITMAP bitmap;
  gdi::HPEN pen;
  gdi::HBRUSH brush;
  gdi::HFONT font;
  gdi::HPALETTE palette;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = gdi::OPAQUE;
  POINT position;
};

// ---------------------------------------------------------------------------------------------
// Resolving handles
// ---------------------------------------------------------------------------------------------
// Each returns null for a null, stale, deleted or wrong-type handle.
DeviceContext* Resolve(gdi::HDC dc);
Bitmap* Resolve(gdi::HBITMAP bitmap);
Pen* Resolve(gdi::HPEN pen);
Brush* Resolve(gdi::HBRUSH brush);
FontObject* Resolve(gdi::HFONT font);
Palette* Resolve(gdi::HPALETTE palette);
Icon* Resolve(gdi::HICON icon);

// The bitmap selected in a context (the screen context has a 32-bit bitmap of its own).
Bitmap* SelectedBitmap(gdi::HDC dc);

// ---------------------------------------------------------------------------------------------
// Making objects from pixels (picture codecs, hosts)
// ---------------------------------------------------------------------------------------------
// A 32-bit bitmap holding a copy of `pixels` (width * height COLORREF values, top byte kept).
gdi::HBITMAP CreateBitmap32(int width, int height, const uint32_t* pixels);
// An icon from colour pixels and an AND mask (each byte 0 or 1; null: no mask bits set), or
// with hasAlpha from 32-bit pixels whose top byte is alpha.
gdi::HICON CreateIcon32(int width, int height, const uint32_t* pixels, const uint8_t* andMask,
                        bool hasAlpha);
// Deletes an icon made by CreateIcon32 (DestroyIcon's work); false for a stale handle.
bool DestroyIcon32(gdi::HICON icon);

// ---------------------------------------------------------------------------------------------
// Accounting and test hooks
// ---------------------------------------------------------------------------------------------
struct ObjectCounts {
  int dcs = 0;         // memory contexts
  int screenDcs = 0;   // borrowed screen contexts not yet released
  int bitmaps = 0;
  int pens = 0;
  int brushes = 0;
  int fonts = 0;
  int palettes = 0;
  int icons = 0;
  friend bool operator==(const ObjectCounts&, const ObjectCounts&) = default;
};
// Live objects of each type, stock objects not included.
ObjectCounts LiveObjects();

// Makes the next `count` creations of the given type fail (after `skip` successful ones), as if
// the platform were out of resources. ObjType::None clears every pending failure.
void FailCreations(gdi::ObjType type, int count = 1, int skip = 0);

// The screen's resolution, reported by GetDeviceCaps(LOGPIXELSX/LOGPIXELSY) on every context.
void SetScreenDpi(int dpi);
int ScreenDpi();

// The desktop colour scheme behind system colours 0..30; nullopt leaves a number unassigned.
// The default is the classic grey scheme.
void SetSystemColor(int index, std::optional<COLORREF> color);
void ResetSystemColors();
std::optional<COLORREF> SystemColor(int index);

}  // namespace larkspur::platform
