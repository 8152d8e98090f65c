// The version compiled into the library, for programs to compare with the headers they used.
#include <larkspur/version.h>

namespace larkspur {

std::string_view LibraryVersion() {
  return LARKSPUR_VERSION_STRING;
}

}  // namespace larkspur
