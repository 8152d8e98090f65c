// What the module (larkspur.mjs) calls: opening, saving and closing forms, the properties and
// methods of their buttons, and the page's input. Texts are UTF-8; an answer that can fail is
// JSON, {"value": ...} or {"error": "..."}, valid until the next call.
//
// [SECTION] Answers
// [SECTION] What a form or a value needs fetched first
// [SECTION] Forms
// [SECTION] Properties and methods
// [SECTION] Input
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <variant>

#include <larkspur/bundled_fonts.h>
#include <larkspur/dispatch.h>
#include <larkspur/formfile/description.h>
#include <larkspur/formfile/json_store.h>
#include <larkspur/typelib.h>

#include "hosts/web/web_host.h"

using Json = nlohmann::json;
using larkspur::web::WebForm;
using larkspur::web::WebSite;

namespace {

// The runtime starts with a umask of 0777, which would leave every file written into its file
// system unreadable; a process on a POSIX system starts with 022.
[[gnu::constructor]] void StartWithTheUsualUmask() {
  ::umask(022);
}

// =============================================================================================
// [SECTION] Answers
// =============================================================================================
std::string answer;

const char* Answer(const Json& json) {
  answer = json.dump();
  return answer.c_str();
}

const char* Error(const std::string& text) {
  return Answer(Json{{"error", text}});
}

std::map<int, std::unique_ptr<WebForm>>& Forms() {
  static std::map<int, std::unique_ptr<WebForm>> forms;
  return forms;
}

WebForm* FormOf(int id) {
  const auto it = Forms().find(id);
  return it == Forms().end() ? nullptr : it->second.get();
}

// =============================================================================================
// [SECTION] What a form or a value needs fetched first
// =============================================================================================
// The browser reads files only through the runtime's memory file system, and a face or a picture
// is looked up while the form loads: the module fetches what this names beforehand.
struct Needs {
  std::set<std::string> fonts;     // files of the font bundle
  std::set<std::string> pictures;  // paths relative to the form

  // A font as a form file spells it, its missing members from `base` (null: no font, which
  // draws in the bold default face).
  void Font(const Json& value, const larkspur::Font* base) {
    if (value.is_null() && !base) {
      fonts.insert(larkspur::BundledFontFile("", true, false));
      return;
    }
    std::string name = base ? larkspur::ToUtf8(base->Name) : "MS Sans Serif";
    bool bold = base && base->Bold, italic = base && base->Italic;
    if (value.is_object()) {
      if (auto it = value.find("name"); it != value.end() && it->is_string()) name = *it;
      if (auto it = value.find("bold"); it != value.end() && it->is_boolean()) bold = *it;
      if (auto it = value.find("italic"); it != value.end() && it->is_boolean()) italic = *it;
    }
    fonts.insert(larkspur::BundledFontFile(name, bold, italic));
  }

  // A picture path that stays inside the form's folder; anything else is the loader's to refuse.
  void Picture(const Json& value) {
    if (!value.is_string()) return;
    const std::string& path = value.get_ref<const std::string&>();
    if (path.empty() || path.front() == '/' || path.find(':') != std::string::npos ||
        path.find('\\') != std::string::npos)
      return;
    for (size_t from = 0; from <= path.size();) {
      const size_t slash = std::min(path.find('/', from), path.size());
      if (path.compare(from, slash - from, "..") == 0) return;
      from = slash + 1;
    }
    pictures.insert(path);
  }

  // A property of a control's "properties".
  void Property(const std::string& key, const Json& value, const larkspur::Font* font) {
    const larkspur::typelib::Member* m = larkspur::typelib::FindMember(key);
    if (!m) return;
    if (m->type == larkspur::typelib::ValueType::Font) Font(value, font);
    if (m->type == larkspur::typelib::ValueType::Picture) Picture(value);
  }

  Json ToJson() const { return Json{{"fonts", fonts}, {"pictures", pictures}}; }
};

}  // namespace

