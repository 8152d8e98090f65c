/// @file
/// Font and picture objects, colour translation and the variant value type.
///
/// Font and picture objects are shared by reference (a host, a form and several buttons may hold
/// the same one), so they travel as shared pointers; "no object" is a null pointer. An empty
/// picture is a Picture whose Type is PICTYPE_NONE.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include <larkspur/export.h>
#include <larkspur/gdi.h>
#include <larkspur/types.h>

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// Colour translation
// ---------------------------------------------------------------------------------------------
/// Result codes in the platform's style: 0 success, negative failure.
using HRESULT = int32_t;
/// General result codes: success, success with nothing done, and the common failures.
///@{
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_INVALIDARG = int32_t(0x80070057);
inline constexpr HRESULT E_FAIL = int32_t(0x80004005);
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002);
inline constexpr HRESULT E_POINTER = int32_t(0x80004003);
inline constexpr HRESULT E_UNEXPECTED = int32_t(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000E);
inline constexpr HRESULT E_ACCESSDENIED = int32_t(0x80070005);
///@}

/// Dispatch results: a member that does not exist (by name or by DISPID, or without the
/// requested kind of access), an argument of the wrong type, count or range, and a failure
/// raised inside the member itself.
///@{
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = int32_t(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = int32_t(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = int32_t(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = int32_t(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = int32_t(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = int32_t(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = int32_t(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = int32_t(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = int32_t(0x8002000A);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = int32_t(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = int32_t(0x8002000F);
/// A property setter refused its value.
inline constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = int32_t(0x800A017C);
///@}

/// Class creation and registration results.
///@{
inline constexpr HRESULT CLASS_E_NOAGGREGATION = int32_t(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = int32_t(0x80040111);
inline constexpr HRESULT SELFREG_E_CLASS = int32_t(0x80040201);
///@}

/// Translates a host colour value into plain RGB. Top byte 0x00 or 0x02: the low 24 bits;
/// 0x80: system colour of the low byte (middle bytes must be zero); anything else fails.
/// `out` is written only on success.
LARKSPUR_API HRESULT OleTranslateColor(OLE_COLOR color, gdi::HPALETTE palette, COLORREF* out);

// ---------------------------------------------------------------------------------------------
// Font objects
// ---------------------------------------------------------------------------------------------
/// A font object: a face name, a size and a style.
class Font {
 public:
  String Name = u"MS Sans Serif";  ///< the face name
  double Size = 8.25;              ///< points, with fractions
  /// The style.
  ///@{
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;
  ///@}
  int16_t Charset = 0;  ///< the character set

  /// Fonts compare by content.
  friend bool operator==(const Font&, const Font&) = default;
};
using FontRef = std::shared_ptr<Font>;  ///< a shared font object; null: no object

/// Why a font cannot be used, drawn or saved and loaded again, or null when it can: its size
/// must be a finite number of points above 0 and at most 32767, its character set 0 to 255.
inline const char* FontFault(const Font& font) {
  if (!(font.Size > 0.0 && font.Size <= 32767.0))
    return "the font size must be above 0 and at most 32767 points";
  if (font.Charset < 0 || font.Charset > 255) return "the font's character set must be 0 to 255";
  return nullptr;
}

/// A new font object of a face and size.
inline FontRef MakeFont(String name, double size, bool bold = false) {
  auto f = std::make_shared<Font>();
  f->Name = std::move(name);
  f->Size = size;
  f->Bold = bold;
  return f;
}

// ---------------------------------------------------------------------------------------------
// Picture objects
// ---------------------------------------------------------------------------------------------
/// Picture types, as Picture::Type returns them.
///@{
inline constexpr int16_t PICTYPE_NONE = 0;
inline constexpr int16_t PICTYPE_BITMAP = 1;
inline constexpr int16_t PICTYPE_METAFILE = 2;
inline constexpr int16_t PICTYPE_ICON = 3;
///@}

/// Owns its bitmap or icon and deletes it with the picture. Width and Height are HIMETRIC
/// (hundredths of a millimetre): an image w pixels wide reports MulDiv(w, 2540, 96).
class LARKSPUR_API Picture {
 public:
  Picture() = default;  ///< the empty picture
  ~Picture();
  /// Not copyable: a picture owns its drawing object.
  ///@{
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ///@}

  /// A picture that takes ownership of a bitmap or an icon of the given pixel size.
  ///@{
  static std::shared_ptr<Picture> FromBitmap(gdi::HBITMAP bitmap, int widthPx, int heightPx);
  static std::shared_ptr<Picture> FromIcon(gdi::HICON icon, int widthPx, int heightPx);
  ///@}

  int16_t Type() const { return type_; }       ///< PICTYPE_NONE, PICTYPE_BITMAP or PICTYPE_ICON
  uint32_t Handle() const { return handle_; }  ///< the bitmap's or icon's handle bits; 0 if empty
  int32_t Width() const { return width_; }     ///< in HIMETRIC
  int32_t Height() const { return height_; }   ///< in HIMETRIC
  int PixelWidth() const { return pixelWidth_; }    ///< in pixels
  int PixelHeight() const { return pixelHeight_; }  ///< in pixels

  /// Where the picture came from, for form files that write it back as a path; empty when it
  /// was made in memory. `Data` keeps the original encoded bytes when they are known.
  ///@{
  std::string SourcePath;
  std::string Data;
  ///@}

 private:
  int16_t type_ = PICTYPE_NONE;
  uint32_t handle_ = 0;
  int32_t width_ = 0, height_ = 0;
  int pixelWidth_ = 0, pixelHeight_ = 0;
};
using PictureRef = std::shared_ptr<Picture>;  ///< null: no object

/// A new empty picture (not the same as no object).
inline PictureRef MakeEmptyPicture() {
  return std::make_shared<Picture>();
}

// ---------------------------------------------------------------------------------------------
// Variant values
// ---------------------------------------------------------------------------------------------
/// The empty value: nothing.
struct Empty {
  /// All empty values are equal.
  friend bool operator==(Empty, Empty) = default;
};
/// A 16-bit Boolean in a Variant (Bool16 alone would be a 16-bit integer).
struct VBool {
  Bool16 value = kFalse;  ///< kTrue or kFalse
  /// Compares the values.
  friend bool operator==(VBool, VBool) = default;
};
/// An object slot that holds no object.
struct NoObject {
  /// All of them are equal.
  friend bool operator==(NoObject, NoObject) = default;
};
/// The typed values of the property store and of dispatch: nothing (the empty variant), 16-bit
/// and 32-bit integers, a 16-bit Boolean, floating point, a string, a font or picture object, or
/// an object slot holding no object.
using Variant = std::variant<Empty, int16_t, int32_t, VBool, float, double, String, FontRef,
                             PictureRef, NoObject>;

/// Whether a value is the absence of an object: NoObject, or a null font or picture reference.
inline bool IsNoObject(const Variant& v) {
  if (std::holds_alternative<NoObject>(v)) return true;
  if (auto* font = std::get_if<FontRef>(&v)) return *font == nullptr;
  if (auto* picture = std::get_if<PictureRef>(&v)) return *picture == nullptr;
  return false;
}

}  // namespace larkspur
