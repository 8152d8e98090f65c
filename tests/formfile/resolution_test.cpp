// Form files at another resolution: the geometry is scaled on loading and written back at 96
// dpi on saving.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "larkspur/formfile.h"
#include "larkspur/headless/form.h"
#include "larkspur/resolution.h"

namespace larkspur::formfile {
namespace {

using nlohmann::json;

// Odd lengths, so that a scale of 3/4 meets two of them in one pixel length.
constexpr const char* kForm = R"({"form": {"width": 241, "height": 97}, "controls": [
  {"type": "Larkspur.Button", "name": "OK", "left": 31, "top": 57, "width": 85, "height": 27},
  {"type": "Larkspur.Button", "name": "Cancel", "left": -3, "top": 2, "width": 1, "height": 3}]})";

// The defaulted operator== compares the four lengths together, so one expectation covers a
// control's whole place and size.
struct Geometry {
  int left, top, width, height;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};
Geometry Of(const headless::Site& s) {
  return {s.Left(), s.Top(), s.Width(), s.Height()};
}
// The index is the position in the saved "controls" array, which follows the order in kForm: 0 is
// OK, 1 is Cancel. Indexing a const json needs the key to exist, so a missing one is a broken
// precondition here, not a null.
Geometry Saved(const json& saved, size_t index) {
  const json& c = saved["controls"][index];
  return {c["left"].get<int>(), c["top"].get<int>(), c["width"].get<int>(), c["height"].get<int>()};
}

TEST(FormFileResolution, GeometryIsScaledOnLoadingAndWrittenBackAt96) {
  for (int dpi = gdi::kMinFormDpi; dpi <= gdi::kMaxDpi; dpi += 4) {
    SCOPED_TRACE(dpi);
    FormDocument doc = ParseForm(kForm, ".", "form.json", {.dpi = dpi});
    // Expected pixels come from ScaleDesignLength itself, so the loop checks that loading agrees
    // with it, not how it rounds.
    const auto s = [dpi](int length) { return ScaleDesignLength(length, dpi); };
    EXPECT_EQ(doc.form->Width(), s(241));
    EXPECT_EQ(doc.form->Height(), s(97));
    EXPECT_EQ(Of(*doc.Find("OK")), (Geometry{s(31), s(57), s(85), s(27)}));
    EXPECT_EQ(Of(*doc.Find("Cancel")), (Geometry{s(-3), s(2), s(1), s(3)}));

    // Below 96 dpi several design lengths share one pixel length, so pixels alone could not give
    // back 241 or 1 exactly. An untouched form must still save its original numbers.
    const json saved = json::parse(FormToJson(*doc.form, "."));
    EXPECT_EQ(saved["form"]["width"], 241);
    EXPECT_EQ(saved["form"]["height"], 97);
    EXPECT_EQ(Saved(saved, 0), (Geometry{31, 57, 85, 27}));
    EXPECT_EQ(Saved(saved, 1), (Geometry{-3, 2, 1, 3}));
  }
}

TEST(FormFileResolution, AControlMovedAtAnotherResolutionIsSavedWhereItNowIs) {
  FormDocument doc = ParseForm(kForm, ".", "form.json", {.dpi = 192});
  headless::Site& ok = *doc.Find("OK");
  // 192 dpi is twice 96, so the saved numbers are half of these: 100, 40, 64, 54 become 50, 20,
  // 32, 27.
  ok.Move(100, 40);
  ok.Resize(64, 54);
  doc.form->Resize(300, 200);
  const json saved = json::parse(FormToJson(*doc.form, "."));
  EXPECT_EQ(Saved(saved, 0), (Geometry{50, 20, 32, 27}));
  EXPECT_EQ(saved["form"]["width"], 150);
  EXPECT_EQ(saved["form"]["height"], 100);
  EXPECT_EQ(Saved(saved, 1), (Geometry{-3, 2, 1, 3}));
}

TEST(FormFileResolution, RefusesResolutionsOutOfRangeAndFormsTooLargeAtTheirs) {
  for (int dpi : {71, 481})
    EXPECT_THROW(ParseForm(kForm, ".", "form.json", {.dpi = dpi}), FormFileError);
  // 4000 units make 4000 * 384 / 96 = 16000 pixels, under the limit of 16384, but 20000 at 480
  // dpi.
  const std::string wide = R"({"form": {"width": 4000, "height": 10}})";
  EXPECT_NO_THROW(ParseForm(wide, ".", "wide.json", {.dpi = 384}));
  try {
    ParseForm(wide, ".", "wide.json", {.dpi = 480});
    ADD_FAILURE() << "a form of 20000 pixels was loaded";
  } catch (const FormFileError& e) {
    EXPECT_NE(std::string(e.what()).find("larger than 16384 pixels a side at 480 dpi"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace larkspur::formfile
