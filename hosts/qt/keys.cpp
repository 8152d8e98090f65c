/*
 * Translates Qt key events and modifiers into the integer codes the button's notifications carry,
 * and builds Qt cursors from pictures. The key functions are plain lookups that keep no state
 * between calls. For a cursor, PictureCursor has DrawPicture render the picture through the gdi
 * layer onto a temporary surface and copy the pixels into a QImage. An icon is drawn a second time
 * as its mask, which decides the pixels made transparent.
 */
#include "keys.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <vector>

#include <larkspur/gdi.h>
#include <larkspur/pixels.h>

namespace larkspur::qt {

int16_t ShiftState(Qt::KeyboardModifiers modifiers) {
  // The bits add up, so Shift with Alt gives 1 | 4 = 5; other modifiers, such as Meta, leave no
  // trace.
  return int16_t(((modifiers & Qt::ShiftModifier) ? 1 : 0) |
                 ((modifiers & Qt::ControlModifier) ? 2 : 0) |
                 ((modifiers & Qt::AltModifier) ? 4 : 0));
}

int16_t KeyCodeOf(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
  // Tested first because Qt gives keypad and main keys the same key value: 5 on the keypad must
  // become 96 + 5 = 101, not the 53 of the main row.
  if (keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return int16_t(96 + (key - Qt::Key_0));
    switch (key) {
      case Qt::Key_Asterisk: return 106;
      case Qt::Key_Plus: return 107;
      case Qt::Key_Minus: return 109;
      case Qt::Key_Period: return 110;
      case Qt::Key_Slash: return 111;
      default: break;  // the keypad's arrows, Home, Enter... are the main keys' codes
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return int16_t('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return int16_t('0' + (key - Qt::Key_0));
  // F5 is four past F1, so it gives 112 + 4 = 116.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return int16_t(112 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace: return 8;
    // Qt reports Shift+Tab as Backtab; both are the same key, and ShiftState tells them apart.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // Qt names the symbol typed, so from here on both symbols of a US-layout key share its code.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: return 0;
  }
}

char16_t CharOfKey(int16_t code) {
  // Keypad codes fall outside both ranges: 97, keypad 1, is also the letter a in ASCII, yet yields
  // 0.
  if (code >= 'A' && code <= 'Z') return char16_t(code - 'A' + 'a');
  if (code >= '0' && code <= '9') return char16_t(code);
  return 0;
}

QCursor IconCursor() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.drawRect(2, 2, 11, 11);
  p.setPen(Qt::white);
  p.drawRect(3, 3, 9, 9);
  // Painting has to end before the cursor takes the pixmap.
  p.end();
  return QCursor(pixmap, 8, 8);
}

namespace {

// The pixels of a picture drawn onto a fresh 32-bit surface.
QImage DrawPicture(const Picture& picture, int width, int height, bool maskOnly) {
  QImage out;
  const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
  const gdi::HBITMAP surface = gdi::CreateCompatibleBitmap(gdi::HDC{}, width, height);
  if (!dc || !surface) {
    if (surface) gdi::DeleteObject(surface);
    if (dc) gdi::DeleteDC(dc);
    return out;
  }
  const gdi::HBITMAP kept = gdi::SelectObject(dc, surface);
  bool drawn = false;
  if (picture.Type() == PICTYPE_ICON) {
    drawn = gdi::DrawIconEx(dc, 0, 0, gdi::HICON{picture.Handle()}, width, height, 0,
                            gdi::HBRUSH{}, maskOnly ? gdi::DI_MASK : gdi::DI_IMAGE);
  } else if (picture.Type() == PICTYPE_BITMAP) {
    const gdi::HDC source = gdi::CreateCompatibleDC(gdi::HDC{});
    const gdi::HBITMAP old = gdi::SelectObject(source, gdi::HBITMAP{picture.Handle()});
    // A null `old` means the bitmap could not be selected, so nothing is copied and the result
    // stays a null image.
    drawn = old && gdi::BitBlt(dc, 0, 0, width, height, source, 0, 0, gdi::SRCCOPY);
    if (old) gdi::SelectObject(source, old);
    gdi::DeleteDC(source);
  }
  // The QImage built here only borrows the surface's memory; the conversion makes the copy that
  // outlives it. RGBX ignores the fourth byte, so every pixel comes out opaque.
  if (const SurfacePixels p = ReadSurface(dc); drawn && p) {
    out = QImage(reinterpret_cast<const uchar*>(p.data), p.width, p.height, p.width * 4,
                 QImage::Format_RGBX8888)
              .convertToFormat(QImage::Format_ARGB32);
  }
  // The surface must leave the context before it can be deleted.
  gdi::SelectObject(dc, kept);
  gdi::DeleteObject(surface);
  gdi::DeleteDC(dc);
  return out;
}

}  // namespace

std::optional<QCursor> PictureCursor(const PictureRef& picture) {
  if (!picture || picture->PixelWidth() <= 0 || picture->PixelHeight() <= 0) return std::nullopt;
  const int w = picture->PixelWidth(), h = picture->PixelHeight();
  QImage image = DrawPicture(*picture, w, h, false);
  // Also reached for a picture that is neither icon nor bitmap, which DrawPicture leaves undrawn.
  if (image.isNull()) return std::nullopt;
  int hotX = 0, hotY = 0;
  if (picture->Type() == PICTYPE_ICON) {
    gdi::ICONINFO info;
    if (gdi::GetIconInfo(gdi::HICON{picture->Handle()}, &info)) {
      hotX = int(info.xHotspot);
      hotY = int(info.yHotspot);
      // GetIconInfo hands out new bitmaps that the caller must delete.
      if (info.hbmMask) gdi::DeleteObject(info.hbmMask);
      if (info.hbmColor) gdi::DeleteObject(info.hbmColor);
    }
    // The AND mask drawn alone is black where the icon is opaque.
    const QImage mask = DrawPicture(*picture, w, h, true);
    // Without a mask the icon stays fully opaque.
    if (!mask.isNull()) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (qGray(mask.pixel(x, y)) > 127) image.setPixel(x, y, 0);
    }
  }
  return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

}  // namespace larkspur::qt
