/// @file
/// A form file as plain data, which every host builds its form from: the form's size, font,
/// back colour, default and cancel buttons, and its controls with their names, geometry, tab
/// places, saved properties and the states the file asks for.
///
/// Reading checks the whole file, every property value included (its pictures decoded once for
/// the form, within one pixel budget), and stops at the first fault with one FormFileError
/// naming the file, the control and the key; a host that builds from a description then meets
/// no fault of the file's. Positions and sizes stay as the file gives them, pixels at 96 dpi,
/// and the reading resolution only decides which forms are too large; a host scales them to its
/// own with ScaleDesignLength (larkspur/resolution.h).
///
/// @code{.cpp}
///   const FormDescription d = ReadFormDescription("dialog.json");
///   for (size_t i : d.TabOrder()) { const ControlDescription& c = d.controls[i]; ... }
/// @endcode
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <larkspur/export.h>
#include <larkspur/formfile/errors.h>
#include <larkspur/formfile/json_store.h>
#include <larkspur/ole.h>
#include <larkspur/property_bag.h>

namespace larkspur::formfile {

/// The "type" of a Button in a form file.
inline constexpr std::string_view kButtonType = "Larkspur.Button";

/// What the "state" object of a control asks for.
struct ControlState {
  bool hover = false;    ///< the pointer rests over the control
  bool pressed = false;  ///< the primary mouse button is held down on it
  bool focus = false;    ///< it has the focus
  /// Whether any state is asked for.
  bool Any() const { return hover || pressed || focus; }
  /// Compares every state.
  friend bool operator==(const ControlState&, const ControlState&) = default;
};

/// How a form is read (and, by LoadForm, loaded).
struct LoadOptions {
  /// Picture paths may be absolute or lead out of the form's folder.
  bool allowOutsidePictures = false;
  /// The form's resolution, 72 to 480. The file's positions and sizes are pixels at 96 dpi and
  /// are scaled to it (larkspur/resolution.h); saving writes them back at 96 dpi.
  int dpi = 96;
  /// LoadForm: show every site after loading it (a hidden site is neither drawn nor reachable
  /// by input).
  bool show = true;
  /// The pixels all pictures of the form may hold once decoded, each distinct file or embedded
  /// data counted once; the picture that goes past it ends the reading.
  int64_t pixelBudget = kMaxFormPixels;
};

/// One control of a form file.
struct LARKSPUR_API ControlDescription {
  std::string type{kButtonType};  ///< "Larkspur.Button"
  std::string name;               ///< unique in the form
  /// The place and size, pixels at 96 dpi.
  ///@{
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  ///@}
  std::optional<int> tabIndex;  ///< the file's place in the tab order, when it gives one
  /// The saved properties, converted as the control reads them (colours, choices, fonts,
  /// pictures); what the file leaves out is absent, and the control takes its default.
  MemoryPropertyBag properties;
  ControlState state;  ///< the file's "state" object

  /// The properties for one control to load: a copy whose fonts are the control's own, as a
  /// button changes the font object it holds.
  MemoryPropertyBag PropertiesToLoad() const;
};

/// A whole form file.
struct LARKSPUR_API FormDescription {
  std::filesystem::path file;  ///< as read; empty for a form parsed from text
  std::string fileName;        ///< the name messages use
  /// The size, pixels at 96 dpi.
  ///@{
  int width = 0;
  int height = 0;
  ///@}
  FontRef font;  ///< the form's font ("MS Sans Serif" 8.25 pt unless the file says); may be null
  OLE_COLOR backColor = 0x8000000F;  ///< the background colour
  /// The default and the cancel button by name; empty for none.
  ///@{
  std::string defaultButton;
  std::string cancelButton;
  ///@}
  std::vector<ControlDescription> controls;  ///< in the file's order, which is the z-order

  /// The controls' indices in tab order: the file's order, each control with a tabIndex then
  /// moved to that place, in ascending places (a later one of the same place goes before).
  std::vector<size_t> TabOrder() const;
  /// The control of that name; null when there is none.
  const ControlDescription* Find(std::string_view name) const;
};

/// Reads and checks a form file.
LARKSPUR_API FormDescription ReadFormDescription(const std::filesystem::path& file,
                                                 const LoadOptions& options = {});
/// Checks a form's text; picture paths are relative to `folder`, and messages name `fileName`.
LARKSPUR_API FormDescription ParseFormDescription(std::string_view text,
                                                  const std::filesystem::path& folder,
                                                  const std::string& fileName = "form",
                                                  const LoadOptions& options = {});

}  // namespace larkspur::formfile
