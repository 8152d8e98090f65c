/*
 * Turns the host's values into what the designer displays: colours, fonts, pictures, enumeration
 * choices and error sentences. ValueText is the central path: it first reads a value by the type
 * its member declares, handing over to the text helpers here, and then falls back on the type the
 * variant really holds. The functions keep no state, and the one table is constant, so calls need
 * no order.
 */
#include "tools/designer/values.h"

#include <array>
#include <filesystem>

#include <larkspur/dispatch.h>
#include <larkspur/enums.h>

namespace larkspur::designer {

// Eight hex digits padded with zeros, then upper-cased as a whole: 0x8000000F becomes
// "&H8000000F&" and 0xFF becomes "&H000000FF&".
QString ColorText(OLE_COLOR color) {
  return QStringLiteral("&H%1&").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

// COLORREF holds red in its lowest byte, so 0x0000FF is pure red and the bytes are taken from low
// to high. A default QColor is the invalid one that callers can test for.
QColor ShownColor(OLE_COLOR color) {
  COLORREF rgb = 0;
  if (OleTranslateColor(color, {}, &rgb) != S_OK) return {};
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

std::span<const SystemColor> SystemColors() {
  // The order is the one offered to the user, not that of the indexes. Being static, the array
  // outlives the span returned over it.
  static constexpr std::array<SystemColor, 30> kColors{{
      {15, "Button Face"},
      {18, "Button Text"},
      {20, "Button Highlight"},
      {16, "Button Shadow"},
      {21, "3D Dark Shadow"},
      {22, "3D Light"},
      {13, "Highlight"},
      {14, "Highlight Text"},
      {26, "Hot-Tracked Item"},
      {17, "Grey Text"},
      {5, "Window Background"},
      {8, "Window Text"},
      {6, "Window Frame"},
      {4, "Menu Bar"},
      {7, "Menu Text"},
      {29, "Menu Highlight"},
      {30, "Menu Bar (flat)"},
      {2, "Active Title Bar"},
      {27, "Active Title Bar Gradient"},
      {9, "Active Title Bar Text"},
      {3, "Inactive Title Bar"},
      {28, "Inactive Title Bar Gradient"},
      {19, "Inactive Title Bar Text"},
      {10, "Active Border"},
      {11, "Inactive Border"},
      {12, "Application Workspace"},
      {1, "Desktop"},
      {0, "Scroll Bars"},
      {24, "ToolTip"},
      {23, "ToolTip Text"},
  }};
  return kColors;
}

QString ChoiceText(const EnumMember& member) {
  return QString::number(member.value) + " - " + ToQString(member.name);
}

bool IsStatePicture(std::string_view member) {
  return member == "PictureOver" || member == "PictureDown" || member == "PictureFocus" ||
         member == "PictureDisabled";
}

// A top byte of exactly 0x80 marks a system colour. Its low 24 bits are then taken as plain RGB:
// 0x80000012 is drawn as 0x000012, almost black, instead of the colour that index 18 names.
std::optional<COLORREF> DrawnOtherwise(std::string_view member, OLE_COLOR value) {
  if (member != "ForeColor" || (value & 0xFF000000u) != 0x80000000u) return std::nullopt;
  return value & 0x00FFFFFFu;
}

QString PictureText(const Picture& picture) {
  // The type is tested first, so an empty picture reads "(Empty)" even if it carries a source
  // path.
  if (picture.Type() == PICTYPE_NONE) return "(Empty)";
  if (!picture.SourcePath.empty())
    return ToQString(std::filesystem::path(picture.SourcePath).filename().string());
  return QStringLiteral("(embedded %1, %2 x %3)")
      .arg(picture.Type() == PICTYPE_ICON ? "icon" : "bitmap")
      .arg(picture.PixelWidth())
      .arg(picture.PixelHeight());
}

QString FontText(const Font& font) {
  return ToQString(font.Name) + ", " + QString::number(font.Size) + " pt" +
         (font.Bold ? ", bold" : "") + (font.Italic ? ", italic" : "");
}

// A case whose variant holds another type than the member declares breaks out of the switch, so
// the value is still shown by what it holds.
QString ValueText(const typelib::Member& member, const Variant& value) {
  using typelib::ValueType;
  switch (member.type) {
    case ValueType::Boolean:
      if (auto* b = std::get_if<VBool>(&value)) return b->value ? "True" : "False";
      break;
    case ValueType::Color:
      if (auto* c = std::get_if<int32_t>(&value)) return ColorText(uint32_t(*c));
      break;
    case ValueType::Enumeration:
      if (auto* e = std::get_if<int32_t>(&value)) {
        if (member.enumeration)
          for (const EnumMember& m : member.enumeration->members)
            if (m.value == *e) return ChoiceText(m);
        // A number the enumeration does not name is shown bare, without a choice's " - " and name.
        return QString::number(*e);
      }
      break;
    case ValueType::Font:
      if (IsNoObject(value)) return "(None)";
      if (auto* f = std::get_if<FontRef>(&value)) return FontText(**f);
      break;
    case ValueType::Picture: {
      const bool state = IsStatePicture(member.name);
      if (IsNoObject(value)) return state ? "(use Picture)" : "(None)";
      if (auto* p = std::get_if<PictureRef>(&value); p && *p) {
        // For a state picture, no object means falling back to Picture, while an empty picture
        // object means drawing none; the two texts keep these apart.
        if ((*p)->Type() == PICTYPE_NONE && state) return "(no picture in this state)";
        return PictureText(**p);
      }
      break;
    }
    default:
      break;
  }
  // Reached by types without a case above and by mismatched values. A variant that holds none of
  // these gives an empty text.
  if (auto* s = std::get_if<String>(&value)) return ToQString(*s);
  if (auto* i = std::get_if<int16_t>(&value)) return QString::number(*i);
  if (auto* l = std::get_if<int32_t>(&value)) return QString::number(*l);
  if (auto* f = std::get_if<float>(&value)) return QString::number(double(*f));
  if (auto* d = std::get_if<double>(&value)) return QString::number(*d);
  if (auto* b = std::get_if<VBool>(&value)) return b->value ? "True" : "False";
  return {};
}

QFont ToQFont(const Font& font) {
  QFont q(ToQString(font.Name));
  q.setPointSizeF(font.Size);
  q.setBold(font.Bold);
  q.setItalic(font.Italic);
  q.setUnderline(font.Underline);
  q.setStrikeOut(font.Strikethrough);
  return q;
}

QString DispatchMessage(HRESULT result, const std::string& description) {
  dispatch::ExcepInfo excep;
  excep.description = description;
  // The dispatch layer's own sentence, made to stand alone under the grid.
  QString text = QString::fromStdString(dispatch::ErrorText(result, excep));
  // The empty test guards the access to the first character.
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text + ".";
}

}  // namespace larkspur::designer
