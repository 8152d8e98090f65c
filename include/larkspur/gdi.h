/// @file
/// The two-dimensional drawing interface the control draws through.
///
/// These are the operations of a classic handle-based 2-D drawing API: device contexts, bitmaps,
/// pens, brushes, fonts, palettes and icons, each named by a small typed handle. Our software
/// implementation lives in platform/; the control sees only these declarations.
///
/// Rules that every operation follows:
///  - Rectangles exclude their right and bottom bounds; a line does not paint its end point.
///  - A stale, deleted or wrong-type handle makes a call fail with its failure value (a null
///    handle, 0 or false) and never crashes.
///  - An empty rectangle draws nothing and succeeds.
///  - Surfaces hold 32-bit pixels laid out as COLORREF (red in the low byte); monochrome bitmaps
///    hold one bit per pixel (0 black, 1 white).
///
/// Threads: any thread may make, use and delete drawing objects, and a handle means the same
/// object on every thread. One object is used by one thread at a time (a context together with
/// the objects selected into it counts as one); distinct objects may be used on distinct threads
/// at once. An object may be handed to another thread between uses, when the hand-over orders
/// the two uses (a mutex, a queue, a thread's start or join). A bitmap made as a copy of another
/// shares its pixels until either is drawn on, and the two may then be on different threads.
/// The stock objects every fresh context holds are shared by all threads and never change: a
/// fresh context's 1 x 1 bitmap (and the screen context's) always reads black, and what is
/// drawn on it is lost.
#pragma once

#include <cstdint>

#include <larkspur/export.h>
#include <larkspur/types.h>

