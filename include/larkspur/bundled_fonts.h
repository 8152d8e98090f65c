/// @file
/// The fonts a build without fontconfig carries (the browser build): which of their files a face
/// name resolves to, so that a host can fetch exactly the files a form will draw with before it
/// opens the form. Face names resolve as on the native build (its substitutions, then the sans
/// fallbacks), and every bundled family has all four styles.
#pragma once

#include <string>
#include <string_view>

#include <larkspur/export.h>

namespace larkspur {

/// The folder of the build's file system that holds the bundled files ("/fonts").
LARKSPUR_API std::string_view BundledFontFolder();

/// The name of the bundled file (inside BundledFontFolder) that `faceName` in that style draws
/// with ("LiberationSans-Bold.ttf").
LARKSPUR_API std::string BundledFontFile(std::string_view faceName, bool bold, bool italic);

}  // namespace larkspur
