// Qt input as the button's notifications carry it: key codes, shift state, buttons, cursors.
#include "hosts/qt/input.h"

#include <QGuiApplication>
#include <QImage>
#include <QLibrary>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include <larkspur/keys.h>

namespace larkspur::qt {

// Each modifier adds its own bit, so Shift and Ctrl together give kShiftMask | kCtrlMask.
// Modifiers such as Meta and the keypad flag add nothing.
int16_t ShiftState(Qt::KeyboardModifiers modifiers) {
  return int16_t(((modifiers & Qt::ShiftModifier) ? kShiftMask : 0) |
                 ((modifiers & Qt::ControlModifier) ? kCtrlMask : 0) |
                 ((modifiers & Qt::AltModifier) ? kAltMask : 0));
}

// Codes the single button an event is about; a button other than these three gives 0. HeldButtons
// is the counterpart for a set of buttons.
int16_t MouseButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    case Qt::MiddleButton: return kMiddleButton;
    default: return 0;
  }
}

// Combines the codes of the buttons that are down: left and right held give kLeftButton |
// kRightButton, and none held gives 0.
int16_t HeldButtons(Qt::MouseButtons buttons) {
  return int16_t(((buttons & Qt::LeftButton) ? kLeftButton : 0) |
                 ((buttons & Qt::RightButton) ? kRightButton : 0) |
                 ((buttons & Qt::MiddleButton) ? kMiddleButton : 0));
}

// Works from Qt's key value, with the keypad flag tested first because Qt uses the same value for
// a keypad digit and a main one. A key without a code here gives 0.
int16_t KeyCodeOf(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
  if (keypad) {
    // A keypad 7 becomes kKeyNumpad0 + 7, while the same Qt key without the flag reaches the main
    // digits below and becomes kKey0 + 7.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return int16_t(kKeyNumpad0 + (key - Qt::Key_0));
    switch (key) {
      case Qt::Key_Asterisk: return kKeyMultiply;
      case Qt::Key_Plus: return kKeyAdd;
      case Qt::Key_Minus: return kKeySubtract;
      case Qt::Key_Period: return kKeyDecimal;
      case Qt::Key_Slash: return kKeyDivide;
      default: break;  // the keypad's arrows, Home, Enter... are the main keys' codes
    }
  }
  // Qt reports a letter key as Key_A to Key_Z whether or not Shift is down, so one range covers
  // both cases; the shift state travels separately, through ShiftState.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return int16_t(kKeyA + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return int16_t(kKey0 + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return int16_t(kKeyF1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace: return kKeyBack;
    case Qt::Key_Tab:
    // Qt turns Shift+Tab into Key_Backtab. Both give the Tab code, and the direction has to be
    // read from the shift state.
    case Qt::Key_Backtab: return kKeyTab;
    case Qt::Key_Clear: return kKeyClear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyEnter;
    case Qt::Key_Shift: return kKeyShift;
    case Qt::Key_Control: return kKeyControl;
    case Qt::Key_Alt: return kKeyAlt;
    case Qt::Key_Pause: return kKeyPause;
    case Qt::Key_CapsLock: return kKeyCapsLock;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Space: return kKeySpace;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Print: return kKeyPrintScreen;
    case Qt::Key_Insert: return kKeyInsert;
    case Qt::Key_Delete: return kKeyDelete;
    case Qt::Key_NumLock: return kKeyNumLock;
    case Qt::Key_ScrollLock: return kKeyScrollLock;
    // From here on, Qt's value names the symbol typed and not the key, so the plain and shifted
    // symbols of one key on a US layout share a code: both ; and : give kKeySemicolon.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return kKeySemicolon;
    case Qt::Key_Equal:
    // Only the main keyboard's plus arrives here; the keypad's has already returned kKeyAdd.
    case Qt::Key_Plus: return kKeyEquals;
    case Qt::Key_Comma:
    case Qt::Key_Less: return kKeyComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return kKeyMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return kKeyPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return kKeySlash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return kKeyBackquote;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return kKeyOpenBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return kKeyBackslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return kKeyCloseBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return kKeyQuote;
    default: return 0;
  }
}

