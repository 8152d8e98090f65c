// What the fuzz targets share: a private scratch folder and drawing-object accounting.
#pragma once

#include <filesystem>
#include <string>

#include "platform/objects.h"

namespace larkspur::fuzz {

// A folder of this process's own, made on first use and removed at exit.
const std::filesystem::path& ScratchFolder();

// Writes `bytes` to `file`; throws InvariantBroken when it cannot (the target cannot run).
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// Checks that the live drawing objects are what they were when it was made.
class ObjectsUnchanged {
 public:
  ObjectsUnchanged() : before_(platform::LiveObjects()) {}
  void Check(const char* when) const;

 private:
  platform::ObjectCounts before_;
};

}  // namespace larkspur::fuzz
