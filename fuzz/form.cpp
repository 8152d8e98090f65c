// Form files: whatever the bytes, loading either gives a form or one FormFileError; a loaded form
// saves to a file that loads again and saves to the same bytes.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "larkspur/formfile.h"

namespace larkspur::fuzz {
namespace {

using Json = nlohmann::json;

// Every site owns a surface of its size and the form is composed whole, so a form of a few
// huge controls needs gigabytes; such forms are valid and only slow, so they are left out here.
constexpr int64_t kMaxPixels = int64_t(1) << 22;
constexpr size_t kMaxControls = 64;

int64_t Area(const Json& object) {
  if (!object.is_object()) return 0;
  const auto w = object.find("width"), h = object.find("height");
  if (w == object.end() || h == object.end() || !w->is_number() || !h->is_number()) return 0;
  const double area = std::abs(w->get<double>()) * std::abs(h->get<double>());
  return area > double(kMaxPixels) ? kMaxPixels + 1 : int64_t(area);
}

// Whether the form is small enough to fuzz. Only the top levels are kept while reading.
bool SmallEnough(std::string_view text) {
  const Json doc = Json::parse(
      text, [](int depth, Json::parse_event_t, Json&) { return depth <= 3; },
      /*allow_exceptions=*/false);
  if (!doc.is_object()) return true;  // the loader refuses it
  int64_t total = 0;
  if (const auto form = doc.find("form"); form != doc.end()) total += Area(*form);
  if (const auto controls = doc.find("controls"); controls != doc.end() && controls->is_array()) {
    if (controls->size() > kMaxControls) return false;
    for (const Json& control : *controls) total += Area(control);
  }
  return total <= kMaxPixels;
}

// LARKSPUR_FUZZ_LENIENT names rules whose breaking is not reported, for a run that must not stop
// at a fault already known: "errors" (only FormFileError comes out of loading) and "resave" (a
// saved form loads again and saves to the same bytes).
bool Lenient(std::string_view rule) {
  static const std::string lenient = [] {
    const char* value = std::getenv("LARKSPUR_FUZZ_LENIENT");
    return "," + std::string(value ? value : "") + ",";
  }();
  return lenient.find("," + std::string(rule) + ",") != std::string::npos;
}

formfile::SaveOptions StatesOf(const formfile::FormDocument& document) {
  formfile::SaveOptions options;
  for (const auto& entry : document.controls)
    if (entry.state.Any()) options.states[entry.site->Name()] = entry.state;
  return options;
}

}  // namespace
}  // namespace larkspur::fuzz

int LarkspurFuzzForm(const uint8_t* data, size_t size) {
  using namespace larkspur;
  using fuzz::Require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!fuzz::SmallEnough(text)) return 0;
  const std::filesystem::path& folder = fuzz::ScratchFolder();
  const fuzz::ObjectsUnchanged objects;
  {
    formfile::FormDocument first;
    try {
      first = formfile::ParseForm(text, folder, "fuzz.json");
    } catch (const formfile::FormFileError& e) {
      Require(!e.reason.empty(), std::string("a refusal without a reason: ") + e.what());
      return 0;
    } catch (const std::exception& e) {
      if (fuzz::Lenient("errors")) return 0;
      throw fuzz::InvariantBroken(std::string("loading failed with a foreign error: ") + e.what());
    }
    const std::string saved = formfile::FormToJson(*first.form, folder, fuzz::StatesOf(first));
    formfile::FormDocument second;
    try {
      second = formfile::ParseForm(saved, folder, "saved.json");
    } catch (const std::exception& e) {
      if (fuzz::Lenient("resave")) return 0;
      throw fuzz::InvariantBroken(std::string("a saved form does not load: ") + e.what() + "\n" +
                                  saved);
    }
    const std::string again = formfile::FormToJson(*second.form, folder, fuzz::StatesOf(second));
    if (again != saved && !fuzz::Lenient("resave"))
      throw fuzz::InvariantBroken("saving a loaded saved form changed it:\n" + saved + "\n" + again);

    formfile::ApplyStates(second);
    second.form->Advance(120);  // a fade step or two
    (void)second.form->Compose();
  }
  objects.Check("after the forms were gone");
  return 0;
}
