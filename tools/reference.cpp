// The property reference page (`larkspur describe --html`): every property of `_Button` with its
// help string, type, defaults and choices, and strips of small renders that show what it does,
// each render beside the form-file snippet that made it. One self-contained HTML file: the
// renders are PNG data: URIs, so the page works wherever it is opened.
//
// Sections: samples and their rendering · the strips · the Appearance presets · the page.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/fileio.h"
#include "larkspur/button.h"
#include "larkspur/enums.h"
#include "larkspur/formfile.h"
#include "larkspur/formfile/json_store.h"
#include "larkspur/headless/form.h"
#include "larkspur/typelib.h"
#include "platform/png.h"
#include "tools/commands.h"
#include "tools/states.h"

namespace larkspur::cli {
namespace {

using Json = nlohmann::ordered_json;
using typelib::Access;
using typelib::Member;

// =============================================================================================
// Samples and their rendering
// =============================================================================================
// The two pictures of the samples, as the snippets name them; each render loads them from the
// page's own data instead of from files.
constexpr std::string_view kPicture = "picture.png";
constexpr std::string_view kGreyPicture = "picture-grey.png";

// Only the pointer of `pixels` reaches the encoder, so the vector must hold at least width ×
// height entries: 256 for the 16 by 16 sample picture. A failed encoding becomes a CommandError,
// which ends the page before anything is written.
std::string PngOf(const std::vector<uint32_t>& pixels, int width, int height) {
  std::string png;
  if (!platform::EncodePng(width, height, pixels.data(), png))
    throw CommandError("cannot encode a picture of the reference page");
  return png;
}

// Base64 uses only letters, digits, `+`, `/` and `=`, so callers put the result inside a
// double-quoted attribute without passing it through Escape.
std::string DataUri(const std::string& png) {
  return "data:image/png;base64," + formfile::EncodeBase64(png);
}

// Both pictures are encoded once, on the first call, and the returned reference stays valid for
// later renders. A name other than kGreyPicture gives the colour picture, so callers check the
// name first, as Loadable does.
const std::string& PictureBase64(std::string_view name) {
  static const std::string colour = formfile::EncodeBase64(PngOf(SamplePicturePixels(), 16, 16));
  static const std::string grey =
      formfile::EncodeBase64(PngOf(SamplePicturePixels(/*grey=*/true), 16, 16));
  return name == kGreyPicture ? grey : colour;
}

// The strips fill this with positional braces (properties, state, advanceMs, label), so a new
// field belongs at the end, or every sample in Strips() has to change with it.
struct Sample {
  Json properties;       // the control's "properties", as the page shows them
  Json state = nullptr;  // the control's "state", or null for none
  int advanceMs = 0;     // time run after the state (fades)
  std::string label;     // under the render
};

// Also filled by position: title, text, width, height, columns, formBack, then an empty sample
// list that is added to afterwards. The width and height are those of the button alone; Render and
// WriteStrip both add kPad on each side.
struct Strip {
  std::string title;
  std::string text;  // one sentence on what the strip shows
  int width = 96;    // of the button
  int height = 30;
  int columns = 0;       // renders per row; 0: all in one row
  // As 0 stands for the default, a strip cannot ask for a form colour whose value is 0.
  uint32_t formBack = 0;  // the form's back colour; 0: its default
  std::vector<Sample> samples;
};

// The properties with the picture names replaced by the pictures themselves.
Json Loadable(const Json& properties) {
  // The change is made on a copy, because WriteStrip prints the original properties and the reader
  // should see `picture.png` there, not kilobytes of base64.
  Json out = properties;
  for (auto& [key, value] : out.items()) {
    // Only top-level values are looked at, so a nested object such as Font passes through as it
    // is. The whole string must match: a Caption that is exactly "picture.png" would be replaced
    // as well. Replacing a value in place adds no key, which keeps the iteration valid.
    if (value.is_string() && (value == kPicture || value == kGreyPicture))
      value = Json{{"base64", PictureBase64(value.get<std::string>())}};
  }
  return out;
}

// Render uses this for the form's size and the button's position, and WriteStrip for the size of
// the image on the page; the two must agree or the browser would scale the pixels unevenly.
constexpr int kPad = 6;  // form pixels around the button

// The sample on a form of its own, as the user would see it, as a PNG data: URI.
std::string Render(const Strip& strip, const Sample& sample) {
  // A button of 96 by 30 gets a form of 108 by 42, with 6 pixels free on each side.
  Json form = {{"width", strip.width + 2 * kPad}, {"height", strip.height + 2 * kPad}};
  if (strip.formBack) form["backColor"] = strip.formBack;
  Json control = {{"type", "Larkspur.Button"}, {"name", "Button1"},       {"left", kPad},
                  {"top", kPad},               {"width", strip.width},    {"height", strip.height},
                  {"properties", Loadable(sample.properties)}};
  // The key is left out when there is no state, just as the snippet under the render leaves it
  // out.
  if (!sample.state.is_null()) control["state"] = sample.state;
  // Json::array is spelled out because nlohmann::json guesses the type of a plain braced list: one
  // made only of pairs that start with a string becomes an object, as the outer braces here do.
  const Json document = {{"form", form}, {"controls", Json::array({control})}};

  // The sample is turned into text and parsed like a form file instead of being set on a button
  // directly, so the render follows from the same kind of text as the snippet printed below it.
  formfile::FormDocument loaded = formfile::ParseForm(document.dump(), ".", "reference sample");
  formfile::ApplyStates(loaded);
  // The clock moves only after the states are applied, since a fade that starts on hover needs the
  // pointer to be there first. Compose() then takes the picture at that moment.
  if (sample.advanceMs > 0) loaded.form->Advance(sample.advanceMs);
  const std::vector<uint32_t> pixels = loaded.form->Compose();
  return DataUri(PngOf(pixels, loaded.form->Width(), loaded.form->Height()));
}

// A JSON value on one line, with a space after each colon and comma, as people write it.
std::string OneLine(const Json& value) {
  // An indent of 0 makes dump() break lines without indenting them. A newline inside a string
  // value is written as an escape, so every raw newline met below is layout and can be dropped or
  // turned into a space.
  std::string text = value.dump(0);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      out += text[i];
      continue;
    }
    // A line break just inside a bracket vanishes and one after a comma becomes a space. For an
    // object with a = 1 and b = [2], the breaks after `{` and `[` and before `]` and `}` go, which
    // leaves {"a": 1, "b": [2]}.
    const bool closing = i + 1 < text.size() && (text[i + 1] == '}' || text[i + 1] == ']');
    const bool opening = !out.empty() && (out.back() == '{' || out.back() == '[');
    if (!closing && !opening) out += ' ';
  }
  return out;
}

