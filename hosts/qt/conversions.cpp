// The button's values as Qt's (larkspur/qt/conversions.h has the rules).
#include "larkspur/qt/conversions.h"

#include <QImage>
#include <cmath>
#include <vector>

#include <larkspur/cursors.h>
#include <larkspur/gdi.h>
#include <larkspur/pixels.h>

namespace larkspur::qt {

namespace {

// A high byte of 0x80 marks a system colour with its index in the low byte; a high byte of 0 marks
// a plain colour, red lowest.
constexpr OLE_COLOR kSystemColor = 0x80000000;

}  // namespace

// Gives an invalid QColor for any other high byte, for a system colour with stray middle bits, and
// for index 255, whose alpha would come out as -1.
QColor toQColor(OLE_COLOR color) {
  const uint32_t high = color >> 24;
  if (high == 0) return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
  if (high != 0x80 || (color & 0x00FFFF00) != 0 || (color & 0xFF) == 0xFF) return QColor();
  COLORREF rgb = 0;
  if (OleTranslateColor(color, gdi::HPALETTE{}, &rgb) != S_OK) rgb = 0;
  // The alpha carries the index so that toOleColor can restore it: 0x8000000F has index 15 and
  // gets alpha 239, and 254 - 239 is 15 again. Index 0 gets 254, so 255 is left to plain colours.
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), 254 - int(color & 0xFF));
}

// An alpha below 255 is taken as a system index and the RGB is then ignored. Otherwise red goes
// lowest: (255, 128, 0) becomes 0x000080FF.
OLE_COLOR toOleColor(const QColor& color, OLE_COLOR fallback) {
  if (!color.isValid()) return fallback;
  int index = 0;
  if (isSystemColor(color, &index)) return kSystemColor | OLE_COLOR(index);
  const QRgb rgb = color.rgb();
  return OLE_COLOR(qRed(rgb)) | OLE_COLOR(qGreen(rgb)) << 8 | OLE_COLOR(qBlue(rgb)) << 16;
}

QColor systemColor(int index) {
  if (index < 0 || index > 254) return QColor();
  return toQColor(kSystemColor | OLE_COLOR(index));
}

bool isSystemColor(const QColor& color, int* index) {
  if (!color.isValid() || color.alpha() == 255) return false;
  if (index) *index = 254 - color.alpha();
  return true;
}

QFont toQFont(const FontRef& font) {
  if (!font) return QFont();
  QFont f(QString::fromStdU16String(font->Name));
  // Without a positive size the font keeps Qt's default one.
  if (font->Size > 0) f.setPointSizeF(font->Size);
  f.setBold(font->Bold);
  f.setItalic(font->Italic);
  f.setUnderline(font->Underline);
  f.setStrikeOut(font->Strikethrough);
  return f;
}

// pointSizeF() is -1 for a font set in pixels, which selects the conversion: 16 pixels become 12
// points.
FontRef toFont(const QFont& font) {
  auto f = std::make_shared<Font>();
  const QString family = font.family();
  f->Name = family.toStdU16String();
  // A font given in pixels (setPixelSize) has its size at the default 96 dpi.
  f->Size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
  f->Bold = font.bold();
  f->Italic = font.italic();
  f->Underline = font.underline();
  f->Strikethrough = font.strikeOut();
  return f;
}

QPixmap toQPixmap(const PictureRef& picture) {
  if (!picture || picture->Type() == PICTYPE_NONE) return QPixmap();
  const CursorImage image = CursorImageOf(picture);  // the pixels as ARGB, an icon's mask applied
  if (!image) return QPixmap();
  const QImage pixels(reinterpret_cast<const uchar*>(image.argb.data()), image.width,
                      image.height, image.width * 4, QImage::Format_ARGB32);
  // The QImage only borrows the buffer of the local image, so the copy gives the pixmap pixels
  // that outlive this call.
  return QPixmap::fromImage(pixels.copy());
}

PictureRef toPicture(const QPixmap& pixmap) {
  if (pixmap.isNull()) return nullptr;
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  std::vector<uint32_t> colours(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x)
      colours[size_t(y) * size_t(w) + size_t(x)] = RGB(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
  }
  const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
  const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(gdi::HDC{}, w, h);
  // Either call can fail alone, so whichever handle was made is released.
  if (!dc || !bitmap) {
    if (bitmap) gdi::DeleteObject(bitmap);
    if (dc) gdi::DeleteDC(dc);
    return nullptr;
  }
  const gdi::HBITMAP kept = gdi::SelectObject(dc, bitmap);
  const bool written = WriteSurface(dc, colours.data(), w, h);
  // The bitmap must leave the DC before the DC is deleted and before the picture takes the bitmap
  // or it is deleted below.
  gdi::SelectObject(dc, kept);
  gdi::DeleteDC(dc);
  PictureRef picture = written ? Picture::FromBitmap(bitmap, w, h) : nullptr;
  // With no picture to own the bitmap, whether the write or FromBitmap failed, it is still this
  // function's to delete.
  if (!picture) gdi::DeleteObject(bitmap);
  return picture;
}

}  // namespace larkspur::qt
