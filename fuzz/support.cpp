/*
 * Gives the fuzz targets a scratch folder, a save-and-reload check and a count of live drawing
 * objects. A broken rule surfaces as InvariantBroken, except where the lenient list excuses it.
 * The folder and that list are set up on first use and kept for the life of the process.
 */
#include "fuzz/support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "fuzz/targets.h"

namespace larkspur::fuzz {
namespace fs = std::filesystem;

namespace {

fs::path MakeScratch() {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "larkspur-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the name of the folder made.
  Require(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder in " + pattern);
  return pattern;
}

}  // namespace

const fs::path& ScratchFolder() {
  static const fs::path folder = MakeScratch();
  static const bool removeAtExit = [] {
    // Registered after folder is constructed, so at exit it runs before folder is destroyed and
    // can still read the path.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder, ec);
    });
    return true;
  }();
  (void)removeAtExit;
  return folder;
}

void WriteFile(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  out.close();
  Require(bool(out), "cannot write " + file.string());
}

bool Lenient(std::string_view rule) {
  static const std::string lenient = [] {
    const char* value = std::getenv("LARKSPUR_FUZZ_LENIENT");
    // Commas at both ends make the search match whole names: "save" is not found in ",resave,".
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

formfile::FormDocument SavesAndLoadsAgain(headless::Form& form,
                                          const formfile::SaveOptions& states) {
  std::string saved;
  try {
    saved = formfile::FormToJson(form, ScratchFolder(), states);
  } catch (const formfile::FormFileError&) {
    return {};
  }
  formfile::FormDocument loaded;
  try {
    loaded = formfile::ParseForm(saved, ScratchFolder(), "saved.json");
  } catch (const std::exception& e) {
    if (Lenient("resave")) return {};
    throw InvariantBroken(std::string("a saved form does not load: ") + e.what() + "\n" + saved);
  }
  // Saved with the states the load read, not the caller's, so a state lost in loading shows as a
  // difference.
  const std::string again = formfile::FormToJson(*loaded.form, ScratchFolder(), StatesOf(loaded));
  if (again != saved) {
    if (Lenient("resave")) return {};
    throw InvariantBroken("saving a loaded saved form changed it:\n" + saved + "\n" + again);
  }
  return loaded;
}

void ObjectsUnchanged::Check(const char* when) const {
  const platform::ObjectCounts now = platform::LiveObjects();
  // Equality catches a drop in the counts as well as a leak.
  Require(now == before_, std::string(when) + ": drawing objects were " +
                              platform::Describe(before_) + ", now " + platform::Describe(now));
}

}  // namespace larkspur::fuzz