// =============================================================================================
// The strips
// =============================================================================================
Json With(Json base, const Json& more) {
  // `base` is taken by value, so the caller's object can serve several samples. A key already
  // present keeps its place and gets the new value; a new key goes to the end, because
  // ordered_json keeps insertion order, and that is the order the snippet shows. Nested objects
  // are replaced whole, not merged.
  for (const auto& [key, value] : more.items()) base[key] = value;
  return base;
}

// A value without a member comes back as its number, so a style that set an unnamed value would
// still show something in the preset table. If two members share a value, the first one names it.
std::string EnumName(const EnumInfo& e, int32_t value) {
  for (const EnumMember& m : e.members)
    if (m.value == value) return std::string(m.name);
  return std::to_string(value);
}

// Where each strip is shown, by property; a property may show several.
struct PlacedStrip {
  // WriteProperty compares this with the property's name, so a strip placed under a name that no
  // property has would never appear on the page.
  std::string_view property;
  Strip strip;
};

// Only descriptions are built here; the renders are made later, when WriteStrip reaches each
// sample. In strips laid out as rows and columns, the order of the loops decides the order of the
// figures, and the column count has to equal the number of samples the inner loops add per row.
std::vector<PlacedStrip> Strips() {
  std::vector<PlacedStrip> strips;
  const Json hover = {{"hover", true}};
  const Json pressed = {{"pressed", true}};

  {
    // The text counts on ten styles: at 5 per row they fill two rows for normal and two for
    // pressed. Another style would shift the pressed samples and make the text wrong.
    Strip s{"Every style",
            "Each Appearance, normal (first two rows) and pressed (last two), with a picture.",
            104, 30, 5, 0, {}};
    // State is the outer loop, so all normal samples come before the pressed ones. Json(nullptr)
    // is written out so that both list elements have the type Json; it means no state at all.
    for (const Json& state : {Json(nullptr), pressed})
      for (const EnumMember& m : ecAppearance.members)
        s.samples.push_back({{{"Appearance", m.name}, {"Caption", "&Open"}, {"Picture", kPicture}},
                             state, 0, std::string(m.name)});
    strips.push_back({"Appearance", std::move(s)});
  }
  {
    Strip s{"Caption effects", "Each CaptionEffect on the 3d style, in a bold 12-point face.", 110,
            34, 0, 0, {}};
    for (const EnumMember& m : ecCaptioneffect.members)
      s.samples.push_back({{{"Caption", "Effect"},
                            {"CaptionEffect", m.name},
                            {"Font", {{"name", "DejaVu Sans"}, {"size", 12}, {"bold", true}}}},
                           nullptr, 0, std::string(m.name)});
    strips.push_back({"CaptionEffect", std::move(s)});
  }
  {
    // The 9 columns must match the number of members in ecAlignment. The inner loop runs over
    // picture positions, so each caption position then fills exactly one row.
    Strip s{"Caption position against picture position",
            "Rows: CaptionPosition; columns: PicturePosition. The caption takes the area the "
            "picture leaves on its side.",
            100, 52, 9, 0, {}};
    for (const EnumMember& caption : ecCaptionPos.members)
      for (const EnumMember& picture : ecAlignment.members)
        s.samples.push_back({{{"Caption", "Text"},
                              {"CaptionPosition", caption.name},
                              {"Picture", kPicture},
                              {"PicturePosition", picture.name}},
                             nullptr, 0,
                             std::string(caption.name) + " / " + std::string(picture.name)});
    strips.push_back({"CaptionPosition", std::move(s)});
  }
  {
    Strip s{"The nine alignments", "Each CaptionAlign of a caption without a picture.", 100, 44, 9,
            0, {}};
    for (const EnumMember& m : ecAlignment.members)
      s.samples.push_back(
          {{{"Caption", "Text"}, {"CaptionAlign", m.name}}, nullptr, 0, std::string(m.name)});
    strips.push_back({"CaptionAlign", std::move(s)});
  }
  {
    // Four columns are one released sample plus the three depths, which gives each DropMode its
    // own row.
    Strip s{"Drop while pressed",
            "Rows: DropMode; columns: released, then pressed with DropDepth 1, 2 and 4 (DropEvent "
            "On Click, the default).",
            96, 34, 4, 0, {}};
    for (const EnumMember& mode : ecDropMode.members) {
      // DropDepth and DropEvent are left out here, so the released sample shows the button with
      // its defaults for both; With() adds the depth to a copy for each pressed one.
      const Json base = {{"Caption", "Drop"}, {"Picture", kPicture}, {"DropMode", mode.name}};
      s.samples.push_back({base, nullptr, 0, std::string(mode.name) + ", released"});
      for (int depth : {1, 2, 4})
        s.samples.push_back({With(base, {{"DropDepth", depth}}), pressed, 0,
                             std::string(mode.name) + ", depth " + std::to_string(depth)});
    }
    strips.push_back({"DropDepth", std::move(s)});
  }
  {
    // Five columns match the five corner sizes, so flat fills the first row and 3d the second. The
    // form gets a colour of its own, against which the cut corners can be seen.
    Strip s{"Rounded corners", "CornerRounded on the flat style (top) and on 3d (bottom).", 96, 32,
            5, 0x00C0DCC0, {}};
    for (const char* style : {"flat", "3d"})
      for (int corner : {0, 4, 8, 12, 16})
        s.samples.push_back({{{"Appearance", style}, {"Caption", "Corner"},
                              {"CornerRounded", corner}},
                             nullptr, 0, std::string(style) + ", " + std::to_string(corner)});
    strips.push_back({"CornerRounded", std::move(s)});
  }
  {
    Strip s{"Border widths", "BorderWidth 1 to 4 on 3d (top) and flat (bottom).", 96, 32, 4, 0, {}};
    for (const char* style : {"3d", "flat"})
      for (int width : {1, 2, 3, 4})
        s.samples.push_back({{{"Appearance", style}, {"Caption", "Border"}, {"BorderWidth", width}},
                             nullptr, 0, std::string(style) + ", " + std::to_string(width)});
    strips.push_back({"BorderWidth", std::move(s)});
  }
  {
    // Two styles times two values of BeTransparent give the 4 samples of a single row, each style
    // with opaque first.
    Strip s{"Transparency",
            "On a coloured form: outside the rounded corners of flat and Mac the form shows "
            "through where BeTransparent is true; where it is false the corners keep the "
            "BeTransparentColor (magenta) the face was filled with.",
            96, 32, 4, 0x00E0A060, {}};
    for (const char* style : {"flat", "Mac"})
      for (bool transparent : {false, true})
        s.samples.push_back({{{"Appearance", style},
                              {"Caption", "Shape"},
                              {"CornerRounded", 12},
                              {"BeTransparent", transparent}},
                             nullptr, 0,
                             std::string(style) + (transparent ? ", transparent" : ", opaque")});
    strips.push_back({"BeTransparent", std::move(s)});
  }
  {
    Strip s{"Highlight colour", "ForeHighlight while the pointer is over the button (ForeHighlightEvent On Mouse Over).",
            96, 30, 0, 0, {}};
    // ForeHighlight is missing from the base, so the first two samples use its default. The next
    // two set it in 0x00BBGGRR order, where 0x000000FF is red and 0x00008000 is green.
    const Json base = {{"Caption", "Highlight"}, {"ForeHighlightEvent", "On Mouse Over"}};
    s.samples.push_back({base, nullptr, 0, "not hovered"});
    s.samples.push_back({base, hover, 0, "hovered, the default colour"});
    s.samples.push_back({With(base, {{"ForeHighlight", "0x000000FF"}}), hover, 0, "hovered, red"});
    s.samples.push_back({With(base, {{"ForeHighlight", "0x00008000"}}), hover, 0, "hovered, green"});
    strips.push_back({"ForeHighlight", std::move(s)});
  }
  {
    Strip s{"A caption fade",
            "FadeEvent On Mouse Over Fade: from FadeColorStart (black) to FadeColorEnd (red) in "
            "steps of FadeStep every 50 ms, after the pointer arrives.",
            96, 30, 0, 0, {}};
    // ForeHighlightEvent is set to Never because these samples hover too, and a highlight on hover
    // would compete with the fade for the caption's colour.
    const Json base = {{"Caption", "Fading"},
                       {"FadeEvent", "On Mouse Over Fade"},
                       {"FadeColorStart", "0x00000000"},
                       {"FadeColorEnd", "0x000000FF"},
                       {"FadeStep", 20},
                       {"ForeHighlightEvent", "Never"}};
    // The samples are 150 ms apart, which is three of the 50 ms steps; the one at 0 ms shows the
    // button just after the pointer arrives, as Render then leaves the clock alone.
    for (int ms : {0, 150, 300, 450, 600})
      s.samples.push_back({base, hover, ms, std::to_string(ms) + " ms"});
    strips.push_back({"FadeColorStart", std::move(s)});
  }
  {
    Strip s{"Right to left",
            "RightToLeft false and true: the host keeps the value, and the button draws the same "
            "either way.",
            110, 30, 0, 0, {}};
    for (bool rtl : {false, true})
      s.samples.push_back({{{"Caption", "Open file"},
                            {"CaptionAlign", "Middle Left"},
                            {"Picture", kPicture},
                            {"RightToLeft", rtl}},
                           nullptr, 0, rtl ? "true" : "false"});
    strips.push_back({"RightToLeft", std::move(s)});
  }
  {
    Strip s{"A disabled button's picture",
            "Enabled false. An empty PictureDisabled (\"\", what a new button holds) shows "
            "nothing; none (the key left out, or null) lets Picture show; or give it a picture "
            "of its own.",
            96, 30, 0, 0, {}};
    // PictureDisabled is left out of the base on purpose: the second sample uses the base
    // unchanged to show what a missing key does, and the other two add the key with an empty
    // string and with the grey picture. Loadable replaces only the picture names, so the empty
    // string reaches the form reader as it is.
    const Json base = {{"Caption", "Open"}, {"Enabled", false}, {"Picture", kPicture}};
    s.samples.push_back({With(base, {{"PictureDisabled", ""}}), nullptr, 0, "an empty picture"});
    s.samples.push_back({base, nullptr, 0, "none: Picture shows"});
    s.samples.push_back(
        {With(base, {{"PictureDisabled", kGreyPicture}}), nullptr, 0, "a grey picture"});
    strips.push_back({"PictureDisabled", std::move(s)});
  }
  return strips;
}

