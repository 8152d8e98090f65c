/// @file
/// The button's values as Qt's: colours, fonts and pictures.
///
/// **Colours.** A button's colour is an OLE_COLOR: an RGB value (0x00BBGGRR), or a system colour
/// (0x800000nn names the platform's system colour nn, which follows the colour scheme). A QColor
/// carries either:
///
/// | OLE_COLOR            | QColor                                                          |
/// |----------------------|-----------------------------------------------------------------|
/// | 0x00BBGGRR           | red RR, green GG, blue BB, alpha 255                            |
/// | 0x800000nn (n < 255) | the colour system colour nn shows now, alpha 254 − nn           |
///
/// so a system colour shows as itself in a colour editor (Qt Designer's among them), almost
/// opaque, and comes back as the same system colour: alpha 239 is 0x8000000F, the button face.
/// Any opaque colour a user picks is an RGB colour. Other OLE_COLOR values (a palette entry,
/// 0x800000FF and other high bytes) name no colour a QColor can carry: they read as an invalid
/// QColor, and an invalid QColor written to a colour property leaves the value as it is.
///
/// **Fonts.** A QFont carries the family, the size in points (fractional sizes kept), bold,
/// italic, underline and strikeout; it has no character set, so a font made from a QFont has
/// character set 0. A widget whose QFont still matches its button's font keeps the button's.
///
/// **Pictures.** A QPixmap of a picture holds its pixels (an icon's see-through pixels with
/// alpha 0); a picture made from a QPixmap is a bitmap of its pixels, opaque as every bitmap
/// picture is (the button's MaskColor leaves pixels out). An empty picture and no picture both
/// make a null QPixmap; a null QPixmap makes no picture.
#pragma once

#include <larkspur/export.h>

#include <QColor>
#include <QFont>
#include <QPixmap>

#include <larkspur/ole.h>
#include <larkspur/types.h>

namespace larkspur::qt {

/// Colours (see the table above).
///@{
LARKSPUR_API QColor toQColor(OLE_COLOR color);
/// The OLE_COLOR of `color`; `fallback` for an invalid QColor.
LARKSPUR_API OLE_COLOR toOleColor(const QColor& color, OLE_COLOR fallback = 0);
/// System colour `index` (0..254) as a QColor: toQColor(0x80000000 | index).
LARKSPUR_API QColor systemColor(int index);
/// Whether `color` carries a system colour (alpha below 255), and which.
LARKSPUR_API bool isSystemColor(const QColor& color, int* index = nullptr);
///@}

/// Fonts.
///@{
LARKSPUR_API QFont toQFont(const FontRef& font);
LARKSPUR_API FontRef toFont(const QFont& font);
///@}

/// Pictures.
///@{
LARKSPUR_API QPixmap toQPixmap(const PictureRef& picture);
LARKSPUR_API PictureRef toPicture(const QPixmap& pixmap);
///@}

}  // namespace larkspur::qt
