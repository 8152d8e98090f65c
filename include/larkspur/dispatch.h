/// @file
/// Late-bound access to a Button: properties and methods invoked by DISPID or by name with
/// variant arguments, the way a scripting host or a form designer reaches a control.
///
/// Every member of `_Button` is reachable here; the member tables of larkspur/typelib.h say what
/// exists and how it is typed. Failures come back as result codes, never as exceptions: a name or
/// DISPID that is not a member, a kind of access the member lacks (a put to the read-only `hwnd`,
/// a by-value put to a by-reference property), the wrong number of arguments, an argument that
/// cannot be converted, a put before the button's InitNew or Load (E_UNEXPECTED), and a host
/// failure inside the accessor (DISP_E_EXCEPTION, with the host's code in the exception record).
/// ErrorText says each in a sentence.
///
/// Values travel in the canonical alternatives of Variant: 16-bit integers as int16_t, 32-bit
/// integers and enumerations as int32_t, colours as int32_t holding the OLE_COLOR bits
/// (0x8000000F travels as -2147483633), Booleans as VBool, texts as String, fonts and pictures as
/// FontRef and PictureRef, and an absent object as NoObject.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <larkspur/export.h>
#include <larkspur/ole.h>
#include <larkspur/typelib.h>

namespace larkspur {

class Button;

namespace dispatch {

/// Kinds of invocation; a caller may combine METHOD and PROPERTYGET, as callers that cannot tell
/// a method from a property do.
///@{
inline constexpr uint16_t DISPATCH_METHOD = 0x1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 0x2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 0x4;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 0x8;
///@}

/// The DISPID GetIDOfName gives for a name that is not a member.
inline constexpr int32_t DISPID_UNKNOWN = -1;

/// What a member raised when Invoke returns DISP_E_EXCEPTION.
struct ExcepInfo {
  HRESULT scode = S_OK;     ///< the failure inside the member (a HostError's code)
  std::string source;       ///< "Larkspur.Button"
  std::string description;  ///< the failure's text
};

/// The DISPID of a member of `_Button` by name, case-insensitive. Unknown names (events
/// included, which belong to the event interface) give DISP_E_UNKNOWNNAME and DISPID_UNKNOWN.
LARKSPUR_API HRESULT GetIDOfName(std::string_view name, int32_t* dispid);

/// Invokes member `dispid` of `button`. `args` holds the put value (exactly one) for
/// PROPERTYPUT and PROPERTYPUTREF, and nothing for gets and methods. `result`, when given, receives
/// the property value, the method's result (always empty) or Empty after a put. The second
/// overload finds the member by name first.
///@{
LARKSPUR_API HRESULT Invoke(Button& button, int32_t dispid, uint16_t flags,
                            std::span<const Variant> args, Variant* result,
                            ExcepInfo* excep = nullptr);
LARKSPUR_API HRESULT Invoke(Button& button, std::string_view name, uint16_t flags,
                            std::span<const Variant> args, Variant* result,
                            ExcepInfo* excep = nullptr);
///@}

/// Shorthands by name: a property get; a put (PROPERTYPUTREF for fonts and pictures, PROPERTYPUT
/// otherwise); a method call.
///@{
LARKSPUR_API HRESULT GetProperty(Button& button, std::string_view name, Variant* value,
                                 ExcepInfo* excep = nullptr);
LARKSPUR_API HRESULT PutProperty(Button& button, std::string_view name, const Variant& value,
                                 ExcepInfo* excep = nullptr);
LARKSPUR_API HRESULT CallMethod(Button& button, std::string_view name, Variant* result = nullptr,
                                ExcepInfo* excep = nullptr);
///@}

/// A sentence for each result code this layer returns, for messages to a user:
///
///     S_OK                   "the call succeeded"
///     DISP_E_UNKNOWNNAME     "there is no such member"
///     DISP_E_MEMBERNOTFOUND  "the member cannot be used that way (a put to a read-only
///                            property, a by-value put to a by-reference one, a method used as
///                            a property)"
///     DISP_E_BADPARAMCOUNT   "the wrong number of arguments"
///     DISP_E_TYPEMISMATCH    "the value has the wrong type for the member"
///     DISP_E_OVERFLOW        "the value is out of range for the member"
///     DISP_E_EXCEPTION       "the member failed" (the second form adds the exception's text)
///     E_UNEXPECTED           "the button has no properties yet: ... InitNew or Load ..."
///     E_INVALIDARG, E_POINTER, E_OUTOFMEMORY
///
/// Any other code reads "result code 0x80004005".
///@{
LARKSPUR_API std::string ErrorText(HRESULT code);
LARKSPUR_API std::string ErrorText(HRESULT code, const ExcepInfo& excep);
///@}

/// The names of the members this layer binds, in its own order, which must be the interface
/// order of typelib::Interface() (a test holds the two together).
LARKSPUR_API std::span<const std::string_view> BoundMembers();

/// Converts `in` to the canonical alternative of `type` (see above), as an argument is converted
/// before it reaches an accessor: numbers between widths with DISP_E_OVERFLOW out of range,
/// floating point rounded to the nearest integer (halves to even), texts parsed as numbers
/// ("12", "-3.5", "&H8000000F", "0x8000000F") or Booleans ("True", "False"), numbers to
/// Booleans (non-zero is true) and Booleans to numbers (-1, 0), anything scalar to text, Empty to
/// zero, false or "". Objects convert only to their own type; NoObject to either object type.
/// Anything else gives DISP_E_TYPEMISMATCH. `out` is written only on success.
LARKSPUR_API HRESULT ChangeType(const Variant& in, typelib::ValueType type, Variant* out);

}  // namespace dispatch
}  // namespace larkspur
