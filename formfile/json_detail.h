// Internals of the form files shared by the store and the form loader; includes the JSON
// library, so it stays out of the public headers.
#pragma once

#include <filesystem>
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
Json FontToJson(const Font& font);

// One step into a JSON document: a member of an object, or an element of an array.
struct PathStep {
  std::string key;   // for objects
  size_t index = 0;  // for arrays, when key is empty
};
// The line (1-based) where the value at `path` begins in a well-formed JSON text (for a member,
// the line of its key), or of the deepest step that exists; 0 when not even the first step does.
int LineOfPath(std::string_view text, const std::vector<PathStep>& path);

// A JSON value as a message quotes it: its JSON text, cut short after 40 characters.
std::string Shown(const Json& value);

// The JSON text parsed. Malformed JSON throws FormFileError naming `fileName` (empty: the form)
// and the line of the fault.
Json ParseJson(std::string_view text, const std::string& fileName);

}  // namespace detail
}  // namespace larkspur::formfile
