// The browser build's fonts resolve as fontconfig resolves on this build, for every face name the
// example forms, the default font and the substitution table use: the same file, family and style,
// so that both builds draw the same pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/font_bundle.h"
#include "platform/text.h"

namespace larkspur::texttest {
namespace {

namespace text = platform::text;

std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// The face names of every font object in a form file: the form's and each control's.
void CollectFaceNames(const nlohmann::json& node, std::set<std::string>& names) {
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
      if ((key == "font" || key == "Font") && value.is_object() && value.contains("name"))
        names.insert(value["name"].get<std::string>());
      CollectFaceNames(value, names);
    }
  } else if (node.is_array()) {
    for (const auto& value : node) CollectFaceNames(value, names);
  }
}

std::set<std::string> FaceNamesToCheck() {
  std::set<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(LARKSPUR_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    CollectFaceNames(nlohmann::json::parse(in), names);
  }
  EXPECT_GE(names.size(), 3u) << "the example forms' fonts were not found";
  // The default font, the program's labels, the names with a substitute, the bundled families as
  // forms may spell them, and names that fall back.
  names.insert({"MS Sans Serif", "Tahoma", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2",
                "Arial", "Helvetica", "System", "Verdana", "Times New Roman", "Times", "MS Serif",
                "Courier New", "Courier", "courier new", "Liberation Sans", "liberation sans",
                "LiberationSans", "Liberation  Serif", "Liberation Mono", "DejaVu Sans",
                "dejavusans", "No Such Face 123", "", "\xC9t\xE9"});
  for (const text::BundledFace& face : text::BundledFaces()) names.insert(std::string(face.family));
  return names;
}

TEST(FontBundle, ResolvesAsFontconfigDoes) {
  for (const std::string& name : FaceNamesToCheck()) {
    for (const bool bold : {false, true}) {
      for (const bool italic : {false, true}) {
        SCOPED_TRACE("\"" + name + "\"" + (bold ? " bold" : "") + (italic ? " italic" : ""));
        const text::FaceMatch& native = text::ResolveFace(name, bold, italic);
        const text::FaceMatch bundled = text::MatchBundledFace(name, bold, italic, "/fonts");
        EXPECT_EQ(BaseName(bundled.file), BaseName(native.file));
        EXPECT_EQ(bundled.file, "/fonts/" + BaseName(bundled.file));
        EXPECT_EQ(bundled.family, native.family);
        EXPECT_EQ(bundled.style, native.style);
        EXPECT_EQ(bundled.index, native.index);
        EXPECT_EQ(bundled.bold, native.bold);
        EXPECT_EQ(bundled.italic, native.italic);
      }
    }
  }
}

// Every bundled file is one that fontconfig would pick for its own family and style.
TEST(FontBundle, EveryFaceIsFontconfigsChoiceForItsStyle) {
  for (const text::BundledFace& face : text::BundledFaces()) {
    SCOPED_TRACE(std::string(face.file));
    const text::FaceMatch& native = text::ResolveFace(face.family, face.bold, face.italic);
    EXPECT_EQ(BaseName(native.file), face.file);
  }
}

}  // namespace
}  // namespace larkspur::texttest
