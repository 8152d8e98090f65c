// The form being designed.
//
// The model is a loaded form file: a headless form whose buttons are real Button instances that
// paint themselves but never receive input (design mode: the designer owns the mouse and the
// keyboard). Every change goes through this class, and every change can be captured as form-file
// text, which is what undo, redo, the clipboard and saving all work with.
#pragma once

#include <filesystem>
#include <optional>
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
  // The whole form as form-file text, and back (undo and redo). Picture paths in it do not
  // depend on the form's folder, so a step taken before a Save As into another folder still
  // restores the same pictures. Restore keeps the file name.
  std::string Snapshot();
  void Restore(std::string_view text);
  // Saves atomically; a failure (formfile::FormFileError) leaves the previous file as it was.
  void Save(const std::filesystem::path& file);

  // ---- Buttons -------------------------------------------------------------------------------
  // Buttons in z-order, bottom first.
  std::vector<headless::Site*> Buttons() const { return doc_.form->Sites(); }
  headless::Site* Find(std::string_view name) const;
  // "Command1", "Command2", ...: the first that no button has.
  std::string NextFreeName() const;
  // A new instance named NextFreeName(): its caption starts as that name.
  headless::Site& AddButton(const Rect& bounds);
  void Remove(headless::Site& site);
  void SetBounds(headless::Site& site, const Rect& bounds);
  static Rect Bounds(const headless::Site& site);
  // Renames through the form's text, since a site's name is fixed when it is made; false when
  // the name is empty or taken.
  bool Rename(std::string_view from, const std::string& to);

  // ---- The clipboard -------------------------------------------------------------------------
  // The named buttons as a form file of their own (so pasting into a text editor shows them).
  std::string Copy(const std::vector<std::string>& names);
  // Adds the buttons of a copied form file, renaming those whose names are taken and moving
  // them by `offset` pixels; returns their names, or nothing when the text holds no buttons.
  std::optional<std::vector<std::string>> Paste(std::string_view text, int offset);

  // ---- The form's own properties -------------------------------------------------------------
  void SetFormSize(int width, int height) { doc_.form->Resize(width, height); }
  void SetFormFont(FontRef font) { doc_.form->SetFont(std::move(font)); }
  void SetFormBackColor(OLE_COLOR color) { doc_.form->SetBackColor(color); }
  void SetDefault(headless::Site* site) { doc_.form->SetDefault(site); }
  void SetCancel(headless::Site* site) { doc_.form->SetCancel(site); }

 private:
  std::string DisplayName() const;
  std::string TextIn(const std::filesystem::path& folder);
  void LoadIn(std::string_view text, const std::filesystem::path& folder);

  formfile::FormDocument doc_;
  std::filesystem::path file_;
  // Names to sites, made when first asked for after the buttons changed: the views look up
  // every selected button by name, and a form's own search is linear.
  mutable std::unordered_map<std::string, headless::Site*> index_;
  mutable bool indexed_ = false;
};

}  // namespace larkspur::designer