// Goes back from a key code to its character for letters and digits only, letters in lower case:
// kKeyA + 2 gives 'c'. Any other code gives 0.
char16_t CharOfKey(int16_t code) {
  if (code >= kKeyA && code < kKeyA + 26) return char16_t(u'a' + (code - kKeyA));
  if (code >= kKey0 && code < kKey0 + 10) return char16_t(u'0' + (code - kKey0));
  return 0;
}

// Size and SizeAll share one Qt shape, and a cursor not listed falls back to the arrow.
Qt::CursorShape QtShapeOf(Cursor cursor) {
  switch (cursor) {
    case Cursor::Cross: return Qt::CrossCursor;
    case Cursor::IBeam: return Qt::IBeamCursor;
    case Cursor::Size: return Qt::SizeAllCursor;
    // Qt names the diagonals by their slant: BDiag runs from bottom left to top right (NESW),
    // FDiag from top left to bottom right (NWSE).
    case Cursor::SizeNESW: return Qt::SizeBDiagCursor;
    case Cursor::SizeNS: return Qt::SizeVerCursor;
    case Cursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case Cursor::SizeWE: return Qt::SizeHorCursor;
    case Cursor::UpArrow: return Qt::UpArrowCursor;
    case Cursor::Hourglass: return Qt::WaitCursor;
    case Cursor::NoDrop: return Qt::ForbiddenCursor;
    case Cursor::ArrowHourglass: return Qt::BusyCursor;
    case Cursor::ArrowQuestion: return Qt::WhatsThisCursor;
    case Cursor::SizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

QCursor CursorFrom(const CursorImage& image) {
  const QImage pixels(reinterpret_cast<const uchar*>(image.argb.data()), image.width, image.height,
                      image.width * 4, QImage::Format_ARGB32);
  // The copy detaches the cursor from the caller's buffer, which the QImage above only points
  // into. The hot spot is passed on in the image's own pixels.
  return QCursor(QPixmap::fromImage(pixels.copy()), image.hotX, image.hotY);
}

// X servers show a cursor of any size they are given, and break the connection on a very large
// one; the cursor theme's size is what the screen's own cursors have. libXcursor tells it
// (XCURSOR_SIZE, the Xcursor.size resource, or one from the screen's resolution), loaded as Qt's
// X11 support loads it, with no link to it. Elsewhere XCURSOR_SIZE, or the platform's 32 pixels
// at the screen's ratio.
int CursorSize(const QWidget& widget) {
  int size = 0;
#if QT_CONFIG(xcb)
  // The interface is null when Qt runs on a platform other than X11, even in a build with xcb
  // support; size then stays 0 for the steps below.
  if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    using DefaultSize = int (*)(Display*);
    // Looked up once per process. A failed lookup leaves a null pointer, which is kept as well and
    // tested before each call.
    static const auto defaultSize =
        reinterpret_cast<DefaultSize>(QLibrary::resolve("Xcursor", 1, "XcursorGetDefaultSize"));
    if (defaultSize && x11->display()) size = defaultSize(x11->display());
  }
#endif
  // Gives 0 when the variable is unset or not a number, which leads on to the next step.
  if (size <= 0) size = qEnvironmentVariableIntValue("XCURSOR_SIZE");
  // A ratio of 1.25 gives 40 pixels, and 1.5 gives 48.
  if (size <= 0) size = int(std::lround(32 * widget.devicePixelRatioF()));
  // Bounds the result whichever source it came from, so a huge XCURSOR_SIZE ends at
  // kLargestCursor.
  return std::clamp(size, 1, kLargestCursor);
}

}  // namespace larkspur::qt
