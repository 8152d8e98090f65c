// The description of the type library, text and JSON, built from the tables of typelib.cpp so
// that it cannot drift from what dispatch and the form files use.
#include "tools/typelib_description.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string_view>

#include "larkspur/enums.h"
#include "larkspur/typelib.h"

namespace larkspur {
namespace {

using typelib::Access;
using typelib::Member;
using typelib::ValueType;

// Both descriptions pick properties from the interface table with this test, so their numbering
// agrees; methods share that table and are listed apart.
bool IsProperty(const Member& m) {
  return m.access == Access::ReadWrite || m.access == Access::ReadOnly ||
         m.access == Access::ReadPutRef;
}

std::string_view AccessText(Access a) {
  switch (a) {
    case Access::ReadWrite:
      return "read/write";
    case Access::ReadOnly:
      return "read only";
    case Access::ReadPutRef:
      return "read / set by reference";
    case Access::Method:
      return "method";
    case Access::Event:
      return "event";
  }
  // Reached only by a value that the switch does not name; the entry would then show no access
  // text.
  return "";
}

std::string Hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// DISPIDs of the interface: the platform's negative standard ones also in hexadecimal, the
// default member as 0, the rest in hexadecimal.
std::string DispidText(int32_t dispid) {
  if (dispid == 0) return "0";
  // The cast keeps the bit pattern, so -514 reads "-514 (0xFFFFFDFE)"; a positive 5 comes out as
  // "0x00000005" below.
  if (dispid < 0) return std::to_string(dispid) + " (" + Hex32(uint32_t(dispid)) + ")";
  return Hex32(uint32_t(dispid));
}

// Unlike Hex32 this does not pad: 1033 gives "0x409".
std::string LocaleText(uint32_t locale) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", locale);
  return buf;
}

// Quotes inside the text are not escaped, so the result is for reading, not for parsing.
std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

using Json = nlohmann::ordered_json;

// The typed persisted default as JSON: a colour as its unsigned 32-bit value, Booleans true and
// false, "" for the empty text, null for no object, the ambient font and what is not persisted.
Json PersistedJson(const typelib::PersistedValue& v) {
  using Kind = typelib::PersistedValue::Kind;
  switch (v.kind) {
    case Kind::Number:
      return v.number;
    case Kind::Boolean:
      // Booleans are kept in the number field; any non-zero value, such as the platform's -1, is
      // true.
      return v.number != 0;
    case Kind::EmptyText:
      return "";
    // These three share null in the output; the separate "persisted" field tells the last of them
    // from the other two.
    case Kind::Nothing:
    case Kind::AmbientFont:
    case Kind::NotPersisted:
      break;
  }
  return nullptr;
}

// An empty text of the tables is a field without a value.
Json TextOrNull(std::string_view v) {
  return v.empty() ? Json(nullptr) : Json(std::string(v));
}

// Types T and U with names a and b give "(ref T a, ref U b)"; an empty list gives "()". The word
// "ref" is written for every parameter and is not looked up in the table.
std::string ParamsText(const Member& e) {
  std::string s = "(";
  for (size_t i = 0; i < e.params.size(); ++i) {
    if (i) s += ", ";
    s += "ref ";
    s += typelib::TypeName(e.params[i].type);
    s += ' ';
    s += e.params[i].name;
  }
  return s + ")";
}

}  // namespace