namespace larkspur::gdi {

// ---------------------------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------------------------
/// The kinds of drawing object a handle names; Null is no object.
enum class ObjType : uint8_t { Null = 0, DC, Bitmap, Pen, Brush, Font, Palette, Icon };

/// A handle is 32 bits: the object type in the top 4 bits, a generation count in the next 12 and
/// a slot index in the low 16. The generation makes a handle to a deleted object fail instead of
/// reaching whatever object reused its slot.
template <ObjType T>
struct Handle {
  uint32_t value = 0;  ///< the handle's bits; 0 is the null handle
  /// The null handle, or a handle of the given bits.
  ///@{
  constexpr Handle() = default;
  constexpr explicit Handle(uint32_t v) : value(v) {}
  ///@}
  /// Whether the handle is not null (it may still be stale).
  constexpr explicit operator bool() const { return value != 0; }
  /// Handles compare by their bits.
  friend constexpr bool operator==(Handle, Handle) = default;
};

/// The handle types of the drawing objects.
///@{
using HDC = Handle<ObjType::DC>;
using HBITMAP = Handle<ObjType::Bitmap>;
using HPEN = Handle<ObjType::Pen>;
using HBRUSH = Handle<ObjType::Brush>;
using HFONT = Handle<ObjType::Font>;
using HPALETTE = Handle<ObjType::Palette>;
using HICON = Handle<ObjType::Icon>;
///@}

/// Any drawing object, for DeleteObject.
struct HGDIOBJ {
  uint32_t value = 0;  ///< the handle's bits; 0 is the null handle
  /// The null handle, or any typed handle.
  ///@{
  constexpr HGDIOBJ() = default;
  template <ObjType T>
  constexpr HGDIOBJ(Handle<T> h) : value(h.value) {}  // NOLINT(google-explicit-constructor)
  ///@}
  /// Whether the handle is not null.
  constexpr explicit operator bool() const { return value != 0; }
  /// Handles compare by their bits.
  friend constexpr bool operator==(HGDIOBJ, HGDIOBJ) = default;
};

/// A window of the window system (the host's control surfaces, other windows on the form).
struct HWND {
  uint32_t value = 0;  ///< the handle's bits; 0 is no window
  /// No window, or the window of the given bits.
  ///@{
  constexpr HWND() = default;
  constexpr explicit HWND(uint32_t v) : value(v) {}
  ///@}
  /// Whether the handle is not null.
  constexpr explicit operator bool() const { return value != 0; }
  /// Handles compare by their bits.
  friend constexpr bool operator==(HWND, HWND) = default;
};

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------
/// Pen styles for CreatePen.
///@{
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_INSIDEFRAME = 6;
///@}

/// Background modes for SetBkMode.
///@{
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
///@}

/// Indexes for GetDeviceCaps.
///@{
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
///@}

/// A 32-bit unsigned value.
using DWORD = uint32_t;
/// Ternary raster operations for BitBlt (the high word is the operation index, the low word its
/// encoding).
///@{
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;
///@}

/// DrawTextA format flags.
///@{
inline constexpr uint32_t DT_TOP = 0x0000;
inline constexpr uint32_t DT_LEFT = 0x0000;
inline constexpr uint32_t DT_CENTER = 0x0001;
inline constexpr uint32_t DT_RIGHT = 0x0002;
inline constexpr uint32_t DT_VCENTER = 0x0004;
inline constexpr uint32_t DT_BOTTOM = 0x0008;
inline constexpr uint32_t DT_WORDBREAK = 0x0010;
inline constexpr uint32_t DT_SINGLELINE = 0x0020;
inline constexpr uint32_t DT_NOCLIP = 0x0100;
inline constexpr uint32_t DT_CALCRECT = 0x0400;
inline constexpr uint32_t DT_NOPREFIX = 0x0800;
///@}

/// DrawIconEx flags.
///@{
inline constexpr uint32_t DI_MASK = 0x0001;
inline constexpr uint32_t DI_IMAGE = 0x0002;
inline constexpr uint32_t DI_NORMAL = 0x0003;
///@}

/// Font weights for LOGFONTA::lfWeight.
///@{
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
///@}

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------
/// The size of LOGFONTA::lfFaceName, the terminating NUL included.
inline constexpr int LF_FACESIZE = 32;
/// A font request for CreateFontIndirectA.
struct LOGFONTA {
  int32_t lfHeight = 0;  ///< cell height in pixels; negative: character height
  int32_t lfWidth = 0;   ///< ignored: widths follow from the height
  /// Angles in tenths of a degree; text is drawn horizontally here.
  ///@{
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  ///@}
  int32_t lfWeight = 0;  ///< FW_NORMAL, FW_BOLD, ...
  /// Non-zero for an italic, underlined or struck-out font.
  ///@{
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  ///@}
  uint8_t lfCharSet = 0;  ///< the character set
  /// Matching hints, kept for callers that set them.
  ///@{
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  ///@}
  char lfFaceName[LF_FACESIZE] = {};  ///< the face name, NUL-terminated
};

/// An icon's parts, for CreateIconIndirect and GetIconInfo.
struct ICONINFO {
  bool fIcon = true;  ///< an icon (true) or a cursor
  /// The hot spot of a cursor.
  ///@{
  uint32_t xHotspot = 0;
  uint32_t yHotspot = 0;
  ///@}
  HBITMAP hbmMask;   ///< 1 bit per pixel, AND mask
  HBITMAP hbmColor;  ///< colour pixels; a 32-bit bitmap with any non-zero alpha is alpha-blended
};

// ---------------------------------------------------------------------------------------------
// Device contexts and objects
// ---------------------------------------------------------------------------------------------
/// Creates a memory context compatible with `reference` (null: the screen). It starts with a 1x1
/// monochrome bitmap, a white brush, a black pen, the default font, text colour black, background
/// colour white, OPAQUE and the current position (0, 0).
LARKSPUR_API HDC CreateCompatibleDC(HDC reference);
/// Deletes a memory context (a screen context goes back with ReleaseDC); the objects selected
/// into it are not deleted.
LARKSPUR_API bool DeleteDC(HDC dc);
/// The context of a window; a null window gives the screen context. Every window shares the one
/// screen surface.
LARKSPUR_API HDC GetDC(HWND window);
/// Gives back a context from GetDC; 1 on success, 0 on failure.
LARKSPUR_API int ReleaseDC(HWND window, HDC dc);

/// A bitmap in the format of the bitmap selected in `dc` (32-bit for a screen or a 32-bit surface,
/// monochrome for a fresh memory context). Non-positive or huge sizes fail.
LARKSPUR_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
/// Only planes 1 with 1 bit per pixel (monochrome) or 32 bits per pixel are supported. `bits` are
/// rows of 16-bit-aligned bytes (monochrome) or 32-bit pixels, top-down; null leaves them zero.
LARKSPUR_API HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel,
                                  const void* bits);

/// A pen of a style (PS_SOLID, PS_INSIDEFRAME), width and colour.
LARKSPUR_API HPEN CreatePen(int style, int width, COLORREF color);
/// A brush of one colour.
LARKSPUR_API HBRUSH CreateSolidBrush(COLORREF color);
/// A font as `logFont` asks for; a face that cannot be found falls back to a sans face.
LARKSPUR_API HFONT CreateFontIndirectA(const LOGFONTA* logFont);

/// Selects a bitmap (into a memory context), a pen, a brush or a font, one overload each, and
/// returns the object of that kind it replaces, or a null handle on failure.
LARKSPUR_API HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
/// @cond overloads
// Doxygen cannot tell these overloads from the first; the reference lists that one.
LARKSPUR_API HPEN SelectObject(HDC dc, HPEN pen);
LARKSPUR_API HBRUSH SelectObject(HDC dc, HBRUSH brush);
LARKSPUR_API HFONT SelectObject(HDC dc, HFONT font);
/// @endcond

