// What the fuzz targets share: a private scratch folder and drawing-object accounting.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "larkspur/formfile.h"
#include "larkspur/headless/form.h"

#include "platform/objects.h"

namespace larkspur::fuzz {

// A folder of this process's own, made on first use and removed at exit.
const std::filesystem::path& ScratchFolder();

// Writes `bytes` to `file`; throws InvariantBroken when it cannot (the target cannot run).
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// Whether LARKSPUR_FUZZ_LENIENT (a comma-separated list) names `rule`: a run past a fault
// already known does not stop at it. The rules: "errors" (only FormFileError comes out of
// loading a form) and "resave" (a saved form loads again and saves to the same bytes).
bool Lenient(std::string_view rule);

// The "state" objects of a loaded form, to save it with.
formfile::SaveOptions StatesOf(const formfile::FormDocument& document);

// Saves the form (with `states`), loads the text again and saves that with the states it read:
// the load must succeed and the two texts must be equal ("resave"). Returns the loaded form, or
// a document without a form when the save refused it with a FormFileError (no fault) or a
// lenient rule broke.
formfile::FormDocument SavesAndLoadsAgain(headless::Form& form,
                                          const formfile::SaveOptions& states = {});

// Checks that the live drawing objects are what they were when it was made.
class ObjectsUnchanged {
 public:
  ObjectsUnchanged() : before_(platform::LiveObjects()) {}
  void Check(const char* when) const;

 private:
  platform::ObjectCounts before_;
};

}  // namespace larkspur::fuzz
