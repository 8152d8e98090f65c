/// @file
/// Form files: a headless form and its buttons as one JSON document.
///
/// The file read as plain data, which every host builds from, is a FormDescription
/// (larkspur/formfile/description.h); this header loads it into a headless form (include
/// <larkspur/headless/form.h> to use the form) and saves a headless form.
///
/// @verbatim
///   {"form": {"width": 240, "height": 80, "font": {...}, "backColor": 2147483663,
///             "default": "OK"},
///    "controls": [{"type": "Larkspur.Button", "name": "OK", "left": 10, "top": 10,
///                  "width": 100, "height": 28, "properties": {...}, "state": {"hover": true}}]}
/// @endverbatim
///
/// "properties" holds the control's persisted keys (formfile/json_store.h has the spelling of
/// each kind of value); "state" is no part of the control's data: it asks for hover, press or
/// focus to be brought about through real input after loading (ApplyStates).
///
/// Loading stops at the first fault and throws one FormFileError naming the file, the control
/// and the key. Saving writes a temporary file beside the target and renames it over the target,
/// so a failed save leaves the previous file as it was; a symbolic link at the target is followed
/// (the file it names is replaced, the link stays), a character device or FIFO is written into,
/// and any other kind of file is refused. Only regular files are loaded.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <larkspur/button.h>
#include <larkspur/export.h>
#include <larkspur/formfile/description.h>
#include <larkspur/formfile/errors.h>
#include <larkspur/formfile/json_store.h>

namespace larkspur::headless {
class Form;
class Site;
}  // namespace larkspur::headless

namespace larkspur::formfile {

/// A loaded form: the headless form with one site per control, in the file's order (which is
/// also the z-order and the tab order), and the states the file asks for.
struct LARKSPUR_API FormDocument {
  FormDocument();
  ~FormDocument();
  /// Movable, not copyable: the document owns its form.
  ///@{
  FormDocument(FormDocument&&) noexcept;
  FormDocument& operator=(FormDocument&&) noexcept;
  ///@}

  std::unique_ptr<headless::Form> form;  ///< the loaded form
  std::filesystem::path file;  ///< as given to LoadForm; empty for a form parsed from text
  /// One control of the file.
  struct Entry {
    headless::Site* site = nullptr;  ///< its site on the form
    ControlState state;              ///< the state the file asks for
  };
  std::vector<Entry> controls;  ///< in the file's order

  /// The site of a control by name; null when there is none.
  headless::Site* Find(std::string_view name) const;
  /// The button of a control; throws FormFileError when there is none of that name.
  Button& button(std::string_view name) const;
};

/// Reads and loads a form file.
LARKSPUR_API FormDocument LoadForm(const std::filesystem::path& file,
                                   const LoadOptions& options = {});
/// Loads a form that was read already, at the resolution and with the showing `options` ask
/// for; a control the form refuses (a host call failing, on a form with failure injection)
/// throws FormFileError naming it.
LARKSPUR_API FormDocument LoadForm(const FormDescription& description,
                                   const LoadOptions& options = {});
/// Loads a form from its text; picture paths are relative to `folder`, and messages name
/// `fileName`.
LARKSPUR_API FormDocument ParseForm(std::string_view text, const std::filesystem::path& folder,
                                    const std::string& fileName = "form",
                                    const LoadOptions& options = {});

/// How FormToJson and SaveForm write a form.
struct SaveOptions {
  int indent = 2;  ///< spaces per level; negative: one line
  /// A picture from a file that the saved form could not name without leading out of its
  /// folder is embedded; with this, its path is written as it is (and the form then loads only
  /// with LoadOptions::allowOutsidePictures).
  bool allowOutsidePictures = false;
  /// "state" objects to write, by control name (FormDocument's are used by its overload).
  std::map<std::string, ControlState, std::less<>> states;
};

/// A form as any host holds it, for saving: what a FormDescription reads, with each control's
/// properties written by the control itself.
struct FormToWrite {
  /// The size, pixels at 96 dpi.
  ///@{
  int width = 0;
  int height = 0;
  ///@}
  FontRef font;                      ///< null: the form has none
  OLE_COLOR backColor = 0x8000000F;  ///< the background colour
  /// The default and the cancel button by name; empty for none.
  ///@{
  std::string defaultButton;
  std::string cancelButton;
  ///@}
  /// One control, in z-order (the file's order).
  struct Control {
    std::string name;  ///< unique in the form
    /// The place and size, pixels at 96 dpi.
    ///@{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    ///@}
    std::optional<int> tabIndex;  ///< written when the tab order is not the file's order
    /// Writes the control's properties (WriteProperties through its site).
    std::function<void(PropertyBag&)> save;
    ControlState state;  ///< the "state" object to write (SaveOptions::states wins)
  };
  std::vector<Control> controls;  ///< bottom first
};

/// The form as JSON text, its picture paths relative to `folder`; each control's `save` is
/// called once. Throws FormFileError naming the control and the key on any fault.
LARKSPUR_API std::string FormToJson(const FormToWrite& form, const std::filesystem::path& folder,
                                    const SaveOptions& options = {},
                                    const std::string& fileName = "form");
/// The form as JSON text, its picture paths relative to `folder`. Every site must hold a
/// Button; WriteProperties of each is called once.
LARKSPUR_API std::string FormToJson(headless::Form& form, const std::filesystem::path& folder,
                                    const SaveOptions& options = {},
                                    const std::string& fileName = "form");
/// Writes the form (or a loaded document, with its states) to `file` atomically; throws
/// FormFileError (and leaves `file` untouched) on any failure.
///@{
LARKSPUR_API void SaveForm(headless::Form& form, const std::filesystem::path& file,
                           const SaveOptions& options = {});
LARKSPUR_API void SaveForm(const FormDocument& document, const std::filesystem::path& file,
                           SaveOptions options = {});
///@}
/// The text SaveForm writes to `file`, for a caller that puts it in place itself (with other
/// outputs of the same run); throws FormFileError as SaveForm does.
LARKSPUR_API std::string SaveText(const FormDocument& document, const std::filesystem::path& file,
                                  SaveOptions options = {});

/// Brings one control into a state through real input: focus; then the pointer to its centre;
/// for hover the clock runs until a hover tick has seen the pointer; for pressed the primary
/// button goes down (which also gives the focus), and without hover the pointer then leaves
/// with the button held (the capture keeps the press) and the clock runs until a hover tick has
/// seen it leave. A disabled or hidden control takes none of these, as with real input.
LARKSPUR_API void ApplyState(headless::Form& form, headless::Site& site, const ControlState& state);

/// Applies every control's state in the file's order, with `overrides` (by control name)
/// replacing the file's state of a control. There is one pointer and one primary button: a
/// later hover or press takes them from an earlier one, exactly as a user's would. An override
/// naming no control throws FormFileError.
LARKSPUR_API void ApplyStates(
    FormDocument& document, const std::map<std::string, ControlState, std::less<>>& overrides = {});

}  // namespace larkspur::formfile
