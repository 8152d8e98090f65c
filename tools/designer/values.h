// How the designer shows and reads values: texts, colours, fonts, choices.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>
#include <span>
#include <string_view>

#include <larkspur/ole.h>
#include <larkspur/typelib.h>

namespace larkspur::designer {

inline QString ToQString(const String& text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
inline String ToString16(const QString& text) {
  return String(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}
inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// "&H8000000F&", the spelling a property browser shows colours in.
QString ColorText(OLE_COLOR color);
// The colour a host value shows as (a system colour through the desktop scheme); invalid when
// it cannot be translated.
QColor ShownColor(OLE_COLOR color);

// The system colours a user picks by name.
struct SystemColor {
  int index;
  const char* name;
};
std::span<const SystemColor> SystemColors();

// "2 - XP Standard": the display text of a choice.
QString ChoiceText(const EnumMember& member);

// A value as the browser shows it. A picture shows its file's name; the two kinds of "no
// picture" are named for what they do (a state picture's "(use Picture)" and "(no picture in
// this state)").
QString ValueText(const typelib::Member& member, const Variant& value);
QString FontText(const Font& font);
QString PictureText(const Picture& picture);

// PictureOver, PictureDown, PictureFocus and PictureDisabled: each shows instead of Picture in
// its state.
bool IsStatePicture(std::string_view member);

// The colour a colour property is drawn in where that is not the colour its value names (the
// caption takes ForeColor as stored, so a system colour is not looked up), as RGB; nothing
// where the two are the same.
std::optional<COLORREF> DrawnOtherwise(std::string_view member, OLE_COLOR value);

QFont ToQFont(const Font& font);

// A result code of the dispatch layer as the sentence it gives for it (with the member's own
// message for a failure raised inside it).
QString DispatchMessage(HRESULT result, const std::string& description);

}  // namespace larkspur::designer
