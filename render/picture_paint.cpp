// PaintPicture and TransparentBlit: painting a bitmap or icon picture with one colour left out.
//
// Both run every step after a failed platform call and always clean up: each object created
// here is deselected and deleted before returning, and a palette handed in stays the caller's.
#include "control/button_record.h"

namespace larkspur {

namespace {

// The palette a procedure works with: the caller's, or a halftone palette it creates (and so
// deletes) itself.
struct WorkPalette {
  gdi::HPALETTE handle;
  bool created = false;
};

WorkPalette PaletteFor(gdi::HDC screen, gdi::HPALETTE given) {
  if (given) return {given, false};
  return {gdi::CreateHalftonePalette(screen), true};
}

void DeletePaletteIfCreated(const WorkPalette& palette) {
  if (palette.created) gdi::DeleteObject(palette.handle);
}

// Selects `palette` as a background palette and realises it; returns the palette it replaced.
gdi::HPALETTE SelectBackgroundPalette(gdi::HDC dc, gdi::HPALETTE palette) {
  const gdi::HPALETTE previous = gdi::SelectPalette(dc, palette, true);
  gdi::RealizePalette(dc);
  return previous;
}

constexpr gdi::DWORD kDestAndNotSource = 0x00220326;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

}  // namespace

// =============================================================================================
// PaintPicture — a bitmap or icon picture, mask colour left out
// =============================================================================================
// Bitmaps are copied from (srcX, srcY); icons are first drawn through their own mask, stretched
// to width x height, onto a canvas of the key colour. Other picture types paint nothing.
void Button::Record::PaintPicture(gdi::HDC destDC, int32_t x, int32_t y, int32_t width,
                                  int32_t height, const PictureRef& picture, int32_t srcX,
                                  int32_t srcY, OLE_COLOR maskColor, gdi::HPALETTE palette) {
  if (!picture) return;
  const int16_t type = picture->Type();

  if (type == PICTYPE_BITMAP) {
    const gdi::HDC screen = gdi::GetDC(gdi::HWND{});
    const WorkPalette pal = PaletteFor(screen, palette);

    const gdi::HDC pictureDC = gdi::CreateCompatibleDC(screen);
    const gdi::HBITMAP oldBitmap = gdi::SelectObject(pictureDC, gdi::HBITMAP{picture->Handle()});
    const gdi::HPALETTE oldPalette = SelectBackgroundPalette(pictureDC, pal.handle);

    TransparentBlit(destDC, x, y, width, height, pictureDC, srcX, srcY, maskColor, pal.handle);

    gdi::SelectObject(pictureDC, oldBitmap);
    SelectBackgroundPalette(pictureDC, oldPalette);
    gdi::DeleteDC(pictureDC);
    gdi::ReleaseDC(gdi::HWND{}, screen);
    DeletePaletteIfCreated(pal);
  } else if (type == PICTYPE_ICON) {
    const gdi::HDC screen = gdi::GetDC(gdi::HWND{});
    const WorkPalette pal = PaletteFor(screen, palette);

    const gdi::HDC pictureDC = gdi::CreateCompatibleDC(screen);
    const gdi::HBITMAP canvas = gdi::CreateCompatibleBitmap(screen, width, height);
    const gdi::HBITMAP oldBitmap = gdi::SelectObject(pictureDC, canvas);
    const gdi::HPALETTE oldPalette = SelectBackgroundPalette(pictureDC, pal.handle);

    // The canvas starts as the key colour, so everything outside the icon's shape is keyed out.
    COLORREF key = 0;
    OleTranslateColor(maskColor, gdi::HPALETTE{}, &key);
    const gdi::HBRUSH keyBrush = gdi::CreateSolidBrush(key);
    const RECT canvasRect{0, 0, width, height};
    gdi::FillRect(pictureDC, &canvasRect, keyBrush);
    gdi::DeleteObject(keyBrush);

    gdi::DrawIconEx(pictureDC, 0, 0, gdi::HICON{picture->Handle()}, width, height, 0, gdi::HBRUSH{},
                    gdi::DI_NORMAL);

    TransparentBlit(destDC, x, y, width, height, pictureDC, 0, 0, key, pal.handle);

    gdi::SelectObject(pictureDC, oldBitmap);
    gdi::DeleteObject(canvas);
    SelectBackgroundPalette(pictureDC, oldPalette);
    gdi::DeleteDC(pictureDC);
    gdi::ReleaseDC(gdi::HWND{}, screen);
    DeletePaletteIfCreated(pal);
  }
}

// =============================================================================================
// TransparentBlit — colour-key copy through a monochrome mask
// =============================================================================================
// Composes in off-screen memory and writes the destination once:
//
//   T1  back <- dest area                 SRCCOPY
//   T2  work <- source area               SRCCOPY   (mono source: expanded with srcDC's colours)
//   T3  mask <- work                      SRCCOPY   1 where work == Key, else 0
//   T4  work <- mask                      D & ~S    Key pixels of the copy turn black
//   T5  back <- mask                      SRCAND    destination kept where 1, black where 0
//   T6  back <- work                      SRCPAINT  the picture ORed into the black holes
//   T7  dest area <- back                 SRCCOPY
void Button::Record::TransparentBlit(gdi::HDC destDC, int32_t destX, int32_t destY, int32_t width,
                                     int32_t height, gdi::HDC srcDC, int32_t srcX, int32_t srcY,
                                     OLE_COLOR maskColor, gdi::HPALETTE palette) {
  const gdi::HDC screen = gdi::GetDC(gdi::HWND{});
  const WorkPalette pal = PaletteFor(screen, palette);

  COLORREF key = 0;
  OleTranslateColor(maskColor, pal.handle, &key);

  // Back context: receives the destination area; the result is composed here.
  const gdi::HDC backDC = gdi::CreateCompatibleDC(screen);
  const gdi::HBITMAP backBitmap = gdi::CreateCompatibleBitmap(screen, width, height);
  const gdi::HBITMAP oldBackBitmap = gdi::SelectObject(backDC, backBitmap);
  const gdi::HPALETTE oldBackPalette = SelectBackgroundPalette(backDC, pal.handle);

  gdi::BitBlt(backDC, 0, 0, width, height, destDC, destX, destY, gdi::SRCCOPY);  // T1

  // Work context: a copy of the source area, with the source's colours for a mono source.
  const gdi::HBITMAP workBitmap = gdi::CreateCompatibleBitmap(screen, width, height);
  const gdi::HBITMAP maskBitmap = gdi::CreateBitmap(width, height, 1, 1, nullptr);
  const gdi::HDC workDC = gdi::CreateCompatibleDC(screen);
  const gdi::HBITMAP oldWorkBitmap = gdi::SelectObject(workDC, workBitmap);
  const gdi::HPALETTE oldWorkPalette = SelectBackgroundPalette(workDC, pal.handle);

  // A colour that cannot be read is not set.
  if (const COLORREF bk = gdi::GetBkColor(srcDC); bk != gdi::CLR_INVALID)
    gdi::SetBkColor(workDC, bk);
  if (const COLORREF text = gdi::GetTextColor(srcDC); text != gdi::CLR_INVALID)
    gdi::SetTextColor(workDC, text);

  gdi::BitBlt(workDC, 0, 0, width, height, srcDC, srcX, srcY, gdi::SRCCOPY);  // T2

  const gdi::HDC maskDC = gdi::CreateCompatibleDC(screen);
  const gdi::HBITMAP oldMaskBitmap = gdi::SelectObject(maskDC, maskBitmap);

  // Colour to mono compares with the background colour: Key becomes 1, the rest 0.
  gdi::SetBkColor(workDC, key);
  gdi::SetTextColor(workDC, kWhite);
  gdi::BitBlt(maskDC, 0, 0, width, height, workDC, 0, 0, gdi::SRCCOPY);  // T3

  // Mono to colour expands 0 to the text colour and 1 to the background colour.
  gdi::SetTextColor(workDC, kBlack);
  gdi::SetBkColor(workDC, kWhite);
  gdi::BitBlt(workDC, 0, 0, width, height, maskDC, 0, 0, kDestAndNotSource);     // T4
  gdi::BitBlt(backDC, 0, 0, width, height, maskDC, 0, 0, gdi::SRCAND);           // T5
  gdi::BitBlt(backDC, 0, 0, width, height, workDC, 0, 0, gdi::SRCPAINT);         // T6
  gdi::BitBlt(destDC, destX, destY, width, height, backDC, 0, 0, gdi::SRCCOPY);  // T7

  gdi::SelectObject(workDC, oldWorkBitmap);
  gdi::DeleteObject(workBitmap);
  SelectBackgroundPalette(workDC, oldWorkPalette);
  gdi::DeleteDC(workDC);

  gdi::SelectObject(backDC, oldBackBitmap);
  gdi::DeleteObject(backBitmap);
  SelectBackgroundPalette(backDC, oldBackPalette);
  gdi::DeleteDC(backDC);

  gdi::SelectObject(maskDC, oldMaskBitmap);
  gdi::DeleteObject(maskBitmap);
  gdi::DeleteDC(maskDC);

  gdi::ReleaseDC(gdi::HWND{}, screen);
  DeletePaletteIfCreated(pal);
}

}  // namespace larkspur
