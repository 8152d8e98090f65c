// Internals of the form files shared by the store and the form loader; includes the JSON
// library, so it stays out of the public headers.
#pragma once

#include <filesystem>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "larkspur/typelib.h"
#include "larkspur/formfile/json_store.h"
#include "larkspur/ole.h"

namespace larkspur::formfile {

// Objects keep the order in which keys were written, so a saved form lists the properties in
// the control's order.
using Json = nlohmann::ordered_json;

struct JsonPropertyStore::Impl {
  Json object = Json::object();
  // The key of the last ReadProperty or WriteProperty, so that a failure the store did not
  // raise itself (a host query of the control) can still be placed.
  std::string lastKey;
};

namespace detail {

// How a key's value is spelled in JSON, from the member's type in the type library, or from the
// type of the default for a key the library does not know.
enum class Kind { Color, Enumeration, Int16, Int32, Boolean, String, Font, Picture, Number };

Kind KindOf(std::string_view key, const Variant& defaultValue);

// The member of `_Button` with exactly this name (JSON keys are case-sensitive), or null.
const typelib::Member* ExactMember(std::string_view key);

// The conversions of the table in json_store.h. The readers throw PropertyValueError naming
// `key`.
Variant ValueFromJson(const Json& value, std::string_view key, Kind kind,
                      const Variant& defaultValue, const StoreOptions& options);
Json ValueToJson(const Variant& value, std::string_view key, Kind kind,
                 const StoreOptions& options);

OLE_COLOR ColorFromJson(const Json& value, std::string_view key);
// `base` gives the members the object leaves out (null: a new font object's values).
FontRef FontFromJson(const Json& value, std::string_view key, const Font* base);
// Throws PropertyValueError naming `key` for a font with a FontFault.
Json FontToJson(const Font& font, std::string_view key);

// One step into a JSON document: a member of an object, or an element of an array.
struct PathStep {
  std::string key;   // for objects
  size_t index = 0;  // for arrays, when key is empty
};
// The line (1-based) where the value at `path` begins in a well-formed JSON text (for a member,
// the line of its key), or of the deepest step that exists; 0 when not even the first step does.
int LineOfPath(std::string_view text, const std::vector<PathStep>& path);

// A JSON value as a message quotes it: its JSON text, cut short after 40 characters. Only that
// much of the value is ever turned into text, however big or deep it is.
std::string Shown(const Json& value);
// A text of the file (a name, a key) as a message quotes it: cut short after 40 characters, on
// a character's boundary.
std::string Excerpt(std::string_view text);

// A form needs only a few levels of nesting; deeper text is refused before the parser, whose
// values recurse as deep as the text goes, ever sees it.
inline constexpr size_t kMaxJsonDepth = 32;

// The first thing in a JSON text that is refused before parsing: nesting deeper than
// kMaxJsonDepth, or a number beyond the range of a double. It begins at byte `offset`, is
// `length` bytes long, and `path` leads to the value it is (part of).
struct JsonFault {
  size_t offset = 0;
  size_t length = 0;
  std::string reason;
  std::vector<PathStep> path;
};
std::optional<JsonFault> ScanJson(std::string_view text);
// A path as a message names it: "controls[0].properties.Font".
std::string PathText(const std::vector<PathStep>& path, size_t from = 0);
// The line (1-based) of a byte offset in a text.
int LineOf(std::string_view text, size_t offset);

// The JSON text parsed. Malformed JSON, nesting too deep and numbers out of range throw
// FormFileError naming `fileName` (empty: the form), the line of the fault and, where it lies
// inside a value, the path to it as the key.
Json ParseJson(std::string_view text, const std::string& fileName);
// The same for a text that ScanJson has already passed.
Json ParseScannedJson(std::string_view text, const std::string& fileName);

}  // namespace detail
}  // namespace larkspur::formfile
