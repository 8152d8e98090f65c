/*
 * Keeps the form under design as a loaded form document and edits it in two ways. Adding, removing
 * and moving buttons act on the live sites, while renaming, pasting and restoring go through the
 * form's JSON text and load it again with LoadIn. A reload replaces the sites, so pointers
 * obtained earlier stop being valid and callers find buttons again by name. Find answers from an
 * index of names that has to be marked stale whenever the set of sites changes.
 */
#include "tools/designer/document.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

namespace larkspur::designer {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::string_view kNewForm =
    R"({"form": {"width": 320, "height": 240}, "controls": []})";

// Design mode: nothing is shown as hovered, pressed or focused, and nothing receives input, so
// the file's "state" objects are kept for saving but never brought about.
formfile::LoadOptions DesignOptions() {
  formfile::LoadOptions options;
  options.show = true;
  return options;
}

}  // namespace

Document::Document() {
  doc_ = formfile::ParseForm(kNewForm, fs::current_path(), "new form", DesignOptions());
}

Document::Document(const fs::path& file) : file_(file) {
  doc_ = formfile::LoadForm(file, DesignOptions());
}

fs::path Document::Folder() const {
  if (file_.empty()) return fs::current_path();
  // Made absolute first, so a bare file name still yields a folder: form.json opened from /work
  // gives /work.
  const fs::path folder = fs::absolute(file_).parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

std::string Document::DisplayName() const {
  return file_.empty() ? "new form" : file_.filename().string();
}

std::string Document::TextIn(const fs::path& folder) {
  formfile::SaveOptions options;
  // Design mode does not apply the states, so they are passed along by name or the text would lose
  // them.
  for (const auto& entry : doc_.controls) options.states[entry.site->Name()] = entry.state;
  return formfile::FormToJson(*doc_.form, folder, options, DisplayName());
}

void Document::LoadIn(std::string_view text, const fs::path& folder) {
  formfile::LoadOptions options = DesignOptions();
  options.allowOutsidePictures = folder == fs::path("/");  // our own text, paths from the root
  // The index holds pointers into the document about to be replaced.
  indexed_ = false;
  doc_ = formfile::ParseForm(text, folder, DisplayName(), options);
}

std::string Document::Snapshot() {
  return TextIn("/");
}

void Document::Restore(std::string_view text) {
  LoadIn(text, "/");
}

void Document::Save(const fs::path& file) {
  formfile::SaveOptions options;
  formfile::SaveForm(doc_, file, options);
  // Picture paths are written relative to the new folder; reading the file back makes the
  // document name them the way the file does from now on.
  file_ = file;
}

headless::Site* Document::Find(std::string_view name) const {
  if (!indexed_) {
    index_.clear();
    for (headless::Site* site : doc_.form->Sites()) index_.emplace(site->Name(), site);
    indexed_ = true;
  }
  const auto it = index_.find(std::string(name));
  return it == index_.end() ? nullptr : it->second;
}

std::string Document::NextFreeName() const {
  for (int n = 1;; ++n) {
    std::string name = "Command" + std::to_string(n);
    if (!Find(name)) return name;
  }
}

headless::Site& Document::AddButton(const Rect& bounds) {
  headless::Site& site = doc_.form->AddControl<Button>(NextFreeName(), bounds.left, bounds.top,
                                                        std::max(1, bounds.width),
                                                        std::max(1, bounds.height));
  // NextFreeName has just filled the index, which lacks the new site.
  indexed_ = false;
  site.InitNew();
  site.Show();
  doc_.controls.push_back({&site, {}});
  return site;
}

// Drops the references to the site held by the entry list, the default and cancel roles and the
// index before RemoveSite takes it out of the form.
void Document::Remove(headless::Site& site) {
  std::erase_if(doc_.controls, [&](const auto& entry) { return entry.site == &site; });
  if (doc_.form->Default() == &site) doc_.form->SetDefault(nullptr);
  if (doc_.form->Cancel() == &site) doc_.form->SetCancel(nullptr);
  indexed_ = false;
  doc_.form->RemoveSite(site);
}

void Document::SetBounds(headless::Site& site, const Rect& bounds) {
  if (bounds.left != site.Left() || bounds.top != site.Top()) site.Move(bounds.left, bounds.top);
  if (bounds.width != site.Width() || bounds.height != site.Height())
    site.Resize(std::max(1, bounds.width), std::max(1, bounds.height));
}

Rect Document::Bounds(const headless::Site& site) {
  return {site.Left(), site.Top(), site.Width(), site.Height()};
}

// An unchanged name counts as taken, so renaming a button to itself returns false. On success the
// sites are rebuilt, and pointers to them must be looked up again.
bool Document::Rename(std::string_view from, const std::string& to) {
  if (to.empty() || Find(to) || !Find(from)) return false;
  Json root = Json::parse(Snapshot());
  const std::string old(from);
  for (Json& c : root["controls"])
    if (c["name"] == old) c["name"] = to;
  // These two keys refer to a button by name and would otherwise point at one that is gone.
  for (const char* key : {"default", "cancel"})
    if (root["form"].contains(key) && root["form"][key] == old) root["form"][key] = to;
  Restore(root.dump());
  return true;
}

std::string Document::Copy(const std::vector<std::string>& names) {
  Json root = Json::parse(TextIn(Folder()));
  Json kept = Json::array();
  for (Json& c : root["controls"])
    if (std::find(names.begin(), names.end(), c["name"].get<std::string>()) != names.end())
      kept.push_back(std::move(c));
  root["controls"] = std::move(kept);
  // The default or cancel button may not be among those copied.
  root["form"].erase("default");
  root["form"].erase("cancel");
  return root.dump(2) + "\n";
}

std::optional<std::vector<std::string>> Document::Paste(std::string_view text, int offset) {
  // With exceptions off, text that is not JSON comes back as discarded instead of throwing.
  Json pasted = Json::parse(text, nullptr, false);
  if (pasted.is_discarded() || !pasted.is_object() || !pasted.contains("controls") ||
      !pasted["controls"].is_array() || pasted["controls"].empty())
    return std::nullopt;
  // The clipboard names pictures from the form's folder, like a file in it.
  Json root = Json::parse(TextIn(Folder()));
  std::set<std::string> taken;
  for (const Json& c : root["controls"]) taken.insert(c["name"].get<std::string>());
  std::vector<std::string> names;
  int next = 1;
  for (Json c : pasted["controls"]) {
    if (!c.is_object()) return std::nullopt;
    std::string name = c.value("name", std::string());
    if (name.empty() || taken.count(name)) {
      // With Command1 and Command2 taken, a pasted Command1 becomes Command3, and the next clash
      // goes on from 4.
      do name = "Command" + std::to_string(next++);
      while (taken.count(name));
    }
    taken.insert(name);
    names.push_back(name);
    c["name"] = name;
    c["left"] = c.value("left", 0) + offset;
    c["top"] = c.value("top", 0) + offset;
    // Pasted buttons start without the original's state and do not claim its place in the tab
    // order.
    c.erase("state");
    c.erase("tabIndex");
    root["controls"].push_back(std::move(c));
  }
  // The pasted text is checked by the loader like any form file; on a fault nothing changes.
  const std::string before = Snapshot();
  try {
    // LoadIn does not allow outside pictures for the form's folder as it does for Restore, which
    // loads from the root.
    LoadIn(root.dump(), Folder());
  } catch (...) {
    Restore(before);
    throw;
  }
  return names;
}

}  // namespace larkspur::designer
