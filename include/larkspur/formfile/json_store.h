/// @file
/// A property store over the "properties" object of one control in a form file.
///
/// Values are converted to the type of the value the control asks for, guided by the member's
/// type in the type library (so a colour key takes "&H8000000F&" and an enumeration key takes a
/// display text such as "XP Standard"):
///
/// @verbatim
///   kind          JSON written                       JSON also read
///   colour        unsigned 32-bit integer            "0x8000000F", "&H8000000F&", negatives
///   enumeration   integer                            a member's display text
///   16-bit        integer                            a number with a fraction (rounded half-even)
///   Boolean       true / false                       "True" / "False" in any case, or a
///                                                    16-bit number (any value but 0 is true)
///   string        string; {"utf16": [...]} for a     {"utf16": [code units]}
///                 text with a lone surrogate
///   font          {"name","size","bold","italic",    missing members from the default font
///                  "underline","strikethrough","charset"}
///   picture       "path/relative.png", "" (empty),   absent: the default (no object)
///                 {"base64": "..."}, null (no object)
/// @endverbatim
///
/// A value that cannot be converted throws PropertyValueError (a HostError) naming the key.
/// WriteProperty leaves out a value equal to its default and removes an older value of the key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <larkspur/export.h>
#include <larkspur/formfile/errors.h>
#include <larkspur/host.h>

namespace larkspur::formfile {

/// The decoded-pixel budget of one form: 64 M pixels (256 MB of pixels) over every picture it
/// loads, each distinct file or embedded data counted once.
inline constexpr int64_t kMaxFormPixels = int64_t(1) << 26;

/// Where a store finds and writes its pictures.
struct StoreOptions {
  /// Picture paths are read and written relative to this folder (the form file's folder).
  std::filesystem::path formFolder = ".";
  /// Lets picture paths be absolute or lead out of formFolder; refused otherwise.
  bool allowOutsidePictures = false;
  /// Pictures already loaded while reading one form, by resolved path (and embedded data), so
  /// that a file or data used by many controls is decoded once. Optional.
  std::map<std::string, PictureRef>* pictureCache = nullptr;
  /// The pixels decoded so far while reading one form; a picture that takes them past
  /// pixelBudget is refused. Optional: without it there is no budget beyond each picture's own.
  int64_t* decodedPixels = nullptr;
  int64_t pixelBudget = kMaxFormPixels;  ///< see decodedPixels
};

/// A PropertyBag over the JSON "properties" object of one control.
class LARKSPUR_API JsonPropertyStore final : public PropertyBag {
 public:
  /// An empty store.
  explicit JsonPropertyStore(StoreOptions options = {});
  ~JsonPropertyStore() override;
  /// Movable, not copyable.
  ///@{
  JsonPropertyStore(JsonPropertyStore&&) noexcept;
  JsonPropertyStore& operator=(JsonPropertyStore&&) noexcept;
  ///@}

  /// A store over the JSON text of one "properties" object. Malformed JSON or a value that is
  /// not an object throws FormFileError (with the line of the fault).
  static JsonPropertyStore Parse(std::string_view jsonText, StoreOptions options = {});

  Variant ReadProperty(std::string_view key, const Variant& defaultValue) override;
  void WriteProperty(std::string_view key, const Variant& value,
                     const Variant& defaultValue) override;

  /// Whether a key is present; the number of keys.
  ///@{
  bool Has(std::string_view key) const;
  size_t Size() const;
  ///@}
  /// The object as JSON text (indent < 0: on one line).
  std::string Dump(int indent = 2) const;

  /// The store's options.
  ///@{
  const StoreOptions& Options() const { return options_; }
  void SetOptions(StoreOptions options) { options_ = std::move(options); }
  ///@}

  struct Impl;
  /// The JSON object itself, for the form loader (formfile/json_detail.h).
  ///@{
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }
  ///@}

 private:
  StoreOptions options_;
  std::unique_ptr<Impl> impl_;
};

/// The value of `key` given as a text (as `larkspur play`'s "set" takes it), read exactly as the
/// same value in a form file: a string property takes the text as it is, a font a JSON object or
/// null, and any other property a JSON number, true, false or null when the text is one, else
/// the text itself as a JSON string ("0x8000000F", "XP Standard", "True", a picture's path).
/// `current` is the property's value now, the base of a font. Throws PropertyValueError for a
/// value the property cannot take, FormFileError for a font that is not JSON.
LARKSPUR_API Variant ValueFromText(std::string_view key, std::string_view text,
                                   const Variant& current, const StoreOptions& options = {});

/// The value of `key` given as JSON, spelled exactly as the same value in a form file's
/// "properties" (the table above: a colour as a number or "0x8000000F", an enumeration as a
/// number or its display text, a font as an object, a picture as a path, "", {"base64": ...} or
/// null). `current` is the property's value now, the base of a font. Throws PropertyValueError
/// for a value the property cannot take (malformed JSON included).
LARKSPUR_API Variant ValueFromJsonText(std::string_view key, std::string_view json,
                                       const Variant& current, const StoreOptions& options = {});

/// A value of `key` as the JSON a form file's "properties" holds it in, on one line: the
/// inverse of ValueFromJsonText. A picture from a file is written as its path relative to the
/// store's form folder. Throws PropertyValueError for a value that cannot be written (a font
/// with a fault, a picture that cannot be encoded).
LARKSPUR_API std::string ValueToJsonText(std::string_view key, const Variant& value,
                                         const StoreOptions& options = {});

/// Base64 (the standard alphabet, with padding) for embedded pictures. Decode refuses anything
/// that is not well-formed base64 (whitespace aside).
///@{
LARKSPUR_API std::string EncodeBase64(std::string_view bytes);
LARKSPUR_API bool DecodeBase64(std::string_view text, std::string& out);
///@}

}  // namespace larkspur::formfile
