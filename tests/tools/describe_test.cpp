// The type library's description: a JSON document that parses and carries the tables, and a
// text with a block per member.
#include "tools/typelib_description.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "larkspur/typelib.h"

namespace larkspur {
namespace {

using nlohmann::json;

// Fixed values pin down the published names, ids and defaults, while loops compare whole arrays
// with the tables they come from. Adding a property, method, event or enumeration means updating
// the counts here as well.
TEST(Describe, JsonCarriesEveryTable) {
  // Malformed text makes parse throw, which fails the test before any lookup.
  const json doc = json::parse(DescribeTypeLibraryJson());

  EXPECT_EQ(doc["library"]["name"], "Larkspur");
  EXPECT_EQ(doc["library"]["version"], "19.1");
  EXPECT_EQ(doc["library"]["locale"], 0x409);
  EXPECT_EQ(doc["library"]["helpString"], "Larkspur - Fast graphical button");
  EXPECT_EQ(doc["class"]["progId"], "Larkspur.Button");
  EXPECT_EQ(doc["class"]["defaultInterface"]["name"], "_Button");
  EXPECT_EQ(doc["class"]["eventInterface"]["name"], "__Button");
  EXPECT_EQ(doc["class"]["propertyPages"],
            json::array({"StandardFont", "StandardColor", "StandardPicture"}));

  // The properties in interface order, with the methods left out.
  const json& props = doc["properties"];
  // Fatal on a mismatch, since the loop below indexes into this array.
  ASSERT_EQ(props.size(), 50u);
  size_t i = 0;
  // `i` advances only for entries that aren't methods, so it stays in step with the JSON array
  // while the table mixes both kinds.
  for (const auto& m : typelib::Interface()) {
    if (m.access == typelib::Access::Method) continue;
    ASSERT_LT(i, props.size());
    EXPECT_EQ(props[i]["name"], std::string(m.name));
    EXPECT_EQ(props[i]["dispid"], m.dispid);
    EXPECT_EQ(props[i]["helpString"], std::string(m.helpString));
    ++i;
  }
  // Looks a property up by name, so the checks below don't depend on its position. The static null
  // value gives the returned reference something lasting to refer to when the name isn't found.
  auto prop = [&](std::string_view name) -> const json& {
    for (const json& p : props)
      if (p["name"] == name) return p;
    static const json none;
    ADD_FAILURE() << name;
    return none;
  };
  // 2147483663 is 0x8000000F, beyond a signed 32-bit int, so the colour has to be written as an
  // unsigned number and not as a negative one.
  EXPECT_EQ(prop("BackColor")["persistedDefault"], 2147483663u);
  EXPECT_EQ(prop("BackColor")["type"], "OLE_COLOR");
  EXPECT_EQ(prop("Appearance")["type"], "ecAppearance");
  EXPECT_EQ(prop("Font")["dispid"], -512);
  EXPECT_EQ(prop("Font")["access"], "read / set by reference");
  // Null means there is no default to state, which differs from the empty string of Caption and
  // the false of ShowFocus below.
  EXPECT_TRUE(prop("Font")["persistedDefault"].is_null());
  EXPECT_EQ(prop("Caption")["persistedDefault"], "");
  EXPECT_EQ(prop("Enabled")["persistedDefault"], true);
  EXPECT_EQ(prop("ShowFocus")["persistedDefault"], false);
  EXPECT_EQ(prop("DropEvent")["persistedDefault"], 3);
  EXPECT_TRUE(prop("Picture")["persistedDefault"].is_null());
  EXPECT_EQ(prop("Picture")["newInstance"], "an empty picture");
  EXPECT_EQ(prop("hwnd")["access"], "read only");
  EXPECT_EQ(prop("hwnd")["persisted"], false);
  // The comparison is exact, including the two spaces before "color".
  EXPECT_EQ(prop("FadeColorStart")["helpString"],
            "Returns/sets the source  color for a text fading.");

  const json& methods = doc["methods"];
  ASSERT_EQ(methods.size(), 4u);
  EXPECT_EQ(methods[0]["name"], "Refresh");
  EXPECT_TRUE(methods[0]["result"].is_null());
  EXPECT_EQ(methods[1]["name"], "ShowAboutBox");
  EXPECT_EQ(methods[1]["dispid"], 0);
  EXPECT_EQ(methods[1]["result"], "Variant");

  const json& events = doc["events"];
  ASSERT_EQ(events.size(), 11u);
  // Positions count from 0 and are not the DISPIDs: the event at position 5 has DISPID 6.
  EXPECT_EQ(events[5]["name"], "MouseDown");
  EXPECT_EQ(events[5]["dispid"], 6);
  ASSERT_EQ(events[5]["params"].size(), 4u);
  EXPECT_EQ(events[5]["params"][2]["name"], "X");
  EXPECT_EQ(events[5]["params"][2]["type"], "Single");
  EXPECT_EQ(events[5]["params"][0]["byRef"], true);
  // An event without help text carries an empty string, not null.
  EXPECT_EQ(events[8]["helpString"], "");

  const json& enums = doc["enumerations"];
  ASSERT_EQ(enums.size(), 7u);
  // The JSON array, kAllEnums and EnumGuids are read with one index, so all three must keep the
  // same order.
  for (size_t e = 0; e < enums.size(); ++e) {
    EXPECT_EQ(enums[e]["name"], std::string(kAllEnums[e]->name));
    EXPECT_EQ(enums[e]["guid"], std::string(typelib::EnumGuids()[e]));
    EXPECT_EQ(enums[e]["members"].size(), kAllEnums[e]->members.size());
  }
  EXPECT_EQ(enums[1]["members"][6]["name"], "On Focus or Mouse Over or click");
}

// Searches the text for a heading built from each table entry, then for some complete lines whose
// exact wording and spacing matter.
TEST(Describe, TextHasABlockPerMember) {
  const std::string text = DescribeTypeLibraryText();
  // The leading space keeps a name from matching the tail of a longer one, and the ending tells
  // the kinds apart: " Refresh()" for a method, " hwnd:" for a property.
  for (const auto& m : typelib::Interface())
    EXPECT_NE(
        text.find(" " + std::string(m.name) + (m.access == typelib::Access::Method ? "()" : ":")),
        std::string::npos)
        << m.name;
  // Events are headed by their DISPID in decimal, as in "6. MouseDown(".
  for (const auto& e : typelib::Events())
    EXPECT_NE(text.find(std::to_string(e.dispid) + ". " + std::string(e.name) + "("),
              std::string::npos)
        << e.name;
  EXPECT_NE(text.find("Library Larkspur 19.1, locale 0x409"), std::string::npos);
  EXPECT_NE(text.find("9. hwnd: Long, DISPID 0x68030029, read only"), std::string::npos);
  EXPECT_NE(text.find("persisted default: not persisted"), std::string::npos);
  // Parameters that the JSON marks with byRef appear here with "ref" before the type.
  EXPECT_NE(
      text.find("MouseDown(ref Integer Button, ref Integer Shift, ref Single X, ref Single Y)"),
      std::string::npos);
  EXPECT_NE(text.find("    7  \"Office 2003 With Border\""), std::string::npos);
}

}  // namespace
}  // namespace larkspur
