// Loading and saving form files, and bringing controls into the states a form asks for.
#include "larkspur/formfile.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "fileio/fileio.h"
#include "larkspur/resolution.h"
#include "larkspur/typelib.h"
#include "formfile/json_detail.h"
#include "larkspur/formfile/json_store.h"
#include "larkspur/headless/form.h"

namespace larkspur::formfile {
namespace fs = std::filesystem;
using detail::Shown;

namespace {

// Sizes beyond this are refused: every site owns a surface of its size.
constexpr int64_t kMaxSize = 16384;
constexpr int64_t kMaxPosition = 32767;

// Where in the file a check is made, for messages.
struct Where {
  const std::string& file;
  std::string control = {};
  std::string prefix = {};  // "form." for the members of "form"
  // The document's text and where this part of it lies, to give the line of a fault.
  std::string_view text = {};
  std::vector<detail::PathStep> base = {};

  // `key` may name a member of a member ("Font.size"); `section` is the object the key is in
  // ("properties"), when it is not the one `base` leads to.
  [[noreturn]] void Fail(const std::string& key, std::string reason,
                         const char* section = nullptr) const {
    int line = 0;
    if (!text.empty()) {
      std::vector<detail::PathStep> path = base;
      if (section) path.push_back({section});
      for (size_t from = 0; !key.empty() && from <= key.size();) {
        const size_t dot = std::min(key.find('.', from), key.size());
        path.push_back({key.substr(from, dot - from)});
        from = dot + 1;
      }
      line = detail::LineOfPath(text, path);
    }
    throw FormFileError(file, control, key.empty() ? key : prefix + key, line, std::move(reason));
  }
};

// `inside` leads from the place of `at` to `object` ("state." for a control's state).
void OnlyKeys(const Json& object, std::initializer_list<std::string_view> keys, const Where& at,
              std::string_view what, const std::string& inside = "") {
  for (const auto& [k, v] : object.items()) {
    bool known = false;
    for (std::string_view key : keys) known = known || key == k;
    if (known) continue;
    std::string list;
    for (std::string_view key : keys)
      list += (list.empty() ? "\"" : ", \"") + std::string(key) + "\"";
    at.Fail(inside + k, "unknown member of " + std::string(what) + " (expected " + list + ")");
  }
}

int Integer(const Json& object, const char* key, int64_t lo, int64_t hi,
            std::optional<int> fallback, const Where& at) {
  const auto it = object.find(key);
  if (it == object.end()) {
    if (!fallback)
      at.Fail(key, "missing (an integer from " + std::to_string(lo) + " to " + std::to_string(hi) +
                       " is required)");
    return *fallback;
  }
  if (!it->is_number_integer()) at.Fail(key, Shown(*it) + " is not an integer");
  // The parser keeps every number it can as unsigned: both bounds hold for both kinds.
  const bool fits =
      it->is_number_unsigned()
          ? it->get<uint64_t>() <= uint64_t(hi) && (lo <= 0 || it->get<uint64_t>() >= uint64_t(lo))
          : (it->get<int64_t>() >= lo && it->get<int64_t>() <= hi);
  if (!fits)
    at.Fail(key, Shown(*it) + " is out of range (" + std::to_string(lo) + " to " +
                     std::to_string(hi) + ")");
  return int(it->get<int64_t>());
}

// A PropertyValueError (or another host failure) inside a control's ReadProperties becomes one
// message naming the control and the key.
template <typename Action>
void InControl(const Where& at, const JsonPropertyStore* store, Action&& action) {
  try {
    action();
  } catch (const PropertyValueError& e) {
    at.Fail(e.key, e.reason, "properties");
  } catch (const HostError& e) {
    // Not a value of ours: a host call of the control failed between two keys.
    std::string reason = e.what();
    if (store && !store->impl().lastKey.empty())
      reason += " (after key \"" + store->impl().lastKey + "\")";
    at.Fail("", reason);
  } catch (const FormFileError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    // Anything else (a filesystem fault under a picture) is still placed at its key.
    at.Fail(store ? store->impl().lastKey : std::string(), e.what(), "properties");
  }
}

ControlState StateFromJson(const Json& value, const Where& at) {
  if (!value.is_object()) at.Fail("state", Shown(value) + " is not an object");
  OnlyKeys(value, {"hover", "pressed", "focus"}, at, "\"state\"", "state.");
  ControlState s;
  auto flag = [&](const char* key, bool& out) {
    const auto it = value.find(key);
    if (it == value.end()) return;
    if (!it->is_boolean())
      at.Fail(std::string("state.") + key, Shown(*it) + " is not true or false");
    out = it->get<bool>();
  };
  flag("hover", s.hover);
  flag("pressed", s.pressed);
  flag("focus", s.focus);
  return s;
}

// Refuses property keys the control does not persist, which would otherwise be ignored
// without a word (a misspelt key).
void CheckPropertyKeys(const Json& properties, const Where& at) {
  for (const auto& [k, v] : properties.items()) {
    const typelib::Member* m = detail::ExactMember(k);
    if (m && !m->persistedDefault.empty()) continue;
    const typelib::Member* near = typelib::FindMember(k);
    if (near && !near->persistedDefault.empty())
      at.Fail(k, "unknown property (did you mean \"" + std::string(near->name) + "\"?)",
              "properties");
    if (m) at.Fail(k, "the property is not saved with a form", "properties");
    at.Fail(k, "unknown property", "properties");
  }
}

// Far beyond any form a person writes; a bigger file is refused before it is read.
constexpr int64_t kMaxFormFileBytes = int64_t(256) << 20;

bool ReadWholeFile(const fs::path& file, std::string& out, std::string& error) {
  fileio::Error failure;
  if (fileio::ReadRegularFile(file.string(), size_t(kMaxFormFileBytes), out, failure)) return true;
  error = failure.text;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FormDocument and FormDescription
// ---------------------------------------------------------------------------------------------
FormDocument::FormDocument() = default;
FormDocument::~FormDocument() = default;
FormDocument::FormDocument(FormDocument&&) noexcept = default;
FormDocument& FormDocument::operator=(FormDocument&&) noexcept = default;

headless::Site* FormDocument::Find(std::string_view name) const {
  for (const Entry& e : controls)
    if (e.site->Name() == name) return e.site;
  return nullptr;
}

Button& FormDocument::button(std::string_view name) const {
  headless::Site* site = Find(name);
  if (!site)
    throw FormFileError(file.string(), std::string(name), "", 0, "no control of that name");
  return site->As<Button>();
}

std::vector<size_t> FormDescription::TabOrder() const {
  std::vector<size_t> order(controls.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Ascending places, so each control lands where its file says whatever the others ask.
  std::vector<std::pair<size_t, int>> placed;
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i].tabIndex) placed.emplace_back(i, *controls[i].tabIndex);
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [index, place] : placed) {
    std::erase(order, index);
    const size_t at = std::min(size_t(std::max(place, 0)), order.size());
    order.insert(order.begin() + std::ptrdiff_t(at), index);
  }
  return order;
}

MemoryPropertyBag ControlDescription::PropertiesToLoad() const {
  MemoryPropertyBag copy = properties;
  for (const auto& [key, value] : properties.Entries())
    if (const FontRef* font = std::get_if<FontRef>(&value); font && *font)
      copy.Set(key, Variant(std::make_shared<Font>(**font)));
  return copy;
}

const ControlDescription* FormDescription::Find(std::string_view name) const {
  for (const ControlDescription& c : controls)
    if (c.name == name) return &c;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------
namespace {

// The operating system reads a name only up to a NUL: "a.json\0x" would open "a.json". Such a
// name is refused, and shown with "\0", since a message is a C string and would end there.
void RefuseNul(const std::string& name, const char* doing) {
  const size_t nul = name.find('\0');
  if (nul == std::string::npos) return;
  std::string shown = name;
  for (size_t at = nul; at != std::string::npos; at = shown.find('\0', at + 2))
    shown.replace(at, 1, "\\0");
  throw FormFileError(shown, "", "", 0,
                      std::string(doing) + ": the file name contains a NUL character");
}

}  // namespace

FormDescription ReadFormDescription(const fs::path& file, const LoadOptions& options) {
  RefuseNul(file.string(), "cannot be read");
  std::string text, error;
  if (!ReadWholeFile(file, text, error))
    throw FormFileError(file.string(), "", "", 0, "cannot be read: " + error);
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  FormDescription description = ParseFormDescription(text, folder, file.string(), options);
  description.file = file;
  return description;
}

FormDocument LoadForm(const fs::path& file, const LoadOptions& options) {
  FormDocument doc = LoadForm(ReadFormDescription(file, options), options);
  doc.file = file;
  return doc;
}

namespace {

// A number out of range is found before parsing; to name its control as every other fault
// does, the text is parsed once more with the number taken out.
[[noreturn]] void FailBeforeParsing(std::string_view text, const detail::JsonFault& fault,
                                    const std::string& fileName) {
  const int line = detail::LineOf(text, fault.offset);
  const auto& path = fault.path;
  std::string control;
  size_t keyFrom = 0;
  if (fault.length > 0 && path.size() >= 2 && path[0].key == "controls" && path[1].key.empty()) {
    std::string patched(text);
    patched.replace(fault.offset, fault.length, "0");
    const Json root = Json::parse(patched, nullptr, /*allow_exceptions=*/false);
    control = "controls[" + std::to_string(path[1].index) + "]";
    if (root.is_object() && root.contains("controls") && root["controls"].is_array() &&
        path[1].index < root["controls"].size()) {
      const Json& c = root["controls"][path[1].index];
      if (c.is_object() && c.contains("name") && c["name"].is_string() &&
          !c["name"].get_ref<const std::string&>().empty())
        control = c["name"].get<std::string>();
    }
    keyFrom = path.size() >= 3 && path[2].key == "properties" ? 3 : 2;
  }
  throw FormFileError(fileName, control, detail::PathText(path, keyFrom), line, fault.reason);
}

}  // namespace

namespace {

// The saved properties of one control as the control will read them: each value converted
// with the member's type, a font from the form's font (the default the control reads Font
// with), pictures through the form's cache and budget.
void ReadProperties(const Json& properties, const FontRef& formFont, const StoreOptions& options,
                    MemoryPropertyBag& out, const Where& at) {
  for (const auto& [key, value] : properties.items()) {
    const Variant defaultValue = key == "Font" ? Variant(formFont) : Variant();
    try {
      out.Set(key, detail::ValueFromJson(value, key, detail::KindOf(key, defaultValue),
                                         defaultValue, options));
    } catch (const PropertyValueError& e) {
      at.Fail(e.key, e.reason, "properties");
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const FormFileError&) {
      throw;
    } catch (const std::exception& e) {
      // Anything else (a filesystem fault under a picture) is still placed at its key.
      at.Fail(key, e.what(), "properties");
    }
  }
}

}  // namespace

FormDescription ParseFormDescription(std::string_view text, const fs::path& folder,
                                     const std::string& fileName, const LoadOptions& options) {
  if (const auto fault = detail::ScanJson(text)) FailBeforeParsing(text, *fault, fileName);
  Json root = detail::ParseScannedJson(text, fileName);
  Where top{.file = fileName, .text = text};
  if (!root.is_object()) top.Fail("", "the document is not a JSON object");
  OnlyKeys(root, {"form", "controls"}, top, "the document");

  const auto formIt = root.find("form");
  if (formIt == root.end()) top.Fail("form", "missing (the form's width and height are required)");
  const Json& formJson = *formIt;
  Where atForm{.file = fileName, .prefix = "form.", .text = text, .base = {{"form"}}};
  if (!formJson.is_object()) top.Fail("form", Shown(formJson) + " is not an object");
  OnlyKeys(formJson, {"width", "height", "font", "backColor", "default", "cancel"}, atForm,
           "\"form\"");
  FormDescription d;
  d.fileName = fileName;
  d.width = Integer(formJson, "width", 1, kMaxSize, std::nullopt, atForm);
  d.height = Integer(formJson, "height", 1, kMaxSize, std::nullopt, atForm);

  // The file's geometry is in pixels at 96 dpi; the form keeps its proportions at its own.
  const int dpi = options.dpi;
  if (dpi < gdi::kMinFormDpi || !gdi::ValidDpi(dpi))
    top.Fail("", "dpi must be between " + std::to_string(gdi::kMinFormDpi) + " and " +
                     std::to_string(gdi::kMaxDpi));
  if (ScaleDesignLength(d.width, dpi) > kMaxSize || ScaleDesignLength(d.height, dpi) > kMaxSize)
    atForm.Fail("", "larger than " + std::to_string(kMaxSize) + " pixels a side at " +
                        std::to_string(dpi) + " dpi");
  d.font = MakeFont(u"MS Sans Serif", 8.25);
  try {
    // null: a form without a font, as a save writes one.
    if (auto it = formJson.find("font"); it != formJson.end())
      d.font = it->is_null() ? nullptr : detail::FontFromJson(*it, "font", d.font.get());
    if (auto it = formJson.find("backColor"); it != formJson.end())
      d.backColor = detail::ColorFromJson(*it, "backColor");
  } catch (const PropertyValueError& e) {
    atForm.Fail(e.key, e.reason);
  }

  std::map<std::string, PictureRef> pictures;  // each picture file decoded once per form
  StoreOptions storeOptions;
  storeOptions.formFolder = folder;
  storeOptions.allowOutsidePictures = options.allowOutsidePictures;
  storeOptions.pictureCache = &pictures;
  int64_t decodedPixels = 0;  // one budget for the whole form
  storeOptions.decodedPixels = &decodedPixels;
  storeOptions.pixelBudget = options.pixelBudget;

  if (auto it = root.find("controls"); it != root.end()) {
    if (!it->is_array()) top.Fail("controls", Shown(*it) + " is not an array");
    std::set<std::string, std::less<>> names;
    size_t index = 0;
    for (Json& c : *it) {
      Where at{.file = fileName,
               .control = "controls[" + std::to_string(index) + "]",
               .text = text,
               .base = {{"controls"}, {"", index}}};
      ++index;
      if (!c.is_object()) at.Fail("", Shown(c) + " is not an object");
      if (auto n = c.find("name");
          n != c.end() && n->is_string() && !n->get_ref<const std::string&>().empty())
        at.control = n->get<std::string>();
      OnlyKeys(c,
               {"type", "name", "left", "top", "width", "height", "tabIndex", "properties",
                "state"},
               at, "a control");
      const auto type = c.find("type");
      if (type == c.end()) at.Fail("type", "missing (\"Larkspur.Button\")");
      if (!type->is_string() || type->get_ref<const std::string&>() != kButtonType)
        at.Fail("type", Shown(*type) + " is not a known control type (\"Larkspur.Button\")");
      const auto name = c.find("name");
      if (name == c.end()) at.Fail("name", "missing");
      if (!name->is_string() || name->get_ref<const std::string&>().empty())
        at.Fail("name", Shown(*name) + " is not a name");
      if (!names.insert(name->get<std::string>()).second)
        at.Fail("name", "another control has the same name");
      ControlDescription& control = d.controls.emplace_back();
      control.name = at.control;
      control.left = Integer(c, "left", -kMaxPosition, kMaxPosition, 0, at);
      control.top = Integer(c, "top", -kMaxPosition, kMaxPosition, 0, at);
      control.width = Integer(c, "width", 1, kMaxSize, std::nullopt, at);
      control.height = Integer(c, "height", 1, kMaxSize, std::nullopt, at);
      if (c.contains("tabIndex"))
        control.tabIndex = Integer(c, "tabIndex", 0, kMaxPosition, 0, at);
      if (auto p = c.find("properties"); p != c.end()) {
        if (!p->is_object()) at.Fail("properties", Shown(*p) + " is not an object");
        CheckPropertyKeys(*p, at);
        ReadProperties(*p, d.font, storeOptions, control.properties, at);
      }
      if (auto s = c.find("state"); s != c.end()) control.state = StateFromJson(*s, at);
    }
  }

  const auto button = [&](std::string_view key) -> std::string {
    auto it = formJson.find(key);
    if (it == formJson.end() || it->is_null()) return {};
    if (!it->is_string()) atForm.Fail(std::string(key), Shown(*it) + " is not a control's name");
    if (!d.Find(it->get_ref<const std::string&>()))
      atForm.Fail(std::string(key), Shown(*it) + " names no control of the form");
    return it->get<std::string>();
  };
  d.defaultButton = button("default");
  d.cancelButton = button("cancel");
  return d;
}

// The headless form of a description: every control made and loaded once, in the file's order.
FormDocument LoadForm(const FormDescription& d, const LoadOptions& options) {
  const Where top{.file = d.fileName};
  const int dpi = options.dpi;
  const auto scaled = [dpi](int length) { return ScaleDesignLength(length, dpi); };
  FormDocument doc;
  doc.file = d.file;
  try {
    doc.form = std::make_unique<headless::Form>(scaled(d.width), scaled(d.height), dpi);
  } catch (const std::invalid_argument& e) {
    top.Fail("", e.what());
  }
  headless::Form& form = *doc.form;
  form.SetDesignSize(d.width, d.height);
  form.SetFont(d.font);
  form.SetBackColor(d.backColor);
  for (const ControlDescription& c : d.controls) {
    const Where at{.file = d.fileName, .control = c.name};
    headless::Site& site = form.AddControl<Button>(c.name, scaled(c.left), scaled(c.top),
                                                   scaled(c.width), scaled(c.height));
    site.SetDesign({c.left, c.top, c.width, c.height});
    doc.controls.push_back({&site, c.state});
    MemoryPropertyBag properties = c.PropertiesToLoad();
    InControl(at, nullptr, [&] { site.Load(properties); });
    if (options.show) InControl(at, nullptr, [&] { site.Show(); });
  }
  std::vector<headless::Site*> order;
  for (size_t i : d.TabOrder()) order.push_back(doc.controls[i].site);
  for (size_t place = 0; place < order.size(); ++place) form.SetTabIndex(*order[place], int(place));
  if (!d.defaultButton.empty()) form.SetDefault(doc.Find(d.defaultButton));
  if (!d.cancelButton.empty()) form.SetCancel(doc.Find(d.cancelButton));
  return doc;
}

FormDocument ParseForm(std::string_view text, const fs::path& folder, const std::string& fileName,
                       const LoadOptions& options) {
  return LoadForm(ParseFormDescription(text, folder, fileName, options), options);
}

// ---------------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------------
namespace {

// A save writes only what a load takes: the name and the place of a site are checked as a load
// checks them.
void CheckSavedSite(headless::Site& site, std::set<std::string, std::less<>>& names,
                    const Where& at) {
  const std::string& name = site.Name();
  if (name.empty()) at.Fail("name", "a control without a name cannot be saved");
  if (ToUtf8(FromUtf8(name)) != name) at.Fail("name", "the name is not UTF-8 text");
  if (!names.insert(name).second) at.Fail("name", "another control has the same name");
  const auto within = [&](const char* key, int64_t v, int64_t lo, int64_t hi) {
    if (v < lo || v > hi)
      at.Fail(key, std::to_string(v) + " is out of range (" + std::to_string(lo) + " to " +
                       std::to_string(hi) + ")");
  };
  within("left", site.Left(), -kMaxPosition, kMaxPosition);
  within("top", site.Top(), -kMaxPosition, kMaxPosition);
  within("width", site.Width(), 1, kMaxSize);
  within("height", site.Height(), 1, kMaxSize);
}

}  // namespace

std::string FormToJson(headless::Form& form, const fs::path& folder, const SaveOptions& options,
                       const std::string& fileName) {
  Json root = Json::object();
  Json& f = root["form"];
  f["width"] = form.DesignWidth();
  f["height"] = form.DesignHeight();
  const Font defaultFont;
  if (!form.Font()) {
    f["font"] = nullptr;
  } else if (!(*form.Font() == defaultFont)) {
    try {
      f["font"] = detail::FontToJson(*form.Font(), "font");
    } catch (const PropertyValueError& e) {
      Where{.file = fileName, .prefix = "form."}.Fail(e.key, e.reason);
    }
  }
  if (form.BackColor() != 0x8000000F) f["backColor"] = form.BackColor();
  if (form.Default()) f["default"] = form.Default()->Name();
  if (form.Cancel()) f["cancel"] = form.Cancel()->Name();

  StoreOptions storeOptions;
  storeOptions.formFolder = folder;
  storeOptions.allowOutsidePictures = options.allowOutsidePictures;
  std::set<std::string, std::less<>> names;
  Json controls = Json::array();
  const std::vector<headless::Site*> sites = form.Sites();
  // The file's order is the z-order; a tab order that differs from it is written as places.
  const std::vector<headless::Site*> tabOrder = form.TabOrder();
  const bool ownTabOrder = tabOrder != sites;
  for (headless::Site* site : sites) {
    Where at{.file = fileName, .control = site->Name()};
    if (!dynamic_cast<Button*>(site->control()))
      at.Fail("type", "the control is not a Larkspur.Button");
    CheckSavedSite(*site, names, at);
    JsonPropertyStore store(storeOptions);
    InControl(at, &store, [&] { site->Save(store); });
    Json c = Json::object();
    c["type"] = kButtonType;
    c["name"] = site->Name();
    const headless::Placement design = site->Design();
    c["left"] = design.left;
    c["top"] = design.top;
    c["width"] = design.width;
    c["height"] = design.height;
    if (ownTabOrder)
      c["tabIndex"] = std::find(tabOrder.begin(), tabOrder.end(), site) - tabOrder.begin();
    c["properties"] = std::move(store.impl().object);
    if (auto s = options.states.find(site->Name()); s != options.states.end() && s->second.Any()) {
      Json& state = c["state"];
      if (s->second.hover) state["hover"] = true;
      if (s->second.pressed) state["pressed"] = true;
      if (s->second.focus) state["focus"] = true;
    }
    controls.push_back(std::move(c));
  }
  root["controls"] = std::move(controls);
  return root.dump(options.indent) + "\n";
}

namespace {

// Either the target holds the new text afterwards, or it is as it was and no temporary file is
// left.
void WriteAtomically(const fs::path& target, const std::string& text, const std::string& name) {
  fileio::Error failure;
  if (!fileio::WriteFileAtomically(target.string(), text, failure))
    throw FormFileError(name, "", "", 0, "cannot be saved: " + failure.text);
}

// The folder from which a form saved to `file` names its pictures; a name nothing can be saved
// to is refused first, with the project's own message.
fs::path SaveFolder(const fs::path& file) {
  const std::string name = file.string();
  if (name.empty()) throw FormFileError("", "", "", 0, "cannot be saved: no file name was given");
  RefuseNul(name, "cannot be saved");
  if (!file.has_filename())
    throw FormFileError(name, "", "", 0, "cannot be saved: the path names a folder, not a file");
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  if (ec) throw FormFileError(name, "", "", 0, "cannot be saved: " + ec.message());
  return absolute.parent_path();
}

}  // namespace

void SaveForm(headless::Form& form, const fs::path& file, const SaveOptions& options) {
  // The whole text is made first: a control that fails to save leaves the old file alone.
  const std::string text = FormToJson(form, SaveFolder(file), options, file.string());
  WriteAtomically(file, text, file.string());
}

std::string SaveText(const FormDocument& document, const fs::path& file, SaveOptions options) {
  for (const FormDocument::Entry& e : document.controls)
    options.states.try_emplace(e.site->Name(), e.state);
  return FormToJson(*document.form, SaveFolder(file), options, file.string());
}

void SaveForm(const FormDocument& document, const fs::path& file, SaveOptions options) {
  WriteAtomically(file, SaveText(document, file, std::move(options)), file.string());
}

// ---------------------------------------------------------------------------------------------
// States through real input
// ---------------------------------------------------------------------------------------------
namespace {

// Runs the clock until the site's hover timer has ticked once more (or is off, when no tick
// will come).
void RunUntilHoverTick(headless::Form& form, headless::Site& site) {
  const int64_t before = site.over().Ticks();
  // Bounded: a timer that keeps being re-armed without ticking must not hang the caller.
  for (int i = 0; i < 1000 && site.over().Ticks() == before && site.over().IsEnabled(); ++i)
    form.Advance(std::max<int64_t>(1, site.DueAt(TimerId::Over) - form.Now()));
}

}  // namespace

void ApplyState(headless::Form& form, headless::Site& site, const ControlState& state) {
  if (!site.Visible() || !site.IsEnabled()) return;
  if (state.focus) form.SetFocus(site);
  if (!state.hover && !state.pressed) return;
  const RECT b = site.Bounds();
  form.MovePointer(b.left + (b.right - b.left) / 2, b.top + (b.bottom - b.top) / 2);
  if (state.hover) RunUntilHoverTick(form, site);
  if (!state.pressed) return;
  form.Press(headless::kLeftButton);
  if (state.hover) return;
  // Off the control with the button held: just outside the form, left of and above it, where
  // no site can be.
  form.MovePointer(-1, -1);
  RunUntilHoverTick(form, site);
}

void ApplyStates(FormDocument& document,
                 const std::map<std::string, ControlState, std::less<>>& overrides) {
  for (const auto& [name, state] : overrides)
    if (!document.Find(name))
      throw FormFileError(document.file.string(), name, "", 0, "no control of that name");
  for (FormDocument::Entry& e : document.controls) {
    const auto o = overrides.find(e.site->Name());
    ApplyState(*document.form, *e.site, o != overrides.end() ? o->second : e.state);
  }
}

}  // namespace larkspur::formfile