extern "C" {

// {"fonts": [...], "pictures": [...]} for a form's text; a text that is no form needs nothing
// (opening it says what is wrong).
EMSCRIPTEN_KEEPALIVE const char* larkspur_form_needs(const char* text) {
  Needs needs;
  const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return Answer(needs.ToJson());
  larkspur::FontRef formFont = larkspur::MakeFont(u"MS Sans Serif", 8.25);
  if (auto f = root.find("form"); f != root.end() && f->is_object()) {
    if (auto it = f->find("font"); it != f->end()) {
      if (it->is_null()) {
        formFont = nullptr;
      } else if (it->is_object()) {
        if (auto n = it->find("name"); n != it->end() && n->is_string())
          formFont->Name = larkspur::FromUtf8(n->get<std::string>());
        if (auto b = it->find("bold"); b != it->end() && b->is_boolean()) formFont->Bold = *b;
        if (auto i = it->find("italic"); i != it->end() && i->is_boolean()) formFont->Italic = *i;
      }
    }
  }
  if (auto controls = root.find("controls"); controls != root.end() && controls->is_array()) {
    for (const Json& c : *controls) {
      if (!c.is_object()) continue;
      const auto p = c.find("properties");
      const bool ownFont = p != c.end() && p->is_object() && p->contains("Font");
      if (!ownFont) needs.Font(formFont ? Json::object() : Json(nullptr), formFont.get());
      if (p == c.end() || !p->is_object()) continue;
      for (const auto& [key, value] : p->items()) needs.Property(key, value, formFont.get());
    }
  }
  return Answer(needs.ToJson());
}

// =============================================================================================
// [SECTION] Forms
// =============================================================================================
// A form from its text, its pictures under `folder`; its number, or 0 with the fault in
// larkspur_error.
EMSCRIPTEN_KEEPALIVE int larkspur_form_open(const char* text, const char* folder,
                                            const char* fileName, double ratio) {
  static int next = 0;
  try {
    larkspur::formfile::LoadOptions options;
    options.dpi = std::clamp(int(std::lround(96 * ratio)), larkspur::gdi::kMinDpi,
                             larkspur::gdi::kMaxDpi);
    const larkspur::formfile::FormDescription d =
        larkspur::formfile::ParseFormDescription(text, folder, fileName, options);
    const int id = ++next;
    Forms()[id] = std::make_unique<WebForm>(id, d, folder, ratio);
    return id;
  } catch (const std::exception& e) {
    Error(e.what());
    return 0;
  }
}

EMSCRIPTEN_KEEPALIVE const char* larkspur_error() {
  return answer.c_str();
}

// Closed from inside one of its own events (a listener of Click closing the dialog), the form
// goes once those have returned; it takes no input and no tick meanwhile.
EMSCRIPTEN_KEEPALIVE void larkspur_form_close(int form) {
  const auto it = Forms().find(form);
  if (it == Forms().end()) return;
  std::unique_ptr<WebForm> closing = std::move(it->second);
  Forms().erase(it);
  if (!closing->Busy()) return;  // destroyed here
  closing->Quiesce();
  emscripten_set_timeout([](void* f) { delete static_cast<WebForm*>(f); }, 0, closing.release());
}

// {"value": the form file's text} or {"error": ...}.
EMSCRIPTEN_KEEPALIVE const char* larkspur_form_save(int form) {
  WebForm* f = FormOf(form);
  if (!f) return Error("the form is closed");
  try {
    return Answer(Json{{"value", f->Save()}});
  } catch (const std::exception& e) {
    return Error(e.what());
  }
}

EMSCRIPTEN_KEEPALIVE void larkspur_form_ratio(int form, double ratio) {
  if (WebForm* f = FormOf(form)) f->SetRatio(ratio);
}

// `which` 0: the default button, 1: the cancel button; site 0 for none.
EMSCRIPTEN_KEEPALIVE void larkspur_form_set_button(int form, int which, int site) {
  WebForm* f = FormOf(form);
  if (!f) return;
  WebSite* s = WebSite::FromId(site);
  if (s && &s->Form() != f) return;
  if (which == 0) {
    f->SetDefault(s);
  } else {
    f->SetCancel(s);
  }
}

EMSCRIPTEN_KEEPALIVE int larkspur_form_button(int form, int which) {
  WebForm* f = FormOf(form);
  if (!f) return 0;
  WebSite* s = which == 0 ? f->Default() : f->Cancel();
  return s ? s->Id() : 0;
}

// The form's clock, milliseconds since it opened.
EMSCRIPTEN_KEEPALIVE double larkspur_form_time(int form) {
  WebForm* f = FormOf(form);
  return f ? double(f->Now()) : 0;
}

EMSCRIPTEN_KEEPALIVE void larkspur_site_visible(int site, int visible) {
  if (WebSite* s = WebSite::FromId(site)) s->SetVisible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void larkspur_site_tab_stop(int site, int tabStop) {
  if (WebSite* s = WebSite::FromId(site)) s->SetTabStop(tabStop != 0);
}

// 0xRRGGBB of a colour value (a system colour as the desktop scheme has it), or -1 for a value
// that is no colour.
EMSCRIPTEN_KEEPALIVE int larkspur_color(double value) {
  larkspur::COLORREF rgb = 0;
  if (!(value >= 0 && value <= 4294967295.0) ||
      larkspur::OleTranslateColor(larkspur::OLE_COLOR(value), larkspur::gdi::HPALETTE{}, &rgb) !=
          larkspur::S_OK)
    return -1;
  return int(larkspur::GetRValue(rgb)) << 16 | int(larkspur::GetGValue(rgb)) << 8 |
         int(larkspur::GetBValue(rgb));
}

}  // extern "C"

// =============================================================================================
// [SECTION] Properties and methods
// =============================================================================================
namespace {

struct Member {
  WebSite* site = nullptr;
  const larkspur::typelib::Member* member = nullptr;
};

// The site's button and the member of that name, or the sentence that says why not.
std::variant<Member, std::string> Find(int site, const char* name, bool property) {
  WebSite* s = WebSite::FromId(site);
  if (!s || !s->control()) return std::string("the button is gone (its form was closed)");
  const larkspur::typelib::Member* m = larkspur::typelib::FindMember(name);
  const bool isProperty = m && m->access != larkspur::typelib::Access::Method;
  if (!m || isProperty != property)
    return std::string(property ? "there is no property named \"" : "there is no method named \"") +
           name + "\"";
  return Member{s, m};
}

larkspur::formfile::StoreOptions OptionsOf(WebSite& site) {
  larkspur::formfile::StoreOptions options;
  options.formFolder = site.Form().Folder();
  return options;
}

}  // namespace

extern "C" {

// {"value": the property's value as a form file spells it} or {"error": ...}.
EMSCRIPTEN_KEEPALIVE const char* larkspur_get(int site, const char* name) {
  const auto found = Find(site, name, true);
  if (auto* why = std::get_if<std::string>(&found)) return Error(*why);
  const Member& m = std::get<Member>(found);
  larkspur::Variant value;
  larkspur::dispatch::ExcepInfo excep;
  const larkspur::HRESULT hr =
      larkspur::dispatch::GetProperty(m.site->button(), m.member->name, &value, &excep);
  if (hr < 0) return Error(larkspur::dispatch::ErrorText(hr, excep));
  try {
    const std::string json =
        larkspur::formfile::ValueToJsonText(m.member->name, value, OptionsOf(*m.site));
    return Answer(Json{{"value", Json::parse(json)}});
  } catch (const std::exception& e) {
    return Error(e.what());
  }
}

// Sets a property from its value as a form file spells it (JSON); "" or {"error": ...}.
EMSCRIPTEN_KEEPALIVE const char* larkspur_set(int site, const char* name, const char* json) {
  const auto found = Find(site, name, true);
  if (auto* why = std::get_if<std::string>(&found)) return Error(*why);
  const Member& m = std::get<Member>(found);
  if (m.member->access == larkspur::typelib::Access::ReadOnly)
    return Error(std::string(m.member->name) + " is read-only");
  larkspur::Button& button = m.site->button();
  larkspur::Variant current, converted;
  larkspur::dispatch::ExcepInfo excep;
  if (const larkspur::HRESULT hr =
          larkspur::dispatch::GetProperty(button, m.member->name, &current, &excep);
      hr < 0)
    return Error(larkspur::dispatch::ErrorText(hr, excep));
  try {
    converted =
        larkspur::formfile::ValueFromJsonText(m.member->name, json, current, OptionsOf(*m.site));
  } catch (const larkspur::formfile::PropertyValueError& e) {
    return Error(std::string(m.member->name) + ": " + e.reason);
  } catch (const std::exception& e) {
    return Error(std::string(m.member->name) + ": " + e.what());
  }
  larkspur::HRESULT hr = larkspur::S_OK;
  m.site->Form().Run([&] {
    hr = larkspur::dispatch::PutProperty(button, m.member->name, converted, &excep);
  });
  if (hr < 0) return Error(std::string(m.member->name) + ": " +
                           larkspur::dispatch::ErrorText(hr, excep));
  answer.clear();
  return answer.c_str();
}

// What a value needs fetched before it can be set: {"fonts": [...], "pictures": [...]}.
EMSCRIPTEN_KEEPALIVE const char* larkspur_value_needs(int site, const char* name,
                                                      const char* json) {
  Needs needs;
  const auto found = Find(site, name, true);
  const Json value = Json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (auto* m = std::get_if<Member>(&found); m && !value.is_discarded()) {
    if (m->member->type == larkspur::typelib::ValueType::Font) {
      const larkspur::FontRef font = m->site->button().get_Font();
      needs.Font(value, font.get());
    } else {
      needs.Property(std::string(m->member->name), value, nullptr);
    }
  }
  return Answer(needs.ToJson());
}

EMSCRIPTEN_KEEPALIVE const char* larkspur_call(int site, const char* name) {
  const auto found = Find(site, name, false);
  if (auto* why = std::get_if<std::string>(&found)) return Error(*why);
  const Member& m = std::get<Member>(found);
  larkspur::dispatch::ExcepInfo excep;
  larkspur::HRESULT hr = larkspur::S_OK;
  m.site->Form().Run([&] {
    hr = larkspur::dispatch::CallMethod(m.site->button(), m.member->name, nullptr, &excep);
  });
  if (hr < 0) return Error(std::string(m.member->name) + ": " +
                           larkspur::dispatch::ErrorText(hr, excep));
  answer.clear();
  return answer.c_str();
}

// =============================================================================================
// [SECTION] Input
// =============================================================================================
// The pointer over a site's canvas, in CSS pixels of the canvas. `kind`: 0 move, 1 press,
// 2 release, 3 cancel, 4 entry, 5 leave; `button` the platform's button of a press or a release,
// `held` the buttons down before it (for a move: the buttons down), `time` the event's time
// stamp (milliseconds), `slop` how far apart two presses of a double click may be (CSS pixels).
EMSCRIPTEN_KEEPALIVE void larkspur_pointer(int site, int kind, int button, int held, int shift,
                                           double x, double y, double time, double slop) {
  WebSite* s = WebSite::FromId(site);
  if (!s) return;
  const auto b = int16_t(button), h = int16_t(held), sh = int16_t(shift);
  switch (kind) {
    case 0: s->PointerMoved(h, sh, x, y); break;
    case 1: s->PointerPressed(b, h, sh, x, y, time, int(std::lround(slop * s->Form().Ratio()))); break;
    case 2: s->PointerReleased(b, sh, x, y); break;
    case 3: s->PointerCancelled(sh); break;
    case 4: s->PointerEntered(h, sh, x, y); break;
    case 5: s->PointerLeft(x, y); break;
    default: break;
  }
}

// A press anywhere but on a site breaks every double click.
EMSCRIPTEN_KEEPALIVE void larkspur_pointer_elsewhere() {
  for (auto& [id, form] : Forms()) form->LastPress().reset();
}

// Assistive technology's Press action: the platform's click emulation.
EMSCRIPTEN_KEEPALIVE void larkspur_accessible_press(int site) {
  WebSite* s = WebSite::FromId(site);
  if (s && s->TakesInput()) s->Form().Run([s] { s->AccessiblePress(); });
}

EMSCRIPTEN_KEEPALIVE void larkspur_focus(int site, int gained) {
  if (WebSite* s = WebSite::FromId(site)) s->Form().FocusChanged(*s, gained != 0);
}

// Keys of the page. A key-down answers 0 when nobody took it, 1 when the focused button got it,
// 2 when the form took it (Enter for the default button, Escape for the cancel button).
EMSCRIPTEN_KEEPALIVE int larkspur_key_down(int form, int keyCode, int shift) {
  WebForm* f = FormOf(form);
  return f ? int(f->KeyDown(int16_t(keyCode), int16_t(shift))) : 0;
}

EMSCRIPTEN_KEEPALIVE void larkspur_key_up(int form, int keyCode, int shift) {
  if (WebForm* f = FormOf(form)) f->KeyUp(int16_t(keyCode), int16_t(shift));
}

EMSCRIPTEN_KEEPALIVE void larkspur_key_press(int form, int charCode) {
  if (WebForm* f = FormOf(form)) f->CharTyped(int16_t(charCode));
}

EMSCRIPTEN_KEEPALIVE int larkspur_alt_key(int form, int character) {
  WebForm* f = FormOf(form);
  return f && f->AltKey(char16_t(character));
}

}  // extern "C"
