// The installed button header names none of the fields of the button's record, so a field can
// change without a program that includes it noticing.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(LARKSPUR_SOURCE_DIR) + "/" + path);
  if (!in) ADD_FAILURE() << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text with its comments and string literals blanked, so only code is left.
std::string CodeOnly(const std::string& text) {
  static const std::regex kNotCode(R"(//[^\n]*|/\*[\s\S]*?\*/|"(\\.|[^"\\])*")");
  return std::regex_replace(text, kNotCode, " ");
}

// The names of the record's fields: the last name of every member declaration that declares no
// function.
std::set<std::string> RecordFields() {
  const std::string header = CodeOnly(ReadSource("control/button_record.h"));
  const size_t begin = header.find("Button::Record {");
  const size_t end = header.find("\n};", begin);
  EXPECT_NE(begin, std::string::npos) << "no record in control/button_record.h";
  std::set<std::string> fields;
  if (begin == std::string::npos) return fields;
  std::stringstream members(header.substr(begin, end - begin));
  static const std::regex kLastName(R"((\w+)\s*(=[^;]*)?$)");
  for (std::string member; std::getline(members, member, ';');) {
    if (member.find('(') != std::string::npos) continue;
    std::smatch name;
    if (std::regex_search(member, name, kLastName)) fields.insert(name[1]);
  }
  return fields;
}

TEST(ButtonHeader, NamesNoFieldOfTheRecord) {
  const std::set<std::string> fields = RecordFields();
  ASSERT_GT(fields.size(), 50u) << "the field list of the record did not parse";
  ASSERT_TRUE(fields.count("RgbBorderMedium") && fields.count("DrawDC"));

  const std::string face = CodeOnly(ReadSource("include/larkspur/button.h"));
  static const std::regex kName(R"(\w+)");
  std::set<std::string> named;
  for (auto it = std::sregex_iterator(face.begin(), face.end(), kName); it != std::sregex_iterator();
       ++it)
    if (fields.count(it->str())) named.insert(it->str());
  std::string list;
  for (const std::string& name : named) list += " " + name;
  EXPECT_EQ(list, "") << "<larkspur/button.h> names fields of the record";
}

}  // namespace
