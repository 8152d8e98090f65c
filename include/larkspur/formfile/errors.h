/// @file
/// The errors of form files.
///
/// A property store reports a value it cannot convert as a PropertyValueError: a HostError, so
/// that the control's ReadProperties ends at that key and hands the failure back, as any store
/// failure does. The form loader then turns it, or any other fault of the file, into one
/// FormFileError whose message names the file, the control and the key.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <larkspur/export.h>
#include <larkspur/host.h>

namespace larkspur::formfile {

/// Result codes of the store's conversion failures, in the platform's style.
///@{
inline constexpr HRESULT kTypeMismatch = int32_t(0x80020005);
inline constexpr HRESULT kOverflow = int32_t(0x8002000A);
inline constexpr HRESULT kFileNotFound = int32_t(0x800A0035);
inline constexpr HRESULT kAccessDenied = int32_t(0x80070005);
///@}

/// A stored value that cannot become the value the control asks for.
class LARKSPUR_API PropertyValueError : public HostError {
 public:
  /// A failure of the value of `propertyKey`, for the reason `why`.
  PropertyValueError(std::string propertyKey, std::string why, HRESULT result)
      : HostError(propertyKey + ": " + why, result),
        key(std::move(propertyKey)),
        reason(std::move(why)) {}
  std::string key;     ///< the property
  std::string reason;  ///< what is wrong with its value
};

/// Anything wrong with a form file. `what()` is the whole message, for example
/// @verbatim
///   dialog.json: control "OK", key "BorderWidth": 70000 does not fit a 16-bit integer
///   dialog.json, line 7: malformed JSON: syntax error while parsing object - unexpected '}'
/// @endverbatim
class LARKSPUR_API FormFileError : public std::runtime_error {
 public:
  /// A fault; `what()` joins the parts that are not empty.
  FormFileError(std::string file, std::string control, std::string key, int line,
                std::string reason);
  std::string file;     ///< the file's name as given
  std::string control;  ///< the control's name (or "controls[3]" when it has none); may be empty
  std::string key;      ///< the property or member of the file; may be empty
  int line = 0;         ///< 0 when unknown
  std::string reason;   ///< what is wrong
};

}  // namespace larkspur::formfile
