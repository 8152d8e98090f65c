// The form being designed.
//
// The model is a loaded form file: a headless form whose buttons are real Button instances that
// paint themselves but never receive input (design mode: the designer owns the mouse and the
// keyboard). Every change goes through this class, and every change can be captured as form-file
// text, which is what undo, redo, the clipboard and saving all work with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <larkspur/formfile.h>
#include <larkspur/headless/form.h>

namespace larkspur::designer {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What a form file accepts for a button's place and size.
inline constexpr int kMaxPlace = 32767;
inline constexpr int kMaxSide = 16384;
// The smallest form the designer makes.
inline constexpr int kMinFormSide = 16;

// Where a picture copied into `folder` goes: its own name, or when a different file already
// has that name, the first free "name-2.ext", "name-3.ext", ...; a file of the same content is
// reused.
std::filesystem::path CopyTarget(const std::filesystem::path& picture,
                                 const std::filesystem::path& folder);

class Document {
 public:
  // A new form of 320 x 240 with no buttons and no file.
  Document();
  // Opens a form file; throws formfile::FormFileError.
  explicit Document(const std::filesystem::path& file);

  headless::Form& form() { return *doc_.form; }
  const std::filesystem::path& File() const { return file_; }
  // The folder picture paths are relative to: the file's, or the working folder for a new form.
  std::filesystem::path Folder() const;

  // ---- Whole-form text -----------------------------------------------------------------------
  // The whole form as one line of form-file text, and back (undo and redo). Picture paths in it
  // do not depend on the form's folder, so a step taken before a Save As into another folder
  // still restores the same pictures. Restore keeps the file name.
  std::string Snapshot();
  void Restore(std::string_view text);
  // Saves atomically; a failure (formfile::FormFileError) leaves the previous file as it was.
  // Pictures chosen to be copied into the form's folder are copied first, those the form still
  // shows only.
  void Save(const std::filesystem::path& file);
  // Whether another program changed the file since it was opened or last saved here (its size,
  // time and contents); false when there is no file, or it is gone.
  bool ChangedOnDisk() const;

  // ---- Buttons -------------------------------------------------------------------------------
  // Buttons in z-order, bottom first.
  std::vector<headless::Site*> Buttons() const { return doc_.form->Sites(); }
  headless::Site* Find(std::string_view name) const;
  // "Command1", "Command2", ...: the first that no button has.
  std::string NextFreeName() const;
  // A new instance named NextFreeName(): its caption starts as that name.
  headless::Site& AddButton(const Rect& bounds);
  void Remove(headless::Site& site);
  // Within what a form file accepts; a size larger than a surface may be keeps the last size.
  void SetBounds(headless::Site& site, const Rect& bounds);
  static Rect Bounds(const headless::Site& site);
  // Renames through the form's text, since a site's name is fixed when it is made; false when
  // the name is empty or taken. The default and cancel buttons keep their roles.
  bool Rename(std::string_view from, const std::string& to);
  // The button that reaches furthest right and the one furthest down (null when there are
  // none): the form cannot be made smaller than they reach.
  struct Extent {
    int right = 0, bottom = 0;
    headless::Site* rightmost = nullptr;
    headless::Site* lowest = nullptr;
  };
  Extent ButtonsExtent() const;

  // ---- The clipboard -------------------------------------------------------------------------
  // The named buttons as a form file of their own (so pasting into a text editor shows them);
  // it names the default and the cancel button when they are among them.
  std::string Copy(const std::vector<std::string>& names);
  // Adds the buttons of a copied form file, renaming those whose names are taken and moving
  // them by `offset` pixels; returns their names, or nothing when the text holds no buttons.
  // A pasted button that was the default (or cancel) button becomes it again when the form has
  // none; a copy pasted beside the form's own default button is an ordinary button. Throws
  // formfile::FormFileError (naming "the clipboard") for text the loader refuses, and for a
  // place that the offset would take out of range, naming the value as written.
  std::optional<std::vector<std::string>> Paste(std::string_view text, int offset);

  // ---- Pictures ------------------------------------------------------------------------------
  // A picture file from outside the form's folder that a save copies into the folder (when the
  // form still shows it), instead of embedding it.
  void CopyOnSave(const std::filesystem::path& picture);

  // ---- The form's own properties -------------------------------------------------------------
  void SetFormSize(int width, int height) { doc_.form->Resize(width, height); }
  void SetFormFont(FontRef font) { doc_.form->SetFont(std::move(font)); }
  void SetFormBackColor(OLE_COLOR color) { doc_.form->SetBackColor(color); }
  void SetDefault(headless::Site* site) { doc_.form->SetDefault(site); }
  void SetCancel(headless::Site* site) { doc_.form->SetCancel(site); }

 private:
  struct Stamp {
    bool exists = false;
    uintmax_t size = 0;
    std::filesystem::file_time_type time;
    size_t hash = 0;
  };
  static Stamp StampOf(const std::filesystem::path& file, bool withHash);
  std::string DisplayName() const;
  std::string TextIn(const std::filesystem::path& folder, int indent);
  void LoadIn(std::string_view text, const std::filesystem::path& folder);
  void CopyPicturesInto(const std::filesystem::path& folder);

  formfile::FormDocument doc_;
  std::filesystem::path file_;
  Stamp stamp_;  // of the file as this document last read or wrote it
  std::set<std::filesystem::path> copyOnSave_;
  // Names to sites, made when first asked for after the buttons changed: the views look up
  // every selected button by name, and a form's own search is linear.
  mutable std::unordered_map<std::string, headless::Site*> index_;
  mutable bool indexed_ = false;
};

}  // namespace larkspur::designer
