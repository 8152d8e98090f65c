// The fonts a build without fontconfig brings with it, and how face names resolve among them.
//
// The browser build has neither fontconfig nor the system's fonts. It carries the Debian fonts
// that fontconfig picks on the native build for the face names forms use (platform/
// font_bundle.inc), in one folder of its own file system, and resolves a face name among them as
// fontconfig does on the native build: the name's substitute or the name itself, then the sans
// fallbacks, compared as fontconfig compares family names (ignoring case and spaces). So a form
// draws the same pixels in both builds.
//
// A family installed on a native system but not bundled (say "DejaVu Serif") resolves to the sans
// fallback here: such names draw differently in the two builds.
#pragma once

#include <span>
#include <string_view>

#include "platform/text.h"

namespace larkspur::platform::text {

// The families tried after the requested one, in order, so that an unknown name still finds a
// sans face and the choice does not depend on fontconfig's generic fallback (which the bundle
// does not have).
inline constexpr const char* kFallbackFamilies[] = {"Liberation Sans", "DejaVu Sans", "sans-serif"};

struct BundledFace {
  std::string_view family;  // as fontconfig reports the file's family
  std::string_view style;   // and its style
  std::string_view file;    // the file's name inside the bundle's folder
  bool bold;
  bool italic;
};

std::span<const BundledFace> BundledFaces();

// Where the browser build's file system holds the bundled files.
inline constexpr std::string_view kBundleFolder = "/fonts";

// The face of the bundle a name and style resolve to, its file inside `folder`. Every bundled
// family has all four styles, so the match always has the style asked for.
FaceMatch MatchBundledFace(std::string_view faceName, bool bold, bool italic,
                           std::string_view folder = kBundleFolder);

}  // namespace larkspur::platform::text
