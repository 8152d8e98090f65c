#include "fuzz/support.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include "fuzz/targets.h"

namespace larkspur::fuzz {
namespace fs = std::filesystem;

namespace {

std::string Describe(const platform::ObjectCounts& c) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%d contexts, %d screen contexts, %d bitmaps, %d pens, %d brushes, %d fonts, "
                "%d palettes, %d icons",
                c.dcs, c.screenDcs, c.bitmaps, c.pens, c.brushes, c.fonts, c.palettes, c.icons);
  return text;
}

fs::path MakeScratch() {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "larkspur-fuzz-XXXXXX").string();
  Require(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder in " + pattern);
  return pattern;
}

}  // namespace

const fs::path& ScratchFolder() {
  static const fs::path folder = MakeScratch();
  static const bool removeAtExit = [] {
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
  out.close();
  Require(bool(out), "cannot write " + file.string());
}

void ObjectsUnchanged::Check(const char* when) const {
  const platform::ObjectCounts now = platform::LiveObjects();
  Require(now == before_, std::string(when) + ": drawing objects were " + Describe(before_) +
                              ", now " + Describe(now));
}

}  // namespace larkspur::fuzz