// Appends the sections to one string in the order library, class, properties, methods, events,
// enumerations. Names, numbers and help texts come from the tables, but words such as "creatable"
// and "dual, hidden" are literals; the JSON function has its own copies, so a change has to be
// made in both.
std::string DescribeTypeLibraryText() {
  const auto& lib = typelib::kLibrary;
  const auto& cls = typelib::kButtonClass;
  std::string s;
  auto line = [&s](std::string_view text) {
    s += text;
    s += '\n';
  };
  auto help = [&line](const Member& m) {
    line("       help:              " +
         (m.helpString.empty() ? std::string("(none)") : Quoted(m.helpString)));
  };

  line("Library " + std::string(lib.name) + " " + std::to_string(lib.majorVersion) + "." +
       std::to_string(lib.minorVersion) + ", locale " + LocaleText(lib.locale) + ", " +
       std::string(lib.guid));
  line("  " + Quoted(lib.helpString));
  line("Class " + std::string(cls.name) + " (" + std::string(cls.progId) + "), " +
       std::string(cls.clsid) + ": creatable, a control");
  line("  default interface " + std::string(typelib::kDefaultInterfaceName) + ", " +
       std::string(cls.defaultInterface) + ": dual, hidden");
  line("  event interface " + std::string(typelib::kEventInterfaceName) + ", " +
       std::string(cls.eventInterface) + ": dispatch only, source");
  std::string pages = "  property pages:";
  // The first page follows a space and later ones a comma, giving: property pages: "A", "B".
  for (size_t i = 0; i < typelib::PropertyPages().size(); ++i)
    pages += (i ? ", " : " ") + Quoted(typelib::PropertyPages()[i]);
  line(pages);
  line("  default member: ShowAboutBox (DISPID 0); user-interface default: " +
       std::string(typelib::kUserInterfaceDefault));

  // The heading states the count before the list, so counting takes a pass of its own.
  size_t propertyCount = 0;
  for (const Member& m : typelib::Interface())
    if (IsProperty(m)) ++propertyCount;
  line("");
  line("Properties of " + std::string(typelib::kDefaultInterfaceName) + " (" +
       std::to_string(propertyCount) + ", in interface order)");
  size_t index = 0;
  for (const Member& m : typelib::Interface()) {
    if (!IsProperty(m)) continue;
    // Counted after the filter, so methods between properties leave no gaps in the numbers.
    ++index;
    line("  " + std::to_string(index) + ". " + std::string(m.name) + ": " +
         std::string(typelib::TypeName(m)) + ", DISPID " + DispidText(m.dispid) + ", " +
         std::string(AccessText(m.access)));
    line("       new instance:      " +
         (m.newInstance.empty() ? std::string("-") : std::string(m.newInstance)));
    line("       persisted default: " + (m.persistedDefault.empty()
                                             ? std::string("not persisted")
                                             : std::string(m.persistedDefault)));
    help(m);
  }

  line("");
  line("Methods of " + std::string(typelib::kDefaultInterfaceName));
  for (const Member& m : typelib::Interface()) {
    if (m.access != Access::Method) continue;
    std::string head = "  " + std::string(m.name) + "(): DISPID " + DispidText(m.dispid);
    // DISPID_VALUE is 0, the same number the class section prints beside ShowAboutBox.
    if (m.dispid == typelib::DISPID_VALUE) head += " (default member)";
    // "(always empty)" is fixed wording, added for any method whose type is not Void.
    head += m.type == ValueType::Void
                ? ", no result"
                : ", returns " + std::string(typelib::TypeName(m.type)) + " (always empty)";
    line(head);
    help(m);
  }

  line("");
  line("Events of " + std::string(typelib::kEventInterfaceName) +
       " (every parameter by reference)");
  for (const Member& e : typelib::Events()) {
    // Events are numbered by DISPID, in decimal, not by a running count as the properties are.
    line("  " + std::to_string(e.dispid) + ". " + std::string(e.name) + ParamsText(e));
    help(e);
  }

  line("");
  line("Enumerations (32-bit)");
  // GUIDs are matched to enumerations by position alone: both lists need the same order, and
  // EnumGuids() at least as many entries as kAllEnums. The JSON relies on the same pairing.
  for (size_t i = 0; i < kAllEnums.size(); ++i) {
    const EnumInfo& en = *kAllEnums[i];
    line("  " + std::string(en.name) + ", " + std::string(typelib::EnumGuids()[i]));
    for (const EnumMember& em : en.members)
      line("    " + std::to_string(em.value) + "  " + Quoted(em.name));
  }
  return s;
}