// Properties whose effect another property's strip shows.
constexpr std::pair<std::string_view, std::string_view> kSeeAlso[] = {
    {"PicturePosition", "CaptionPosition"}, {"DropMode", "DropDepth"},
    {"DropEvent", "DropDepth"},             {"BeTransparentColor", "BeTransparent"},
    {"ForeHighlightEvent", "ForeHighlight"}, {"FadeColorEnd", "FadeColorStart"},
    {"FadeEvent", "FadeColorStart"},        {"FadeStep", "FadeColorStart"},
    {"Picture", "CaptionPosition"},         {"Enabled", "PictureDisabled"},
    {"CaptionEffectEvent", "CaptionEffect"},
};

// =============================================================================================
// The Appearance presets
// =============================================================================================
// What each style sets, found by running the button itself: every field the presets may set gets
// a value no preset uses, then the style is chosen, and the fields that changed are its preset.
struct PresetField {
  // Everything is widened to int64_t so that colours, flags and enumerations can share one
  // comparison. `put` must store something no style sets: if a style set that same value, the
  // field would look untouched and its cell would stay empty.
  const char* name;
  int64_t (*get)(Button&);
  void (*put)(Button&);  // the value no preset uses
  std::string (*show)(int64_t);
};

// The cast to 32 bits comes first because a colour held as a signed number arrives sign-extended:
// 0xFFFFFFFF8000000F is cut back to 0x8000000F. The ten characters and the terminator fit the
// buffer of 16.
std::string Hex(int64_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(uint32_t(v)));
  return text;
}
std::string Decimal(int64_t v) {
  return std::to_string(v);
}
// Values other than kTrue and kFalse are printed as numbers, so an odd flag value is not passed
// off as true.
std::string YesNo(int64_t v) {
  return v == kTrue ? "true" : v == kFalse ? "false" : std::to_string(v);
}
std::string EventName(int64_t v) {
  return EnumName(ecEvents, int32_t(v));
}
std::string EffectName(int64_t v) {
  return EnumName(ecCaptioneffect, int32_t(v));
}

