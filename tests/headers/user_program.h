// What the program built with the window system's macros reports back to the test, in plain
// types, so the test's own headers never meet those macros.
#pragma once

#include <string>

namespace user_program {

struct Outcome {
  int clicks = 0;
  std::string caption;  // as read back through dispatch, UTF-8
  std::string libraryVersion;
  std::string headerVersion;
  int typeLibraryMajor = 0, typeLibraryMinor = 0;
  int headerMajor = 0, headerMinor = 0;
};

// Places a button on a headless form, sets its caption, clicks it and reads the caption back.
Outcome Run();

}  // namespace user_program