// Gives the same sections as the text, in the same order, since ordered_json writes keys in the
// order they were added. DISPIDs and the locale stay plain numbers here instead of hexadecimal
// text.
std::string DescribeTypeLibraryJson() {
  const auto& lib = typelib::kLibrary;
  const auto& cls = typelib::kButtonClass;
  auto str = [](std::string_view v) { return std::string(v); };

  Json pages = Json::array();
  for (std::string_view page : typelib::PropertyPages()) pages.push_back(str(page));

  Json doc = Json::object();
  // In this library's braces a list made up wholly of pairs that start with a string becomes an
  // object, any other list an array. One entry that is not such a pair would turn the whole block
  // into an array.
  doc["library"] = {{"name", str(lib.name)},
                    {"version", std::to_string(lib.majorVersion) + "." +
                                    std::to_string(lib.minorVersion)},
                    {"majorVersion", lib.majorVersion},
                    {"minorVersion", lib.minorVersion},
                    {"locale", lib.locale},
                    {"helpString", str(lib.helpString)},
                    {"guid", str(lib.guid)}};
  doc["class"] = {
      {"name", str(cls.name)},
      {"progId", str(cls.progId)},
      {"clsid", str(cls.clsid)},
      {"creatable", true},
      {"control", true},
      {"defaultInterface",
       {{"name", str(typelib::kDefaultInterfaceName)},
        {"iid", str(cls.defaultInterface)},
        {"dual", true},
        {"hidden", true}}},
      {"eventInterface",
       {{"name", str(typelib::kEventInterfaceName)},
        {"iid", str(cls.eventInterface)},
        {"dispatchOnly", true},
        {"source", true}}},
      {"defaultMember", "ShowAboutBox"},
      {"userInterfaceDefault", str(typelib::kUserInterfaceDefault)},
      {"propertyPages", pages}};

  Json properties = Json::array();
  int64_t index = 0;
  for (const Member& m : typelib::Interface()) {
    if (!IsProperty(m)) continue;
    // persistedDefault is the typed value and persistedDefaultText the wording of the table;
    // persisted is needed beside them because null also stands for no object and for the ambient
    // font.
    properties.push_back({{"index", ++index},
                          {"name", str(m.name)},
                          {"type", str(typelib::TypeName(m))},
                          {"dispid", m.dispid},
                          {"access", str(AccessText(m.access))},
                          {"newInstance", TextOrNull(m.newInstance)},
                          {"persisted", m.persisted.kind != typelib::PersistedValue::Kind::NotPersisted},
                          {"persistedDefault", PersistedJson(m.persisted)},
                          {"persistedDefaultText", TextOrNull(m.persistedDefault)},
                          {"helpString", str(m.helpString)}});
  }
  doc["properties"] = std::move(properties);

  Json methods = Json::array();
  for (const Member& m : typelib::Interface()) {
    if (m.access != Access::Method) continue;
    methods.push_back({{"name", str(m.name)},
                       {"dispid", m.dispid},
                       {"result", m.type == ValueType::Void
                                      ? Json(nullptr)
                                      : Json(str(typelib::TypeName(m.type)))},
                       {"helpString", str(m.helpString)}});
  }
  doc["methods"] = std::move(methods);

  Json events = Json::array();
  for (const Member& e : typelib::Events()) {
    // Starting from an explicit array keeps an event without parameters at []; a default Json
    // would be written as null.
    Json params = Json::array();
    for (const auto& p : e.params)
      params.push_back(
          {{"name", str(p.name)}, {"type", str(typelib::TypeName(p.type))}, {"byRef", true}});
    events.push_back({{"name", str(e.name)},
                      {"dispid", e.dispid},
                      {"params", std::move(params)},
                      {"helpString", str(e.helpString)}});
  }
  doc["events"] = std::move(events);

  Json enumerations = Json::array();
  for (size_t i = 0; i < kAllEnums.size(); ++i) {
    const EnumInfo& en = *kAllEnums[i];
    Json members = Json::array();
    for (const EnumMember& em : en.members)
      members.push_back({{"value", em.value}, {"name", str(em.name)}});
    enumerations.push_back({{"name", str(en.name)},
                            {"guid", str(typelib::EnumGuids()[i])},
                            {"members", std::move(members)}});
  }
  doc["enumerations"] = std::move(enumerations);
  // dump adds no final newline, and by default it throws on strings that are not valid UTF-8, so
  // the table texts must be UTF-8.
  return doc.dump(2) + "\n";
}

}  // namespace larkspur