// The order here is the column order of the preset table, for its headings and its cells alike.
// The flags are marked with 1, which is neither true (-1) nor false (0), so a style that sets
// either one is noticed. A new field needs a marker that its setter keeps distinct from every
// preset value.
const PresetField kPresetFields[] = {
    {"BackColor", [](Button& b) { return int64_t(b.get_BackColor()); },
     [](Button& b) { b.put_BackColor(0x00010203); }, Hex},
    {"BackOver", [](Button& b) { return int64_t(b.get_BackOver()); },
     [](Button& b) { b.put_BackOver(0x00040506); }, Hex},
    {"BorderColor", [](Button& b) { return int64_t(b.get_BorderColor()); },
     [](Button& b) { b.put_BorderColor(0x00070809); }, Hex},
    {"BorderColorMedium", [](Button& b) { return int64_t(b.get_BorderColorMedium()); },
     [](Button& b) { b.put_BorderColorMedium(0x000A0B0C); }, Hex},
    {"BorderDrawEvent", [](Button& b) { return int64_t(b.get_BorderDrawEvent()); },
     [](Button& b) { b.put_BorderDrawEvent(99); }, EventName},
    {"CornerRounded", [](Button& b) { return int64_t(b.get_CornerRounded()); },
     [](Button& b) { b.put_CornerRounded(7); }, Decimal},
    {"BeTransparent", [](Button& b) { return int64_t(b.get_BeTransparent()); },
     [](Button& b) { b.put_BeTransparent(Bool16{1}); }, YesNo},
    {"BeTransparentColor", [](Button& b) { return int64_t(b.get_BeTransparentColor()); },
     [](Button& b) { b.put_BeTransparentColor(0x000D0E0F); }, Hex},
    {"AutoColor", [](Button& b) { return int64_t(b.get_AutoColor()); },
     [](Button& b) { b.put_AutoColor(Bool16{1}); }, YesNo},
    {"CaptionEffect", [](Button& b) { return int64_t(b.get_CaptionEffect()); },
     [](Button& b) { b.put_CaptionEffect(99); }, EffectName},
    {"ForeHighlightEvent", [](Button& b) { return int64_t(b.get_ForeHighlightEvent()); },
     [](Button& b) { b.put_ForeHighlightEvent(99); }, EventName},
    {"ShowFocus", [](Button& b) { return int64_t(b.get_ShowFocus()); },
     [](Button& b) { b.put_ShowFocus(Bool16{1}); }, YesNo},
};

