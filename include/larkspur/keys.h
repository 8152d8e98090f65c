/// @file
/// The codes input notifications carry: mouse buttons, the shift mask and the platform's key
/// codes, and the one case folding access keys are compared in. Every host turns its window
/// system's input into these, and the button reads them.
#pragma once

#include <cstdint>

#include <larkspur/types.h>

namespace larkspur {

/// Mouse buttons as the notifications carry them, one bit each; a move carries the buttons held
/// down as their bits or-ed together.
///@{
inline constexpr int16_t kLeftButton = 1;
inline constexpr int16_t kRightButton = 2;
inline constexpr int16_t kMiddleButton = 4;
///@}

/// The bits of the shift mask: Shift, Ctrl and Alt held down.
///@{
inline constexpr int16_t kShiftMask = 1;
inline constexpr int16_t kCtrlMask = 2;
inline constexpr int16_t kAltMask = 4;
///@}

/// The platform's key codes, which KeyDown and KeyUp carry. A letter's code is its capital's
/// character (kKeyA + 0..25), a digit's its character (kKey0 + 0..9), the keypad's digits
/// kKeyNumpad0 + 0..9 and the function keys kKeyF1 + 0..23.
///@{
inline constexpr int16_t kKeyBack = 8;
inline constexpr int16_t kKeyTab = 9;
inline constexpr int16_t kKeyClear = 12;
inline constexpr int16_t kKeyEnter = 13;
inline constexpr int16_t kKeyShift = 16;
inline constexpr int16_t kKeyControl = 17;
inline constexpr int16_t kKeyAlt = 18;
inline constexpr int16_t kKeyPause = 19;
inline constexpr int16_t kKeyCapsLock = 20;
inline constexpr int16_t kKeyEscape = 27;
inline constexpr int16_t kKeySpace = 32;
inline constexpr int16_t kKeyPageUp = 33;
inline constexpr int16_t kKeyPageDown = 34;
inline constexpr int16_t kKeyEnd = 35;
inline constexpr int16_t kKeyHome = 36;
inline constexpr int16_t kKeyLeft = 37;
inline constexpr int16_t kKeyUp = 38;
inline constexpr int16_t kKeyRight = 39;
inline constexpr int16_t kKeyDown = 40;
inline constexpr int16_t kKeyPrintScreen = 44;
inline constexpr int16_t kKeyInsert = 45;
inline constexpr int16_t kKeyDelete = 46;
inline constexpr int16_t kKey0 = 48;
inline constexpr int16_t kKeyA = 65;
inline constexpr int16_t kKeyNumpad0 = 96;
inline constexpr int16_t kKeyMultiply = 106;
inline constexpr int16_t kKeyAdd = 107;
inline constexpr int16_t kKeySubtract = 109;
inline constexpr int16_t kKeyDecimal = 110;
inline constexpr int16_t kKeyDivide = 111;
inline constexpr int16_t kKeyF1 = 112;
inline constexpr int16_t kKeyNumLock = 144;
inline constexpr int16_t kKeyScrollLock = 145;
inline constexpr int16_t kKeySemicolon = 186;     ///< ; and :
inline constexpr int16_t kKeyEquals = 187;        ///< = and +
inline constexpr int16_t kKeyComma = 188;         ///< , and <
inline constexpr int16_t kKeyMinus = 189;         ///< - and _
inline constexpr int16_t kKeyPeriod = 190;        ///< . and >
inline constexpr int16_t kKeySlash = 191;         ///< / and ?
inline constexpr int16_t kKeyBackquote = 192;     ///< ` and ~
inline constexpr int16_t kKeyOpenBracket = 219;   ///< [ and {
inline constexpr int16_t kKeyBackslash = 220;     ///< backslash and |
inline constexpr int16_t kKeyCloseBracket = 221;  ///< ] and }
inline constexpr int16_t kKeyQuote = 222;         ///< ' and "
///@}

/// The lower-case form in which access keys are compared: an ASCII or Latin-1 capital
/// (U+00C0..U+00DE, without the multiplication sign U+00D7) becomes its small letter, any other
/// character stays as it is. The button compares an access-key notification's character in this
/// form, and every host matches Alt + character with it, so a form routes a key alike on every
/// host and never to a button that would ignore it.
constexpr char16_t AccessKeyFold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c - u'A' + u'a');
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  return c;
}

/// Whether a site's access keys (Host::AccessKeys) hold `character`, compared in AccessKeyFold's
/// form.
constexpr bool HoldsAccessKey(StringView accessKeys, char16_t character) {
  const char16_t wanted = AccessKeyFold(character);
  for (char16_t c : accessKeys)
    if (AccessKeyFold(c) == wanted) return true;
  return false;
}

}  // namespace larkspur
