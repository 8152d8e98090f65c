/*
 * Supplies the content of the property grid: which rows a selection has, the text and bold state
 * of each, its help, and its reset. RowsFor() picks the rows, either the form's own or those of
 * the selected buttons, and the other functions switch on the row's kind. Rows of kind Member go
 * through the type library's description and dispatch calls; the rest read the form or the sites
 * directly. IsDefault() and DefaultValue() both work from the member's persisted value, one to
 * compare with it and one to produce it.
 */
#include "tools/designer/property_rows.h"

#include <QObject>
#include <functional>

#include <larkspur/button.h>
#include <larkspur/dispatch.h>

#include "tools/designer/values.h"

namespace larkspur::designer {
namespace {

using typelib::Access;
using typelib::Member;
using typelib::PersistedValue;
using typelib::ValueType;

// Shared by DiffersFromDefault() and ResetRow(), so the colour a reset gives the form is the one
// the bold test compares with.
constexpr OLE_COLOR kFormBackDefault = 0x8000000F;

// ClearNewStatePictures() reads these by name and acts only if all of them hold an empty picture.
constexpr const char* kStatePictures[] = {"PictureOver", "PictureDown", "PictureFocus",
                                         "PictureDisabled"};

// The help of the rows the type library does not describe.
QString OwnHelp(RowKind kind) {
  switch (kind) {
    case RowKind::Name:
      return QObject::tr("The name the form and its program know the button by, also its "
                         "DisplayName. No two buttons of a form share one.");
    case RowKind::Left:
      return QObject::tr("The distance in pixels from the form's left edge to the button's.");
    case RowKind::Top:
      return QObject::tr("The distance in pixels from the form's top edge to the button's.");
    case RowKind::Width:
      return QObject::tr("The button's width in pixels, 1 to %1.").arg(kMaxSide);
    case RowKind::Height:
      return QObject::tr("The button's height in pixels, 1 to %1.").arg(kMaxSide);
    case RowKind::FormWidth:
      return QObject::tr("The form's width in pixels, %1 to %2; it is at least as wide as its "
                         "buttons reach.")
          .arg(kMinFormSide)
          .arg(kMaxSide);
    case RowKind::FormHeight:
      return QObject::tr("The form's height in pixels, %1 to %2; it is at least as tall as its "
                         "buttons reach.")
          .arg(kMinFormSide)
          .arg(kMaxSide);
    case RowKind::FormFont:
      return QObject::tr("The form's font, the one each new button starts with (its ambient "
                         "Font). Changing it offers to give it to the buttons that have the "
                         "old one; Format > Apply Form Font gives it to the selected buttons.");
    case RowKind::FormBackColor:
      return QObject::tr("The colour of the form behind its buttons, which a see-through "
                         "button shows around its shape.");
    case RowKind::FormDefault:
      return QObject::tr("The default button: Enter clicks it, and it draws as the default.");
    case RowKind::FormCancel:
      return QObject::tr("The cancel button: Escape clicks it.");
    // Member rows take their help from the type library, and HelpText() does not come here for
    // them.
    case RowKind::Member:
      break;
  }
  return {};
}

// What the two kinds of "no picture" do, for the picture rows.
QString PictureHelp(std::string_view member) {
  // The two empty states are told apart here because they act differently: with no picture object
  // a state falls back on Picture, while an empty picture object blocks that fallback.
  if (IsStatePicture(member))
    return QObject::tr("<br><i>(use Picture)</i>: no picture of its own, so Picture shows in "
                       "this state. <i>(no picture in this state)</i>: an empty picture, so "
                       "nothing shows in this state; a new button holds one in each of the four "
                       "state pictures until Picture is set.");
  return QObject::tr("<br><i>(None)</i>: no picture. <i>(Empty)</i>: an empty picture, which "
                     "also shows nothing.");
}

// By DISPID: the grid asks every row of every selected button after each edit.
Variant Get(headless::Site& site, const Member& member) {
  Variant value;
  dispatch::Invoke(site.As<Button>(), member.dispid, dispatch::DISPATCH_PROPERTYGET, {}, &value);
  return value;
}

// Tells whether a value equals what the type library records as the default. A value of another
// variant type than the kind expects counts as different, except where nothing is persisted and
// there is no default to differ from.
bool IsDefault(const Member& member, const Variant& value, const Font* formFont) {
  const PersistedValue& d = member.persisted;
  switch (d.kind) {
    case PersistedValue::Kind::NotPersisted:
      return true;
    case PersistedValue::Kind::Number:
      // Colours are compared unsigned. 0x8000000F is held as -2147483633, and going through
      // uint32_t makes it 2147483663, which can match a default recorded as a positive number; a
      // plain signed comparison would not.
      if (auto* i = std::get_if<int32_t>(&value))
        return member.type == ValueType::Color ? int64_t(uint32_t(*i)) == d.number : *i == d.number;
      if (auto* s = std::get_if<int16_t>(&value)) return *s == d.number;
      return false;
    case PersistedValue::Kind::Boolean:
      if (auto* b = std::get_if<VBool>(&value)) return b->value == d.number;
      return false;
    case PersistedValue::Kind::EmptyText:
      if (auto* s = std::get_if<String>(&value)) return s->empty();
      return false;
    case PersistedValue::Kind::Nothing:
      return IsNoObject(value);
    case PersistedValue::Kind::AmbientFont:
      // Fonts are compared by content, since each button has a font object of its own and the
      // pointers would differ. Without a form font there is nothing to match, and the value counts
      // as different.
      if (auto* f = std::get_if<FontRef>(&value); f && *f && formFont) return **f == *formFont;
      return false;
  }
  return true;
}

// Builds the value a reset puts into a button, in the variant type the member uses. No result
// means the member has no default, and ResetRow() then leaves the button alone.
std::optional<Variant> DefaultValue(const Member& member, const Font* formFont) {
  const PersistedValue& d = member.persisted;
  switch (d.kind) {
    case PersistedValue::Kind::NotPersisted:
      return std::nullopt;
    case PersistedValue::Kind::Number:
      if (member.type == ValueType::Integer) return Variant(int16_t(d.number));
      // The step through uint32_t keeps the bits of a colour above the signed range: 2147483663
      // becomes -2147483633, the form in which colour properties are held.
      return Variant(int32_t(uint32_t(d.number)));
    case PersistedValue::Kind::Boolean:
      return Variant(VBool{Bool16(d.number)});
    case PersistedValue::Kind::EmptyText:
      return Variant(String());
    case PersistedValue::Kind::Nothing:
      return Variant(NoObject{});
    case PersistedValue::Kind::AmbientFont:
      if (!formFont) return Variant(NoObject{});
      // Sharing the form's object instead would tie the button's font to later changes of that
      // object.
      return Variant(std::make_shared<Font>(*formFont));  // a font object of its own
  }
  return std::nullopt;
}

}  // namespace

// A Member row has to carry its member pointer, which is read here without a test. The default
// branch covers the positions and sizes of buttons and form, all whole pixels.
ValueType Row::Type() const {
  switch (kind) {
    case RowKind::Name: return ValueType::String;
    case RowKind::FormFont: return ValueType::Font;
    case RowKind::FormBackColor: return ValueType::Color;
    // The value is one of the form's buttons or none, so it is picked from a set and not typed as
    // free text.
    case RowKind::FormDefault:
    case RowKind::FormCancel: return ValueType::Enumeration;
    case RowKind::Member: return member->type;
    default: return ValueType::Long;
  }
}

// No selection gives the rows of the form. One button gets a "(Name)" row as well; with several it
// is left out, because names are unique in a form and could not be set alike.
std::vector<Row> RowsFor(size_t buttons) {
  if (buttons == 0)
    return {{"Width", RowKind::FormWidth},     {"Height", RowKind::FormHeight},
            {"Font", RowKind::FormFont},       {"BackColor", RowKind::FormBackColor},
            {"Default", RowKind::FormDefault}, {"Cancel", RowKind::FormCancel}};
  // Member rows point into the type library's table and do not copy it, so the table has to
  // outlive them.
  std::vector<Row> rows;
  if (buttons == 1) rows.push_back({"(Name)", RowKind::Name});
  // Only the first element spells out its type; the other braced pairs are converted to it.
  for (auto [name, kind] : {std::pair{"Left", RowKind::Left}, {"Top", RowKind::Top},
                            {"Width", RowKind::Width}, {"Height", RowKind::Height}})
    rows.push_back({name, kind});
  // A read-only property is the running button's own (its window): a design has none.
  for (const Member& m : typelib::Interface())
    if (m.access == Access::ReadWrite || m.access == Access::ReadPutRef)
      rows.push_back({ToQString(m.name), RowKind::Member, &m});
  return rows;
}

// The result is rich text. Names and type library strings are escaped so that a "<" in them stays
// visible, while the picture help is added as it is because it brings its own tags.
QString HelpText(const Row& row) {
  QString text = "<b>" + row.name.toHtmlEscaped() + "</b><br>";
  if (!row.member) return text + OwnHelp(row.kind).toHtmlEscaped();
  text += ToQString(row.member->helpString).toHtmlEscaped();
  if (row.member->type == ValueType::Picture) text += PictureHelp(row.member->name);
  if (row.member->name == "ForeColor")
    text += QObject::tr("<br>The caption takes ForeColor as stored: a system colour is not "
                        "looked up, and draws as the red, green and blue of its low bytes.");
  return text;
}

// Gives the cell text and the bold flag together. Form rows, position rows and an empty selection
// go through ValueText() and DiffersFromDefault(), where a row without a default counts as not
// bold.
RowShown ShowRow(const Row& row, Document& document, const std::vector<headless::Site*>& sites) {
  if (row.kind != RowKind::Member || sites.empty())
    return {ValueText(row, document, sites), DiffersFromDefault(row, document, sites).value_or(false)};
  // One value of each button serves both: the text they share, and whether any is not the
  // default.
  const Font* formFont = document.form().Font().get();
  // A property that is not persisted has no default, so its row is never bold and the loop need
  // not look for a difference.
  const bool persisted = row.member->persisted.kind != PersistedValue::Kind::NotPersisted;
  const Variant first = Get(*sites.front(), *row.member);
  RowShown shown{designer::ValueText(*row.member, first),
                 persisted && !IsDefault(*row.member, first, formFont)};
  bool same = true;
  // Stops once both answers are settled. Take values 1, 2, 1 that show as different texts, with
  // default 1: the second button clears `same` and sets bold, so the third is not read. If all
  // texts agree, the loop runs to the end.
  for (size_t i = 1; i < sites.size() && (same || (persisted && !shown.bold)); ++i) {
    const Variant value = Get(*sites[i], *row.member);
    if (same && value != first && designer::ValueText(*row.member, value) != shown.text) same = false;
    if (persisted && !shown.bold && !IsDefault(*row.member, value, formFont)) shown.bold = true;
  }
  // An empty text stands for a selection whose values differ; the bold flag is kept.
  if (!same) shown.text.clear();
  return shown;
}

QString ValueText(const Row& row, Document& document, const std::vector<headless::Site*>& sites) {
  headless::Form& form = document.form();
  // Applies one getter to each selected button and returns the common text, or an empty one if any
  // differs or none is selected.
  const auto shared = [&](const std::function<QString(headless::Site*)>& text) {
    if (sites.empty()) return QString();
    const QString first = text(sites.front());
    for (headless::Site* site : sites)
      if (text(site) != first) return QString();  // the selected buttons differ
    return first;
  };
  // A form may have no default or cancel button, so the site can be null here.
  const auto name = [](headless::Site* s) { return s ? ToQString(s->Name()) : QString("(None)"); };
  switch (row.kind) {
    case RowKind::Name: return shared([](headless::Site* s) { return ToQString(s->Name()); });
    case RowKind::Left: return shared([](headless::Site* s) { return QString::number(s->Left()); });
    case RowKind::Top: return shared([](headless::Site* s) { return QString::number(s->Top()); });
    case RowKind::Width: return shared([](headless::Site* s) { return QString::number(s->Width()); });
    case RowKind::Height:
      return shared([](headless::Site* s) { return QString::number(s->Height()); });
    case RowKind::FormWidth: return QString::number(form.Width());
    case RowKind::FormHeight: return QString::number(form.Height());
    case RowKind::FormFont: return form.Font() ? FontText(*form.Font()) : QString("(None)");
    case RowKind::FormBackColor: return ColorText(form.BackColor());
    case RowKind::FormDefault: return name(form.Default());
    case RowKind::FormCancel: return name(form.Cancel());
    case RowKind::Member: {
      // ShowRow() sends Member rows here only when no button is selected; with a selection it
      // compares the values itself.
      if (sites.empty()) return {};
      const Variant first = Get(*sites.front(), *row.member);
      const QString text = designer::ValueText(*row.member, first);
      for (size_t i = 1; i < sites.size(); ++i) {
        const Variant value = Get(*sites[i], *row.member);
        // Equal values show alike without being spelled out; fonts and pictures are objects of
        // each button's own that may still show alike.
        if (value != first && designer::ValueText(*row.member, value) != text) return {};
      }
      return text;
    }
  }
  return {};
}

// Three answers: true, false, or none for rows that have no default, such as a name or a position.
// Only the first would make a row bold.
std::optional<bool> DiffersFromDefault(const Row& row, Document& document,
                                       const std::vector<headless::Site*>& sites) {
  headless::Form& form = document.form();
  switch (row.kind) {
    // The form's font is measured against a default-constructed Font, and a form without a font
    // counts as different.
    case RowKind::FormFont: return !form.Font() || !(*form.Font() == Font());
    case RowKind::FormBackColor: return form.BackColor() != kFormBackDefault;
    case RowKind::FormDefault: return form.Default() != nullptr;
    case RowKind::FormCancel: return form.Cancel() != nullptr;
    case RowKind::Member: {
      if (row.member->persisted.kind == PersistedValue::Kind::NotPersisted) return std::nullopt;
      // One differing button is enough. Ambient font members are compared with the form's current
      // font, so changing that font can alter the answer for buttons that were not touched.
      for (headless::Site* site : sites)
        if (!IsDefault(*row.member, Get(*site, *row.member), form.Font().get())) return true;
      return false;
    }
    default: return std::nullopt;
  }
}

// Returns an empty text on success and also when there is nothing to reset, otherwise the message
// of the failed put. Form rows ignore `site`; a Member row resets just the one button given, so a
// larger selection needs a call for each.
QString ResetRow(const Row& row, Document& document, headless::Site* site) {
  switch (row.kind) {
    case RowKind::FormFont: document.SetFormFont(std::make_shared<Font>()); return {};
    case RowKind::FormBackColor: document.SetFormBackColor(kFormBackDefault); return {};
    case RowKind::FormDefault: document.SetDefault(nullptr); return {};
    case RowKind::FormCancel: document.SetCancel(nullptr); return {};
    case RowKind::Member: {
      const std::optional<Variant> value = DefaultValue(*row.member, document.form().Font().get());
      if (!value || !site) return {};
      dispatch::ExcepInfo excep;
      const HRESULT hr = dispatch::PutProperty(site->As<Button>(), row.member->name, *value, &excep);
      return hr == S_OK ? QString() : DispatchMessage(hr, excep.description);
    }
    default: return {};
  }
}

// An empty note means the colour draws as its swatch shows, or the row is not a type library
// property. In the text red comes from the lowest byte: a drawn value of 0x00000F gives red 15,
// green 0, blue 0.
QString DrawnColorNote(const Row& row, OLE_COLOR value) {
  if (!row.member) return {};
  const std::optional<COLORREF> drawn = DrawnOtherwise(row.member->name, value);
  if (!drawn) return {};
  return QObject::tr("Draws as red %1, green %2, blue %3, not as the swatch: the caption takes "
                     "ForeColor as stored, without looking a system colour up.")
      .arg(*drawn & 0xFF)
      .arg((*drawn >> 8) & 0xFF)
      .arg((*drawn >> 16) & 0xFF);
}

// Lets a Picture set on a new button show in its states too, which the empty pictures held there
// would prevent. Returns true only if it cleared them.
bool ClearNewStatePictures(Button& button) {
  for (const char* name : kStatePictures) {
    Variant value;
    if (dispatch::GetProperty(button, name, &value) != S_OK) return false;
    const auto* picture = std::get_if<PictureRef>(&value);
    // A state with a real picture, or with no picture object, means the button is no longer as
    // new, and it is left as it is. All states are checked before anything is cleared, so a
    // partial match changes nothing.
    if (!picture || !*picture || (*picture)->Type() != PICTYPE_NONE) return false;
  }
  button.ClearStatePictures();
  return true;
}

}  // namespace larkspur::designer
