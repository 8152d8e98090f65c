/*
 * Keeps a form as live, input-less buttons and turns it into form-file text and back. TextIn
 * writes the text and LoadIn replaces the whole form from it; undo, Rename and Paste go through
 * that pair, while AddButton, Remove and SetBounds change the live form directly. Replacing the
 * form makes new sites, so a site pointer held across Restore, Rename or a successful Paste is
 * stale and has to be looked up again by name. The name index is rebuilt lazily, so code that
 * adds, removes or replaces sites must clear indexed_.
 */
#include "tools/designer/document.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

#include <larkspur/dispatch.h>
#include <larkspur/typelib.h>

#include "formfile/json_detail.h"

namespace larkspur::designer {
namespace fs = std::filesystem;
using Json = formfile::Json;

namespace {

constexpr std::string_view kNewForm =
    R"({"form": {"width": 320, "height": 240}, "controls": []})";
constexpr const char* kClipboard = "the clipboard";

// Design mode: nothing is shown as hovered, pressed or focused, and nothing receives input, so
// the file's "state" objects are kept for saving but never brought about.
formfile::LoadOptions DesignOptions() {
  formfile::LoadOptions options;
  options.show = true;
  return options;
}

// A file that cannot be measured counts as different: its size comes back as the largest value,
// which no readable file matches, and when both fail ec is still set. Contents are read only when
// the sizes agree.
bool SameContent(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// A number as its text spells it, near enough: JSON keeps no spelling, and its own writer gives
// 1e300 as "1e+300".
std::string Written(const Json& value) {
  if (!value.is_number_float()) return formfile::detail::Shown(value);
  char text[32];
  // to_chars gives the shortest text that reads back as the same double, which fits easily in 32
  // characters. Only the plus sign is dropped: 1e+300 becomes 1e300, while 1e-7 stays as it is.
  const auto end = std::to_chars(text, text + sizeof text, value.get<double>()).ptr;
  std::string out(text, end);
  if (const size_t e = out.find("e+"); e != std::string::npos) out.erase(e + 1, 1);
  return out;
}

}  // namespace

// The loop stops at a free name or at a file with the same bytes, so a caller must test whether
// the target exists to know if a copy is needed. With a different logo.png in the folder the
// answer is logo-2.png, then logo-3.png.
fs::path CopyTarget(const fs::path& picture, const fs::path& folder) {
  const fs::path stem = picture.stem(), extension = picture.extension();
  fs::path target = folder / picture.filename();
  for (int n = 2; fs::exists(target) && !SameContent(picture, target); ++n)
    target = folder / (stem.string() + "-" + std::to_string(n) + extension.string());
  return target;
}

Document::Document() {
  doc_ = formfile::ParseForm(kNewForm, fs::current_path(), "new form", DesignOptions());
}

Document::Document(const fs::path& file) : file_(file) {
  doc_ = formfile::LoadForm(file, DesignOptions());
  stamp_ = StampOf(file, true);
}

fs::path Document::Folder() const {
  if (file_.empty()) return fs::current_path();
  // A bare file name has an empty parent path, so it is made absolute first and yields the working
  // folder.
  const fs::path folder = fs::absolute(file_).parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

std::string Document::DisplayName() const {
  return file_.empty() ? "new form" : file_.filename().string();
}

std::string Document::TextIn(const fs::path& folder, int indent) {
  formfile::SaveOptions options;
  options.indent = indent;
  // The state objects live beside the form in doc_.controls, not in the buttons, so they are
  // handed to the writer by button name. Without this an undo or a copy would lose them.
  for (const auto& entry : doc_.controls) options.states[entry.site->Name()] = entry.state;
  return formfile::FormToJson(*doc_.form, folder, options, DisplayName());
}

void Document::LoadIn(std::string_view text, const fs::path& folder) {
  formfile::LoadOptions options = DesignOptions();
  options.allowOutsidePictures = folder == fs::path("/");  // our own text, paths from the root
  // Parsing goes into a local first: if it throws, doc_ and the index are untouched. The index is
  // dropped before the move because its pointers belong to the form being replaced.
  formfile::FormDocument loaded = formfile::ParseForm(text, folder, DisplayName(), options);
  indexed_ = false;
  doc_ = std::move(loaded);
}

std::string Document::Snapshot() {
  // The root folder as base keeps picture paths independent of where the form is saved, and LoadIn
  // permits outside pictures for exactly this folder. Restore must therefore pass the same one.
  return TextIn("/", -1);
}

void Document::Restore(std::string_view text) {
  LoadIn(text, "/");
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------
Document::Stamp Document::StampOf(const fs::path& file, bool withHash) {
  Stamp stamp;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return stamp;
  stamp.exists = true;
  stamp.size = fs::file_size(file, ec);
  stamp.time = fs::last_write_time(file, ec);
  // Hashing reads the whole file, so it is left to callers that need the contents compared;
  // without it the hash stays 0 and must not be compared.
  if (withHash) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    stamp.hash = std::hash<std::string>{}(bytes.str());
  }
  return stamp;
}

bool Document::ChangedOnDisk() const {
  if (file_.empty() || !stamp_.exists) return false;
  // The cheap stamp comes first, and the file is read only when its size or time differs.
  const Stamp now = StampOf(file_, false);
  if (!now.exists) return false;
  if (now.size == stamp_.size && now.time == stamp_.time) return false;
  // Touched but the same: nothing to lose.
  return StampOf(file_, true).hash != stamp_.hash;
}

void Document::CopyOnSave(const fs::path& picture) {
  // Stored as an absolute path because CopyPicturesInto looks up a picture's SourcePath in this
  // set as it stands, comparing path text rather than files.
  copyOnSave_.insert(fs::absolute(picture));
}

// Each picture the form shows that was chosen to be copied in, and lies outside `folder`, is
// copied there (or a file of the same content there is reused) and named from there.
void Document::CopyPicturesInto(const fs::path& folder) {
  if (copyOnSave_.empty()) return;
  for (headless::Site* site : Buttons())
    for (const typelib::Member& m : typelib::Interface()) {
      if (m.type != typelib::ValueType::Picture || m.access == typelib::Access::ReadOnly) continue;
      Variant value;
      if (dispatch::GetProperty(site->As<Button>(), m.name, &value) != S_OK) continue;
      const auto* picture = std::get_if<PictureRef>(&value);
      if (!picture || !*picture || (*picture)->SourcePath.empty()) continue;
      const fs::path source = (*picture)->SourcePath;
      if (!copyOnSave_.count(source)) continue;
      // For folder /forms, /forms/pics/a.png gives pics/a.png and is left alone, while
      // /other/a.png gives ../other/a.png and is copied. An empty result means no relative path
      // exists, which also counts as outside.
      const fs::path relative = source.lexically_relative(folder);
      if (!relative.empty() && *relative.begin() != "..") continue;  // inside already
      const fs::path target = CopyTarget(source, folder);
      std::error_code ec;
      // A target that already exists has the same content, by CopyTarget's rule, so it is used
      // without copying.
      if (!fs::exists(target)) fs::copy_file(source, target, ec);
      if (ec)
        throw formfile::FormFileError(target.string(), site->Name(), std::string(m.name), 0,
                                      "the picture cannot be copied into the form's folder: " +
                                          ec.message());
      (*picture)->SourcePath = target.string();
    }
}

void Document::Save(const fs::path& file) {
  std::error_code ec;
  const fs::path folder = fs::absolute(file, ec).parent_path();
  if (!ec) CopyPicturesInto(folder);
  formfile::SaveOptions options;
  // A failed save throws here, before file_ and stamp_ change, so the document keeps its old name
  // and still compares itself with the old file.
  formfile::SaveForm(doc_, file, options);
  // Picture paths are written relative to the new folder; reading the file back makes the
  // document name them the way the file does from now on.
  file_ = file;
  // Taken after writing, so that ChangedOnDisk does not report our own save as another program's
  // change.
  stamp_ = StampOf(file, true);
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------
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
  // Gaps are filled: with Command1 and Command3 present the answer is Command2.
  for (int n = 1;; ++n) {
    std::string name = "Command" + std::to_string(n);
    if (!Find(name)) return name;
  }
}

headless::Site& Document::AddButton(const Rect& bounds) {
  // The width is settled first because the height limit is divided by it; the lower bound of 1
  // also rules out a division by zero.
  const int width = std::clamp(bounds.width, 1, kMaxSide);
  // No taller than a surface of that width can be, so that the button is drawn.
  const int tallest = int(std::min<int64_t>(kMaxSide, kMaxSurfacePixels / width));
  headless::Site& site = doc_.form->AddControl<Button>(
      NextFreeName(), std::clamp(bounds.left, -kMaxPlace, kMaxPlace),
      std::clamp(bounds.top, -kMaxPlace, kMaxPlace), width, std::clamp(bounds.height, 1, tallest));
  // Cleared after the control is made, not before: NextFreeName goes through Find, which may just
  // have rebuilt the index without the new button.
  indexed_ = false;
  site.InitNew();
  site.Show();
  // Each button needs an entry here, since TextIn and Remove work on this list as well as on the
  // form's sites.
  doc_.controls.push_back({&site, {}});
  return site;
}

void Document::Remove(headless::Site& site) {
  // The entry and both roles are let go before the site is removed; a leftover entry would have
  // TextIn ask a removed site for its name.
  std::erase_if(doc_.controls, [&](const auto& entry) { return entry.site == &site; });
  if (doc_.form->Default() == &site) doc_.form->SetDefault(nullptr);
  if (doc_.form->Cancel() == &site) doc_.form->SetCancel(nullptr);
  indexed_ = false;
  doc_.form->RemoveSite(site);
}

void Document::SetBounds(headless::Site& site, const Rect& bounds) {
  const int left = std::clamp(bounds.left, -kMaxPlace, kMaxPlace);
  const int top = std::clamp(bounds.top, -kMaxPlace, kMaxPlace);
  const int width = std::clamp(bounds.width, 1, kMaxSide);
  const int height = std::clamp(bounds.height, 1, kMaxSide);
  // The place is applied on its own, so a move takes effect even when the size asked for is
  // refused.
  if (left != site.Left() || top != site.Top()) site.Move(left, top);
  // A size no surface can hold keeps the last one: a button is never left undrawn.
  if ((width != site.Width() || height != site.Height()) && SurfaceSizeFits(width, height))
    site.Resize(width, height);
}

Rect Document::Bounds(const headless::Site& site) {
  return {site.Left(), site.Top(), site.Width(), site.Height()};
}

Document::Extent Document::ButtonsExtent() const {
  Extent extent;
  for (headless::Site* site : Buttons()) {
    const Rect r = Bounds(*site);
    // The null test lets the first button set the extent even when it ends left of the form: left
    // -100 and width 50 give -50, which would never beat the initial 0. On a tie the earlier
    // button in z-order stays.
    if (!extent.rightmost || r.right() > extent.right) extent.right = r.right(), extent.rightmost = site;
    if (!extent.lowest || r.bottom() > extent.bottom) extent.bottom = r.bottom(), extent.lowest = site;
  }
  return extent;
}

bool Document::Rename(std::string_view from, const std::string& to) {
  // Renaming a button to its own name also returns false, because the name is found as taken.
  if (to.empty() || Find(to) || !Find(from)) return false;
  Json root = Json::parse(Snapshot());
  const std::string old(from);
  for (Json& c : root["controls"])
    if (c["name"] == old) c["name"] = to;
  // The roles refer to buttons by name, so they are renamed along with the control.
  for (const char* key : {"default", "cancel"})
    if (root["form"].contains(key) && root["form"][key] == old) root["form"][key] = to;
  Restore(root.dump());
  return true;
}

// ---------------------------------------------------------------------------------------------
// The clipboard
// ---------------------------------------------------------------------------------------------
std::string Document::Copy(const std::vector<std::string>& names) {
  // Paths are written from the form's folder, the same base Paste reads them with.
  Json root = Json::parse(TextIn(Folder(), 2));
  const auto copied = [&](const Json& name) {
    return name.is_string() &&
           std::find(names.begin(), names.end(), name.get<std::string>()) != names.end();
  };
  Json kept = Json::array();
  // Buttons are kept in the form's order, not in the order of names, and a name the form lacks is
  // passed over.
  for (Json& c : root["controls"])
    if (copied(c["name"])) kept.push_back(std::move(c));
  root["controls"] = std::move(kept);
  for (const char* key : {"default", "cancel"})
    if (root["form"].contains(key) && !copied(root["form"][key])) root["form"].erase(key);
  return root.dump(2) + "\n";
}

std::optional<std::vector<std::string>> Document::Paste(std::string_view text, int offset) {
  // Text that is no JSON object is no buttons. Anything else is checked for depth and numbers
  // before anything walks or copies it, as a form file is.
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text[start] != '{') return std::nullopt;
  const Json pasted = formfile::detail::ParseJson(text, kClipboard);
  if (!pasted.is_object() || !pasted.contains("controls") || !pasted["controls"].is_array() ||
      pasted["controls"].empty())
    return std::nullopt;
  // The clipboard names pictures from the form's folder, like a file in it.
  Json root = Json::parse(TextIn(Folder(), -1));
  // Grows with each pasted name, so pasted buttons cannot clash with one another either. Pasting
  // Command1 and Command2 into a form that has Command1 gives Command2, then Command3.
  std::set<std::string> taken;
  for (const Json& c : root["controls"]) taken.insert(c["name"].get<std::string>());
  const auto role = [&](const char* key) -> std::string {
    const Json& form = pasted.contains("form") ? pasted["form"] : Json();
    if (!form.is_object() || !form.contains(key) || !form[key].is_string()) return {};
    return form[key].get<std::string>();
  };
  const std::string wasDefault = role("default"), wasCancel = role("cancel");

  std::vector<std::string> names;
  int next = 1;
  size_t index = 0;
  for (Json c : pasted["controls"]) {
    if (!c.is_object()) return std::nullopt;
    const std::string original = c.contains("name") && c["name"].is_string()
                                     ? c["name"].get<std::string>()
                                     : std::string();
    const std::string shownAs = original.empty() ? "controls[" + std::to_string(index) + "]" : original;
    // The place moves by the offset only when it is a place a form file takes and stays one.
    for (const char* key : {"left", "top"}) {
      const auto fail = [&](const std::string& reason) {
        throw formfile::FormFileError(
            kClipboard, shownAs, key,
            formfile::detail::LineOfPath(text, {{"controls"}, {"", index}, {key}}), reason);
      };
      int64_t place = 0;
      if (c.contains(key)) {
        const Json& v = c[key];
        if (!v.is_number_integer()) fail(Written(v) + " is not an integer");
        // Unsigned values are compared as unsigned: read as int64_t, 18446744073709551615 would
        // turn into -1 and pass the range check.
        if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(kMaxPlace)
                                   : (v.get<int64_t>() < -kMaxPlace || v.get<int64_t>() > kMaxPlace))
          fail(Written(v) + " is out of range (" + std::to_string(-kMaxPlace) + " to " +
               std::to_string(kMaxPlace) + ")");
        place = v.get<int64_t>();
      }
      // A missing place counts as 0. The sum is 64-bit and may land on the limit: 32760 + 7 is
      // accepted, 32760 + 8 is refused.
      if (place + offset > kMaxPlace || place + offset < -kMaxPlace)
        fail(Written(c.value(key, Json(0))) + " + " + std::to_string(offset) +
             " (the paste offset) is out of range (" + std::to_string(-kMaxPlace) + " to " +
             std::to_string(kMaxPlace) + ")");
      c[key] = place + offset;
    }
    std::string name = original;
    if (name.empty() || taken.count(name)) {
      do name = "Command" + std::to_string(next++);
      while (taken.count(name));
    }
    taken.insert(name);
    names.push_back(name);
    // The role is matched by the name in the pasted text but recorded under the new name, since
    // the button may just have been renamed.
    if (!original.empty() && original == wasDefault && !root["form"].contains("default"))
      root["form"]["default"] = name;
    if (!original.empty() && original == wasCancel && !root["form"].contains("cancel"))
      root["form"]["cancel"] = name;
    c["name"] = name;
    // A tab place from the copied form could collide with one already used here, so it is not
    // carried over, nor is the state.
    c.erase("state");
    c.erase("tabIndex");
    root["controls"].push_back(std::move(c));
    ++index;
  }
  // The pasted text is checked by the loader like any form file; on a fault nothing changes.
  LoadIn(root.dump(), Folder());
  return names;
}

}  // namespace larkspur::designer
