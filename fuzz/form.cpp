// Form files: whatever the bytes, loading either gives a form or one FormFileError; a loaded form
// saves to a file that loads again and saves to the same bytes.
#include <nlohmann/json.hpp>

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
    formfile::FormDocument second =
        fuzz::SavesAndLoadsAgain(*first.form, fuzz::StatesOf(first));
    if (!second.form) return 0;

    formfile::ApplyStates(second);
    second.form->Advance(120);  // a fade step or two
    (void)second.form->Compose();
  }
  objects.Check("after the forms were gone");
  return 0;
}
