// What the WebAssembly program needs besides its main in Node.js: a usual umask, and, for the web
// tests, which case of the gallery a pixel belongs to, so that a difference from the native
// gallery is named by its case.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <string>

#include "tools/commands.h"

namespace {

// The runtime starts with a umask of 0777, which would make every file the program writes
// unreadable and every folder unusable; a process on a POSIX system starts with 022.
[[gnu::constructor]] void StartWithTheUsualUmask() {
  ::umask(022);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* larkspur_gallery_case_at(int x, int y) {
  static std::string name;
  name = larkspur::cli::GalleryCaseAt(x, y);
  return name.c_str();
}
