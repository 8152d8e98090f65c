/// @file
/// What assistive technology is told of a button, alike on every host: its name is the caption
/// as it reads without access-key marks, and its shortcut the first access key with Alt.
#pragma once

#include <string>

#include <larkspur/export.h>
#include <larkspur/types.h>

namespace larkspur {

/// The caption without its access-key marks: each '&' that marks the next character is left
/// out, and "&&" reads as one '&' ("Save &As" reads "Save As", "Fish && Chips" "Fish & Chips").
LARKSPUR_API String AccessibleName(StringView caption);

/// The shortcut of a button whose access keys (Host::AccessKeys) are `accessKeys`: Alt with the
/// first of them as a capital ("Alt+O"); empty when there is none.
LARKSPUR_API std::string AccessibleShortcut(StringView accessKeys);

}  // namespace larkspur
