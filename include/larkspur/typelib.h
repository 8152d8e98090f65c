/// @file
/// The type library of the control, as data: the library's identity, the class, its dispatch
/// interface `_Button` (properties and methods in interface order) and its event interface
/// `__Button`, the seven enumerations and the property pages. The dispatch layer, the
/// command-line `describe` and the form files all read these tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <larkspur/enums.h>
#include <larkspur/export.h>

namespace larkspur::typelib {

/// A globally unique identifier in its registry spelling, braces included.
using Guid = std::string_view;

/// The type library's identity.
struct Library {
  std::string_view name;  ///< the library's name
  /// The version, 19.1; the library's own version (version.h) follows it.
  ///@{
  uint16_t majorVersion;
  uint16_t minorVersion;
  ///@}
  uint32_t locale;              ///< the locale identifier, 0 for neutral
  std::string_view helpString;  ///< the description a designer shows
  Guid guid;                    ///< the library's identifier
};

/// The control's class.
struct ClassInfo {
  std::string_view name;    ///< "Button"
  std::string_view progId;  ///< the programmatic identifier, "Larkspur.Button"
  Guid clsid;               ///< the class identifier
  Guid defaultInterface;    ///< _Button: dual, hidden
  Guid eventInterface;      ///< __Button: dispatch only, the source interface
};

/// How a member is typed, for dispatch conversions and for describing it.
enum class ValueType : uint8_t {
  Void,     ///< methods and events without a result
  Variant,  ///< a method result: always empty
  Integer,  ///< 16-bit integer
  Long,     ///< 32-bit integer
  Boolean,  ///< 16-bit Boolean
  String,
  Color,        ///< OLE_COLOR (unsigned 32-bit)
  Single,       ///< 32-bit floating point (event coordinates)
  Font,         ///< IFontDisp
  Picture,      ///< IPictureDisp
  Enumeration,  ///< one of the seven enumerations (32-bit)
};

/// What kind of member it is, and how a property may be reached.
enum class Access : uint8_t {
  ReadWrite,   ///< a property that can be read and set
  ReadOnly,    ///< a property that can only be read
  ReadPutRef,  ///< read, and set by reference only (fonts and pictures)
  Method,      ///< a method
  Event,       ///< an event of the event interface
};

/// A parameter of an event.
struct Param {
  std::string_view name;  ///< its name
  ValueType type;         ///< its type
};

/// A persisted default as a typed value: the default WriteProperties writes its key with (and
/// ReadProperties reads it with). A test holds the two together.
struct PersistedValue {
  /// What the default is.
  enum class Kind : uint8_t {
    NotPersisted,  ///< the member is not saved
    Number,        ///< integers, colours (as unsigned 32 bits) and enumerations
    Boolean,       ///< -1 or 0
    EmptyText,     ///< ""
    Nothing,       ///< no object
    AmbientFont,   ///< the host's ambient font at that moment
  };
  Kind kind = Kind::NotPersisted;  ///< what the default is
  int64_t number = 0;              ///< Number: the value; Boolean: -1 or 0

  /// The typed defaults, as the member table writes them.
  ///@{
  static constexpr PersistedValue Number(int64_t value) { return {Kind::Number, value}; }
  static constexpr PersistedValue Boolean(bool value) { return {Kind::Boolean, value ? -1 : 0}; }
  static constexpr PersistedValue EmptyText() { return {Kind::EmptyText, 0}; }
  static constexpr PersistedValue Nothing() { return {Kind::Nothing, 0}; }
  static constexpr PersistedValue AmbientFont() { return {Kind::AmbientFont, 0}; }
  ///@}
};

/// A member of an interface: a property, a method or an event.
struct Member {
  std::string_view name;              ///< as dispatch finds it (case-insensitive)
  int32_t dispid;                     ///< its dispatch identifier
  ValueType type;                     ///< the property's type, or the result of a method
  const EnumInfo* enumeration;        ///< for ValueType::Enumeration
  Access access;                      ///< what kind of member it is
  std::string_view helpString;        ///< empty where a member has none
  std::string_view newInstance;       ///< display text of a new instance's value
  std::string_view persistedDefault;  ///< empty: not persisted
  PersistedValue persisted;           ///< the same, typed
  std::span<const Param> params;      ///< events only
};

/// Standard DISPIDs: the value member (`ShowAboutBox` here) and the font.
///@{
inline constexpr int32_t DISPID_VALUE = 0;
inline constexpr int32_t DISPID_FONT = -512;
///@}

extern LARKSPUR_API const Library kLibrary;        ///< the type library
extern LARKSPUR_API const ClassInfo kButtonClass;  ///< the Button class

/// `_Button`: 50 properties with Refresh between Font and Appearance, then ShowAboutBox,
/// StartFading and StopFading.
LARKSPUR_API std::span<const Member> Interface();
/// `__Button`: the eleven events in DISPID order.
LARKSPUR_API std::span<const Member> Events();

/// The GUID of each enumeration, in the order of kAllEnums.
LARKSPUR_API std::span<const Guid> EnumGuids();

/// Property pages offered to form designers, in order.
LARKSPUR_API std::span<const std::string_view> PropertyPages();

/// Looks a member of `_Button` up by DISPID or by name (case-insensitive, as dispatch does);
/// null when there is none.
///@{
LARKSPUR_API const Member* FindMember(int32_t dispid);
LARKSPUR_API const Member* FindMember(std::string_view name);
///@}
/// Looks an event of `__Button` up by name (case-insensitive); null when there is none.
LARKSPUR_API const Member* FindEvent(std::string_view name);

/// The member a user interface edits by default (`Caption`).
inline constexpr std::string_view kUserInterfaceDefault = "Caption";

/// Interface names, as a form designer shows them.
inline constexpr std::string_view kDefaultInterfaceName = "_Button";  ///< dual, hidden
inline constexpr std::string_view kEventInterfaceName = "__Button";   ///< dispatch only, source

/// The standard names of the types of the members, as a property browser shows them
/// ("OLE_COLOR", "Integer", "ecAppearance", ...).
///@{
LARKSPUR_API std::string_view TypeName(const Member& member);
LARKSPUR_API std::string_view TypeName(ValueType type);
///@}

}  // namespace larkspur::typelib