// One row per style: the value of each field it sets, empty where it leaves the field alone.
std::vector<std::vector<std::string>> PresetTable() {
  // Each style gets a fresh form and button, so nothing set by one style can leak into the next
  // row. The rows follow ecAppearance.members, and WritePresets relies on that to name them.
  std::vector<std::vector<std::string>> rows;
  for (const EnumMember& style : ecAppearance.members) {
    headless::Form form(120, 40);
    form.SetJournaling(false, false);
    headless::Site& site = form.AddControl<Button>("Button1", 0, 0, 120, 40);
    site.InitNew();
    auto& button = site.As<Button>();
    // The markers go in after InitNew, which gives the button its starting values and would
    // otherwise replace them, and before the style is chosen.
    for (const PresetField& f : kPresetFields) f.put(button);
    std::vector<int64_t> before;
    // The fields are read back once all markers are in, so the comparison starts from what the
    // button really holds, even if a setter adjusts its value or touches another field.
    for (const PresetField& f : kPresetFields) before.push_back(f.get(button));
    button.put_Appearance(style.value);
    std::vector<std::string> row;
    for (size_t i = 0; i < std::size(kPresetFields); ++i) {
      const int64_t after = kPresetFields[i].get(button);
      // A changed field is always shown, even when its new value is zero: BeTransparent going from
      // the marker 1 to 0 gives "false". An empty string therefore means only that the style left
      // the field alone.
      row.push_back(after == before[i] ? std::string() : kPresetFields[i].show(after));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// =============================================================================================
// The page
// =============================================================================================
std::string Escape(std::string_view text) {
  // Each input character is handled once, so the `&` of an entity just written is not escaped
  // again. Single quotes are left as they are, which means attributes filled with this text must
  // use double quotes. Bytes above ASCII pass through, matching the page's UTF-8 charset.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The groups of the index, each property in one. A property the table leaves out (a new one)
// still gets a place, under "Other".
struct Group {
  std::string_view title;
  std::vector<std::string_view> members;
};
// The table is static, so the titles GroupOf returns stay valid. Both groups and members are shown
// in the order written here. A property listed twice would be linked under both groups, while
// GroupOf reports the first.
const std::vector<Group>& Groups() {
  static const std::vector<Group> groups{
      {"Style", {"Appearance", "BackColor", "BackOver", "AutoColor", "CornerRounded", "ShowFocus"}},
      {"Border",
       {"BorderColor", "BorderColorDark", "BorderColorMedium", "BorderColorLight", "BorderDrawEvent",
        "BorderWidth"}},
      {"Caption",
       {"Caption", "Font", "ForeColor", "ForeDisable", "ForeHighlight", "ForeHighlightEvent",
        "CaptionAlign", "CaptionPosition", "CaptionEffect", "CaptionEffectEvent", "CaptionOffsetX",
        "CaptionOffsetY"}},
      {"Pictures",
       {"Picture", "PictureOver", "PictureDown", "PictureFocus", "PictureDisabled",
        "PicturePosition", "PictureOffsetX", "PictureOffsetY", "MaskColor"}},
      {"Pressing and toggling", {"DropDepth", "DropEvent", "DropMode", "ToggleMode", "ToggleValue"}},
      {"Fading", {"FadeEvent", "FadeColorStart", "FadeColorEnd", "FadeStep", "FadeCycle"}},
      {"Transparency", {"BeTransparent", "BeTransparentColor"}},
      {"Window and pointer", {"Enabled", "hwnd", "MouseIcon", "MousePointer", "RightToLeft"}},
  };
  return groups;
}

std::string_view GroupOf(std::string_view property) {
  for (const Group& g : Groups())
    for (std::string_view m : g.members)
      if (m == property) return g.title;
  return "Other";
}

// The kinds are listed one by one, so a new kind of access stays out of both the index and the
// sections until it is added here, and also needs its wording in WriteProperty.
bool IsProperty(const Member& m) {
  return m.access == Access::ReadWrite || m.access == Access::ReadOnly ||
         m.access == Access::ReadPutRef;
}

bool IsStatePicture(std::string_view name) {
  return name == "PictureOver" || name == "PictureDown" || name == "PictureFocus" ||
         name == "PictureDisabled";
}

// The `.strip` grid has no columns here because WriteStrip sets them on each strip. The padding
// and border of `figure` are counted there as well, so changing them means changing the width it
// computes.
constexpr std::string_view kStyle = R"(
body { font: 15px/1.5 system-ui, sans-serif; color: #1d1d1f; margin: 0; background: #fafafa; }
header, main { max-width: 1280px; margin: 0 auto; padding: 0 24px; }
header { padding-top: 24px; }
h1 { font-size: 28px; margin: 0 0 4px; }
h2 { font-size: 20px; margin: 36px 0 4px; border-bottom: 1px solid #ddd; padding-bottom: 4px; }
h3 { font-size: 16px; margin: 18px 0 2px; }
code, pre { font: 13px/1.4 ui-monospace, monospace; }
nav { font-size: 14px; margin: 12px 0 0; }
nav h2 { font-size: 15px; margin: 12px 0 4px; border: none; }
nav .names { columns: 5 180px; }
nav .groups { display: grid; grid-template-columns: repeat(auto-fill, minmax(180px, 1fr)); gap: 8px 16px; }
nav .groups h3 { font-size: 14px; margin: 0 0 2px; color: #444; }
nav a { display: block; }
p.group { color: #666; font-size: 13px; margin: 0; }
#search { font: inherit; padding: 4px 8px; width: 320px; max-width: 100%; margin: 8px 0 0; }
#found { color: #666; margin-left: 8px; font-size: 14px; }
a { color: #0b57d0; text-decoration: none; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: 2px 16px; margin: 8px 0; }
dt { color: #666; }
dd { margin: 0; }
.help { font-style: italic; margin: 6px 0; }
.note { background: #fff8e1; border-left: 4px solid #f0c040; padding: 6px 10px; margin: 8px 0; }
table { border-collapse: collapse; margin: 8px 0; font-size: 14px; }
th, td { border: 1px solid #ddd; padding: 3px 8px; text-align: left; vertical-align: top; }
th { background: #f0f0f0; }
.wide { overflow-x: auto; }
.wide table { font-size: 13px; }
.strip { display: grid; gap: 10px; margin: 8px 0 4px; overflow-x: auto; padding-bottom: 4px; }
figure { margin: 0; background: #fff; border: 1px solid #e4e4e4; border-radius: 6px; padding: 6px; }
figure img { image-rendering: pixelated; display: block; }
figcaption { font-size: 12px; color: #444; margin-top: 4px; }
figcaption code { display: block; font-size: 11px; color: #555; word-break: break-word; }
)";

// Scale of the renders on the page, so single pixels can be seen.
constexpr int kZoom = 2;

void WriteStrip(std::string& html, const Strip& strip) {
  // A 96 pixel button gives (96 + 12) × 2 = 216 page pixels. The zoom is applied by the browser
  // through the image's width and height; the PNG itself stays at form size.
  const int figureWidth = (strip.width + 2 * kPad) * kZoom;
  const int columns = strip.columns > 0 ? strip.columns : int(strip.samples.size());
  html += "<h3>" + Escape(strip.title) + "</h3>\n<p>" + Escape(strip.text) + "</p>\n";
  // The extra 14 pixels are the figure's own frame: 6 of padding and 1 of border on each side. A
  // 216 pixel image thus gets a column of 230.
  html += "<div class=\"strip\" style=\"grid-template-columns: repeat(" + std::to_string(columns) +
          ", " + std::to_string(figureWidth + 14) + "px)\">\n";
  for (const Sample& sample : strip.samples) {
    // The snippet is built from the sample as written, with the picture names still in it, and is
    // escaped only when it goes into the page, as JSON is full of quotes.
    std::string snippet = "\"properties\": " + OneLine(sample.properties);
    if (!sample.state.is_null()) snippet += ", \"state\": " + OneLine(sample.state);
    if (sample.advanceMs > 0) snippet += ", then " + std::to_string(sample.advanceMs) + " ms";
    html += "<figure><img src=\"" + Render(strip, sample) + "\" width=\"" +
            std::to_string(figureWidth) + "\" height=\"" +
            std::to_string((strip.height + 2 * kPad) * kZoom) + "\" alt=\"" +
            Escape(sample.label) + "\"><figcaption>" + Escape(sample.label) + "<code>" +
            Escape(snippet) + "</code></figcaption></figure>\n";
  }
  html += "</div>\n";
}

// Row r of the table belongs to member r of ecAppearance, and the cells of a row follow
// kPresetFields, so the headings and the values both rest on those two orders. The range "0 to 9"
// in the text is fixed and has to be changed by hand if a style is added.
void WritePresets(std::string& html) {
  const auto rows = PresetTable();
  html += "<h3>What each style sets</h3>\n<p>Choosing a style (0 to 9) also sets these "
          "properties; an empty cell is left as it was. Any other value sets nothing.</p>\n"
          "<div class=\"wide\"><table><tr><th>Appearance</th>";
  for (const PresetField& f : kPresetFields) html += "<th>" + std::string(f.name) + "</th>";
  html += "</tr>\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    const EnumMember& style = ecAppearance.members[r];
    html += "<tr><td>" + std::to_string(style.value) + " " + Escape(style.name) + "</td>";
    for (const std::string& cell : rows[r]) html += "<td>" + Escape(cell) + "</td>";
    html += "</tr>\n";
  }
  html += "</table></div>\n";
}

// What the search box looks in: the name, the group and the help string, in lower case.
std::string SearchText(const Member& m) {
  std::string text = std::string(m.name) + " " + std::string(GroupOf(m.name)) + " " +
                     std::string(m.helpString);
  // The search script puts the typed words in lower case too, so the two sides can be compared
  // directly. The cast is needed because tolower is undefined for a negative char, which bytes
  // above ASCII can be.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return Escape(text);
}

// Expects a member that IsProperty accepts. Names go into ids and links without escaping, so they
// must be plain identifiers; the index and the "shows under" links use the same name as their
// target.
void WriteProperty(std::string& html, const Member& m, const std::vector<PlacedStrip>& strips) {
  const std::string name(m.name);
  html += "<section class=\"property\" data-search=\"" + SearchText(m) + "\">\n";
  html += "<h2 id=\"" + name + "\">" + name + "</h2>\n";
  html += "<p class=\"group\">" + Escape(GroupOf(name)) + "</p>\n";
  if (!m.helpString.empty()) html += "<p class=\"help\">" + Escape(m.helpString) + "</p>\n";
  html += "<dl><dt>Type</dt><dd><code>" + Escape(typelib::TypeName(m)) + "</code></dd>";
  html += "<dt>Saved default</dt><dd>" +
          (m.persistedDefault.empty() ? std::string("not saved") : Escape(m.persistedDefault)) +
          "</dd>";
  html += "<dt>New button</dt><dd>" + Escape(m.newInstance.empty() ? "-" : m.newInstance) +
          "</dd>";
  // Whatever is neither ReadOnly nor ReadPutRef falls through to "read and write", which holds
  // only because the caller has already filtered out the methods.
  html += "<dt>Access</dt><dd>" +
          std::string(m.access == Access::ReadOnly     ? "read only"
                      : m.access == Access::ReadPutRef ? "read; set by reference"
                                                       : "read and write") +
          "</dd></dl>\n";
  // The pointer is null for a property whose type is not an enumeration, and such a property gets
  // no table of values.
  if (m.enumeration) {
    html += "<table><tr><th>Value</th><th>Display text</th></tr>";
    for (const EnumMember& em : m.enumeration->members)
      html += "<tr><td>" + std::to_string(em.value) + "</td><td>" + Escape(em.name) + "</td></tr>";
    html += "</table>\n";
  }
  if (IsStatePicture(name)) {
    html += "<p class=\"note\">A new button (<code>InitNew</code>) holds an <em>empty "
            "picture</em> here, not “no object”. An empty picture is chosen for its state like "
            "any other and shows nothing, so <code>Picture</code> alone shows only in the normal "
            "state. A program calls <code>Button::ClearStatePictures()</code> to empty the four "
            "slots; a form file that leaves the key out (or writes <code>null</code>) loads no "
            "object, and <code>Picture</code> shows in that state.</p>\n";
  }
  if (name == "Appearance") WritePresets(html);
  // The second name of a pair must be a property with a section of its own, as it becomes the
  // link's target, and should be one that has a strip to look at.
  for (const auto& [other, shownAt] : kSeeAlso)
    if (other == name)
      html += "<p>Its effect shows under <a href=\"#" + std::string(shownAt) + "\">" +
              std::string(shownAt) + "</a>.</p>\n";
  for (const PlacedStrip& placed : strips)
    if (placed.property == name) WriteStrip(html, placed.strip);
  html += "</section>\n";
}

// The two indexes, by name and by group, and the search box that narrows them and the page.
void WriteIndex(std::string& html) {
  // These pointers outlive the loop that collects them, so typelib::Interface() has to refer to
  // lasting storage and not return a temporary list.
  std::vector<const Member*> properties;
  for (const Member& m : typelib::Interface())
    if (IsProperty(m)) properties.push_back(&m);
  const auto link = [](const Member& m) {
    const std::string name(m.name);
    return "<a href=\"#" + name + "\" data-search=\"" + SearchText(m) + "\">" + name + "</a>";
  };
  html += "<nav>\n<input type=\"search\" id=\"search\" placeholder=\"Search the properties\" "
          "aria-label=\"Search the properties\"><span id=\"found\"></span>\n";
  html += "<h2>By name</h2>\n<div class=\"names\">";
  // Sorting works on a copy because `properties` must keep interface order for the "Other" group
  // further down.
  std::vector<const Member*> byName = properties;
  // Comparing in lower case puts `hwnd` between the names in F and M; by plain byte order it would
  // come after every name that starts with a capital.
  std::sort(byName.begin(), byName.end(), [](const Member* a, const Member* b) {
    std::string x(a->name), y(b->name);
    for (char& c : x) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : y) c = char(std::tolower(static_cast<unsigned char>(c)));
    return x < y;
  });
  for (const Member* m : byName) html += link(*m);
  html += "</div>\n<h2>By group</h2>\n<div class=\"groups\">";
  // A group without links writes nothing, so "Other" appears only when some property has no place
  // in the table.
  const auto writeGroup = [&](std::string_view title, const std::string& links) {
    if (!links.empty()) html += "<div class=\"group\"><h3>" + Escape(title) + "</h3>" + links + "</div>";
  };
  // Each group in the table's order; what no group names, in interface order.
  for (const Group& g : Groups()) {
    // A name in the table that the type library does not know, or that is a method, is skipped
    // silently, so a misspelt entry shows up as its property landing under "Other".
    std::string links;
    for (std::string_view name : g.members)
      if (const Member* m = typelib::FindMember(name); m && IsProperty(*m)) links += link(*m);
    writeGroup(g.title, links);
  }
  std::string others;
  for (const Member* m : properties)
    if (GroupOf(m->name) == "Other") others += link(*m);
  writeGroup("Other", others);
  html += "</div>\n</nav>\n";
}

// Narrows the indexes and the page to the properties whose name, group or help holds every
// word typed.
constexpr std::string_view kSearchScript = R"(
const search = document.getElementById('search');
const found = document.getElementById('found');
const sections = document.querySelectorAll('section.property');
function narrow() {
  const words = search.value.toLowerCase().split(/\s+/).filter(w => w);
  const holds = e => words.every(w => e.dataset.search.includes(w));
  let shown = 0;
  sections.forEach(s => { const on = holds(s); s.hidden = !on; if (on) ++shown; });
  document.querySelectorAll('nav a').forEach(a => { a.hidden = !holds(a); });
  document.querySelectorAll('nav .group').forEach(g => {
    g.hidden = !g.querySelector('a:not([hidden])');
  });
  found.textContent = words.length ? shown + ' of ' + sections.length : '';
}
search.addEventListener('input', narrow);
narrow();
)";

}  // namespace

// The page is put together in one string and written by the last call, so an exception from any
// render leaves the file at `path` as it was. The strips are described once and handed to each
// property, which picks out its own.
void WriteReferencePage(const std::string& path) {
  const auto& lib = typelib::kLibrary;
  const std::vector<PlacedStrip> strips = Strips();
  std::string html;
  html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<title>Larkspur Button: property reference</title>\n<style>";
  html += kStyle;
  html += "</style>\n</head>\n<body>\n<header>\n";
  html += "<h1>Larkspur Button: property reference</h1>\n";
  html += "<p>" + Escape(lib.helpString) + ", version " + std::to_string(lib.majorVersion) + "." +
          std::to_string(lib.minorVersion) +
          ". Every property in interface order, with its help string, type, the default a "
          "saved form leaves out, the value of a new button and its choices. The renders show "
          "the button as a form shows it, drawn by <code>larkspur describe --html</code> at " +
          std::to_string(kZoom) +
          "× with square pixels; under each is the <code>\"properties\"</code> (and "
          "<code>\"state\"</code>) of the form-file control that made it. "
          "<code>picture.png</code> is <img src=\"" + DataUri(PngOf(SamplePicturePixels(), 16, 16)) +
          "\" width=\"32\" height=\"32\" alt=\"picture.png\" style=\"image-rendering: "
          "pixelated; vertical-align: middle\">, <code>picture-grey.png</code> its grey "
          "copy; their cyan is the default <code>MaskColor</code>, left out when painted.</p>\n";
  html += "<p>Yes/no properties are 16-bit: <code>true</code> is -1. Colours are "
          "<code>0x00BBGGRR</code> or a system colour <code>0x800000nn</code>.</p>\n";
  WriteIndex(html);
  html += "</header>\n<main>\n";
  // The same filter as in WriteIndex decides which members get a section, so each link of the
  // index has a target.
  for (const Member& m : typelib::Interface())
    if (IsProperty(m)) WriteProperty(html, m, strips);

  html += "<h2 id=\"methods\">Methods</h2>\n<table><tr><th>Method</th><th>Help</th></tr>";
  for (const Member& m : typelib::Interface())
    if (m.access == Access::Method)
      html += "<tr><td><code>" + std::string(m.name) + "()</code></td><td>" +
              Escape(m.helpString) + "</td></tr>";
  html += "</table>\n<h2 id=\"events\">Events</h2>\n<table><tr><th>Event</th><th>Help</th></tr>";
  for (const Member& e : typelib::Events()) {
    std::string params;
    // The separator is added only once something is there, so an event without parameters gives
    // "()" and two parameters a and b give "(a, b)".
    for (const auto& p : e.params)
      params += (params.empty() ? "" : ", ") + std::string(p.name);
    html += "<tr><td><code>" + std::string(e.name) + "(" + params + ")</code></td><td>" +
            Escape(e.helpString) + "</td></tr>";
  }
  // The script stands at the end of the body because it looks up the search box and the sections
  // as soon as it runs; placed in the head, it would find none of them. It is added unescaped, as
  // browsers do not decode entities inside a script element, so it must never contain its own
  // closing tag.
  html += "</table>\n</main>\n<script>";
  html += kSearchScript;
  html += "</script>\n</body>\n</html>\n";

  fileio::Error error;
  if (!fileio::WriteFileAtomically(path, html, error))
    throw CommandError(path + ": cannot write the reference page: " + error.text);
}

}  // namespace larkspur::cli