/// Deletes a drawing object. Fails for an object that is still selected into a context, and for
/// stock objects.
LARKSPUR_API bool DeleteObject(HGDIOBJ object);

/// A property of a context's device (LOGPIXELSX, BITSPIXEL, HORZRES, ...).
LARKSPUR_API int GetDeviceCaps(HDC dc, int index);
/// `number * numerator / denominator` computed in 64 bits and rounded half away from zero; -1 when
/// `denominator` is 0 or the result does not fit.
LARKSPUR_API int MulDiv(int number, int numerator, int denominator);

// ---------------------------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------------------------
/// The background mode of text, TRANSPARENT or OPAQUE. Set returns the previous mode; both give
/// 0 on failure.
///@{
LARKSPUR_API int SetBkMode(HDC dc, int mode);
LARKSPUR_API int GetBkMode(HDC dc);
///@}
/// The failure value of the colour calls.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
/// The text and background colours of a context. Set returns the previous colour; all give
/// CLR_INVALID on failure.
///@{
LARKSPUR_API COLORREF SetTextColor(HDC dc, COLORREF color);
LARKSPUR_API COLORREF GetTextColor(HDC dc);
LARKSPUR_API COLORREF SetBkColor(HDC dc, COLORREF color);
LARKSPUR_API COLORREF GetBkColor(HDC dc);
///@}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------
/// Moves the current position; `previous`, when given, receives the old one.
LARKSPUR_API bool MoveToEx(HDC dc, int x, int y, POINT* previous);
/// Draws a line with the selected pen from the current position to (x, y), which it does not paint
/// and which becomes the current position.
LARKSPUR_API bool LineTo(HDC dc, int x, int y);
/// Draws a rectangle with rounded corners, outlined with the selected pen and filled with the
/// selected brush.
LARKSPUR_API bool RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth,
                            int ellipseHeight);
/// Draws a one-pixel frame inside `rect` with `brush`; non-zero on success.
LARKSPUR_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
/// Fills `rect` with `brush`; non-zero on success.
LARKSPUR_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
/// Sets one pixel.
LARKSPUR_API bool SetPixelV(HDC dc, int x, int y, COLORREF color);
/// One pixel; CLR_INVALID outside the surface.
LARKSPUR_API COLORREF GetPixel(HDC dc, int x, int y);
/// Draws the dotted focus rectangle by inverting pixels; drawing it twice removes it.
LARKSPUR_API bool DrawFocusRect(HDC dc, const RECT* rect);
/// Copies a block of pixels from `src` to `dest`, combined by a raster operation (SRCCOPY, ...).
LARKSPUR_API bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                         DWORD rop);

/// Draws or measures text in the selected font. Captions are 16-bit strings, converted to the
/// narrow text this call works on here, at this boundary. Honours DT_LEFT/CENTER/RIGHT, DT_TOP,
/// DT_WORDBREAK, DT_CALCRECT, DT_NOPREFIX and prefix processing ('&' underlines the next character,
/// "&&" draws one '&'). Returns the height of the text, 0 on failure.
LARKSPUR_API int DrawTextA(HDC dc, StringView text, int count, RECT* rect, uint32_t format);

// ---------------------------------------------------------------------------------------------
// Palettes (harmless on our true-colour surfaces)
// ---------------------------------------------------------------------------------------------
/// A halftone palette (true colour needs none; kept for callers).
LARKSPUR_API HPALETTE CreateHalftonePalette(HDC dc);
/// Selects a palette; returns the previous one.
LARKSPUR_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
/// Maps a selected palette onto the device: 0 entries change on true colour; 0xFFFFFFFF on
/// failure.
LARKSPUR_API unsigned RealizePalette(HDC dc);

// ---------------------------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------------------------
/// Creates an icon from its parts, copying both bitmaps.
LARKSPUR_API HICON CreateIconIndirect(const ICONINFO* info);
/// Deletes an icon.
LARKSPUR_API bool DestroyIcon(HICON icon);
/// The parts of an icon, as new bitmaps the caller deletes.
LARKSPUR_API bool GetIconInfo(HICON icon, ICONINFO* info);
/// Draws an icon at (x, y), stretched to `width` x `height` (0: its own size); `flags` is
/// DI_NORMAL, DI_MASK or DI_IMAGE.
LARKSPUR_API bool DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, unsigned step,
                             HBRUSH flickerFreeBrush, uint32_t flags);

}  // namespace larkspur::gdi
