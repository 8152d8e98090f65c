// The description of the type library, text and JSON, built from the tables of typelib.cpp so
// that it cannot drift from what dispatch and the form files use.
#include "control/describe.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "larkspur/enums.h"
#include "larkspur/typelib.h"

namespace larkspur {
namespace {

using typelib::Access;
using typelib::Member;
using typelib::ValueType;

// Sorts the interface table into properties and methods. Both describers filter with it, so the
// text count, the text numbering and the JSON index cover the same members. Reference-set members
// count as properties too.
bool IsProperty(const Member& m) {
  return m.access == Access::ReadWrite || m.access == Access::ReadOnly ||
         m.access == Access::ReadPutRef;
}

// The switch has no default, so a compiler can warn when an access kind is added without its
// wording. The return after it covers a value outside the enumerators. The views point at string
// literals and stay valid for the whole run.
std::string_view AccessText(Access a) {
  switch (a) {
    case Access::ReadWrite:
      return "read/write";
    case Access::ReadOnly:
      return "read only";
    case Access::ReadPutRef:
      return "read / set by reference";
    case Access::Method:
      return "method";
    case Access::Event:
      return "event";
  }
  return "";
}

// Pads to eight digits, so 255 gives 0x000000FF. The result takes ten characters and the
// terminator, which fits the buffer.
std::string Hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// DISPIDs of the interface: the platform's negative standard ones also in hexadecimal, the
// default member as 0, the rest in hexadecimal.
std::string DispidText(int32_t dispid) {
  if (dispid == 0) return "0";
  // The cast wraps modulo 2^32, which shows the two's complement pattern: -518 becomes "-518
  // (0xFFFFFDFA)".
  if (dispid < 0) return std::to_string(dispid) + " (" + Hex32(uint32_t(dispid)) + ")";
  return Hex32(uint32_t(dispid));
}

// Unlike Hex32 this does not pad: 1033 gives 0x409.
std::string LocaleText(uint32_t locale) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", locale);
  return buf;
}

// Adds the quotes and escapes nothing, so it suits the readable text only. JSON strings go through
// Json::Escape.
std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// A persisted default as a typed value, read from its display text: numbers (decimal or 0x
// hexadecimal) for integers, colours and enumerations, true/false for Booleans, "" for the empty
// string, nothing (null) for no object. Defaults that are no constant (the ambient font) have
// no typed value.
struct TypedDefault {
  // The kind tells which of the other fields carries a value. None also stands for a default text
  // that could not be read as the member's type.
  enum class Kind : uint8_t { None, Number, Boolean, Text, Null } kind = Kind::None;
  uint64_t number = 0;
  // The sign is kept apart from the magnitude: "-5" is stored as number 5 with negative set.
  bool negative = false;
  bool boolean = false;
  std::string text;
};

// The member's type chooses how the text is read, so the same words can count for one type and not
// for another. Text that does not fit leaves the kind at None; nothing is reported as an error.
TypedDefault TypedDefaultOf(const Member& m) {
  TypedDefault d;
  const std::string_view s = m.persistedDefault;
  if (s.empty()) return d;
  switch (m.type) {
    case ValueType::Integer:
    case ValueType::Long:
    case ValueType::Color:
    case ValueType::Enumeration: {
      std::string_view digits = s;
      int base = 10;
      // from_chars accepts neither a 0x prefix nor, for an unsigned result, a minus sign, so both
      // are taken off first. Only one of them is removed: "-0x10" is read in base 10, stops at the
      // x and ends as None.
      if (digits.starts_with("0x")) {
        digits.remove_prefix(2);
        base = 16;
      } else if (digits.starts_with("-")) {
        digits.remove_prefix(1);
        d.negative = true;
      }
      uint64_t v = 0;
      auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
      // Both tests are needed. The error code catches missing digits and values beyond 64 bits;
      // the end pointer catches trailing text, so "12 px" is refused although 12 was read.
      if (err == std::errc{} && end == digits.data() + digits.size()) {
        d.kind = TypedDefault::Kind::Number;
        d.number = v;
      }
      return d;
    }
    case ValueType::Boolean:
      // The match is exact and case-sensitive; "True" stays None.
      if (s == "true" || s == "false") {
        d.kind = TypedDefault::Kind::Boolean;
        d.boolean = s == "true";
      }
      return d;
    case ValueType::String:
      // The table spells this default out in words, because an empty field already means that the
      // member is not persisted.
      if (s == "empty string") d.kind = TypedDefault::Kind::Text;
      return d;
    case ValueType::Font:
    case ValueType::Picture:
      if (s == "no object") d.kind = TypedDefault::Kind::Null;
      return d;
    default:
      return d;
  }
}

// ---- JSON text ------------------------------------------------------------------------------
// Built by hand: the library links no JSON package, and the document is small and fixed.
class Json {
 public:
  // Grows strictly in call order; nothing written is revisited. Callers must pair each Open with a
  // Close and follow each Key with exactly one value or Open, as the class does not check this.
  std::string out;

  // Returns the text with its surrounding quotes. The loop variable is unsigned so that bytes from
  // 0x80 up, as in UTF-8, are not taken for negative numbers below 0x20; they are copied
  // unchanged.
  static std::string Escape(std::string_view s) {
    std::string r = "\"";
    for (unsigned char c : s) {
      switch (c) {
        case '"':
          r += "\\\"";
          break;
        case '\\':
          r += "\\\\";
          break;
        case '\n':
          r += "\\n";
          break;
        case '\r':
          r += "\\r";
          break;
        case '\t':
          r += "\\t";
          break;
        case '\b':
          r += "\\b";
          break;
        case '\f':
          r += "\\f";
          break;
        default:
          if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", c);
            r += buf;
          } else {
            r += char(c);
          }
      }
    }
    return r + "\"";
  }

  // The separator comes first, while the depth is still the parent's, so the bracket is placed as
  // a sibling of what precedes it. Only then does the level start afresh, with no comma due before
  // its first item.
  void Open(char bracket) {
    Separate();
    out += bracket;
    first_ = true;
    ++depth_;
  }
  // The depth drops before the line break so that the bracket lines up with the line that opened
  // it. Clearing first_ makes the next sibling start with a comma, even after an empty container.
  void Close(char bracket) {
    --depth_;
    Newline();
    out += bracket;
    first_ = false;
  }
  // Sets the flag that makes the next Separate write nothing, which keeps the value on the key's
  // line.
  void Key(std::string_view k) {
    Separate();
    out += Escape(k) + ": ";
    afterKey_ = true;
  }
  void String(std::string_view v) { Value(Escape(v)); }
  void Number(int64_t v) { Value(std::to_string(v)); }
  void Unsigned(uint64_t v) { Value(std::to_string(v)); }
  void Boolean(bool v) { Value(v ? "true" : "false"); }
  void Null() { Value("null"); }

  // The comma operator guarantees that the key is written before its value.
  void Field(std::string_view k, std::string_view v) { Key(k), String(v); }
  void FieldNumber(std::string_view k, int64_t v) { Key(k), Number(v); }
  void FieldBool(std::string_view k, bool v) { Key(k), Boolean(v); }
  // An empty text is written as null: the table leaves a field empty where it has no value.
  void FieldOrNull(std::string_view k, std::string_view v) {
    Key(k);
    v.empty() ? Null() : String(v);
  }

 private:
  // Takes finished JSON text and does not escape it; strings must have passed through Escape.
  void Value(const std::string& text) {
    Separate();
    out += text;
  }
  // Runs before every key, value and opening bracket. For two fields a and b in an object: key a
  // gets a line break only, its value nothing, key b a comma and a line break.
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
      first_ = false;
      return;
    }
    if (!first_) out += ',';
    // At depth 0 there is no line break, so the document starts directly with its root bracket.
    if (depth_ > 0) Newline();
    first_ = false;
  }
  void Newline() {
    out += '\n';
    out.append(size_t(depth_) * 2, ' ');
  }
  bool first_ = true;
  bool afterKey_ = false;
  int depth_ = 0;
};

void TypedDefaultJson(Json& j, const Member& m) {
  const TypedDefault d = TypedDefaultOf(m);
  switch (d.kind) {
    case TypedDefault::Kind::Number:
      // The unsigned path keeps the full 64-bit range for values without a sign.
      if (d.negative)
        j.Number(-int64_t(d.number));
      else
        j.Unsigned(d.number);
      break;
    case TypedDefault::Kind::Boolean:
      j.Boolean(d.boolean);
      break;
    case TypedDefault::Kind::Text:
      j.String("");
      break;
    // A default of no object and one without a typed value both become null here; the
    // persistedDefaultText field beside it tells them apart.
    case TypedDefault::Kind::Null:
    case TypedDefault::Kind::None:
      j.Null();
      break;
  }
}

// Without parameters the result is "()". The "ref" is fixed text, in step with the byRef flag of
// the JSON form.
std::string ParamsText(const Member& e) {
  std::string s = "(";
  for (size_t i = 0; i < e.params.size(); ++i) {
    if (i) s += ", ";
    s += "ref ";
    s += typelib::TypeName(e.params[i].type);
    s += ' ';
    s += e.params[i].name;
  }
  return s + ")";
}

}  // namespace

std::string DescribeTypeLibraryText() {
  const auto& lib = typelib::kLibrary;
  const auto& cls = typelib::kButtonClass;
  std::string s;
  // Appends to s at once, so the order of the calls is the order of the document.
  auto line = [&s](std::string_view text) {
    s += text;
    s += '\n';
  };
  auto help = [&line](const Member& m) {
    line("       help:              " +
         (m.helpString.empty() ? std::string("(none)") : Quoted(m.helpString)));
  };

  line("Library " + std::string(lib.name) + " " + std::to_string(lib.majorVersion) + "." +
       std::to_string(lib.minorVersion) + ", locale " + LocaleText(lib.locale) + ", " +
       std::string(lib.guid));
  line("  " + Quoted(lib.helpString));
  line("Class " + std::string(cls.name) + " (" + std::string(cls.progId) + "), " +
       std::string(cls.clsid) + ": creatable, a control");
  line("  default interface " + std::string(typelib::kDefaultInterfaceName) + ", " +
       std::string(cls.defaultInterface) + ": dual, hidden");
  line("  event interface " + std::string(typelib::kEventInterfaceName) + ", " +
       std::string(cls.eventInterface) + ": dispatch only, source");
  std::string pages = "  property pages:";
  for (size_t i = 0; i < typelib::PropertyPages().size(); ++i)
    pages += (i ? ", " : " ") + Quoted(typelib::PropertyPages()[i]);
  line(pages);
  // The default member's name is literal here and in the JSON form, while the method list finds it
  // by its DISPID. A change of default member in the table must be carried into both literals.
  line("  default member: ShowAboutBox (DISPID 0); user-interface default: " +
       std::string(typelib::kUserInterfaceDefault));

  // Counted in a pass of its own because the heading with the total precedes the list.
  size_t propertyCount = 0;
  for (const Member& m : typelib::Interface())
    if (IsProperty(m)) ++propertyCount;
  line("");
  line("Properties of " + std::string(typelib::kDefaultInterfaceName) + " (" +
       std::to_string(propertyCount) + ", in interface order)");
  size_t index = 0;
  for (const Member& m : typelib::Interface()) {
    if (!IsProperty(m)) continue;
    // Advances for properties only, so methods lying between them in the table leave no gaps in
    // the numbering.
    ++index;
    line("  " + std::to_string(index) + ". " + std::string(m.name) + ": " +
         std::string(typelib::TypeName(m)) + ", DISPID " + DispidText(m.dispid) + ", " +
         std::string(AccessText(m.access)));
    line("       new instance:      " +
         (m.newInstance.empty() ? std::string("-") : std::string(m.newInstance)));
    line("       persisted default: " + (m.persistedDefault.empty()
                                             ? std::string("not persisted")
                                             : std::string(m.persistedDefault)));
    help(m);
  }

  line("");
  line("Methods of " + std::string(typelib::kDefaultInterfaceName));
  for (const Member& m : typelib::Interface()) {
    if (m.access != Access::Method) continue;
    std::string head = "  " + std::string(m.name) + "(): DISPID " + DispidText(m.dispid);
    if (m.dispid == typelib::DISPID_VALUE) head += " (default member)";
    // For a method the type field describes the result, and Void means there is none.
    head += m.type == ValueType::Void
                ? ", no result"
                : ", returns " + std::string(typelib::TypeName(m.type)) + " (always empty)";
    line(head);
    help(m);
  }

  line("");
  line("Events of " + std::string(typelib::kEventInterfaceName) +
       " (every parameter by reference)");
  for (const Member& e : typelib::Events()) {
    // The DISPID itself serves as the list number, in decimal, so the numbers follow the table and
    // not a running count.
    line("  " + std::to_string(e.dispid) + ". " + std::string(e.name) + ParamsText(e));
    help(e);
  }

  line("");
  line("Enumerations (32-bit)");
  for (size_t i = 0; i < kAllEnums.size(); ++i) {
    const EnumInfo& en = *kAllEnums[i];
    // The GUID list is matched to kAllEnums by position alone: both must keep the same order, and
    // the GUID list must be at least as long.
    line("  " + std::string(en.name) + ", " + std::string(typelib::EnumGuids()[i]));
    for (const EnumMember& em : en.members)
      line("    " + std::to_string(em.value) + "  " + Quoted(em.name));
  }
  return s;
}

// Walks the same tables in the same order as the text form, but keeps DISPIDs as plain signed
// numbers and an empty help string as "". Facts held as constants in both functions, such as
// creatable or dual, have to be changed in both.
std::string DescribeTypeLibraryJson() {
  const auto& lib = typelib::kLibrary;
  const auto& cls = typelib::kButtonClass;
  Json j;
  j.Open('{');

  j.Key("library");
  j.Open('{');
  j.Field("name", lib.name);
  j.Field("version", std::to_string(lib.majorVersion) + "." + std::to_string(lib.minorVersion));
  j.FieldNumber("majorVersion", lib.majorVersion);
  j.FieldNumber("minorVersion", lib.minorVersion);
  j.FieldNumber("locale", lib.locale);
  j.Field("helpString", lib.helpString);
  j.Field("guid", lib.guid);
  j.Close('}');

  j.Key("class");
  j.Open('{');
  j.Field("name", cls.name);
  j.Field("progId", cls.progId);
  j.Field("clsid", cls.clsid);
  j.FieldBool("creatable", true);
  j.FieldBool("control", true);
  j.Key("defaultInterface");
  j.Open('{');
  j.Field("name", typelib::kDefaultInterfaceName);
  j.Field("iid", cls.defaultInterface);
  j.FieldBool("dual", true);
  j.FieldBool("hidden", true);
  j.Close('}');
  j.Key("eventInterface");
  j.Open('{');
  j.Field("name", typelib::kEventInterfaceName);
  j.Field("iid", cls.eventInterface);
  j.FieldBool("dispatchOnly", true);
  j.FieldBool("source", true);
  j.Close('}');
  j.Field("defaultMember", "ShowAboutBox");
  j.Field("userInterfaceDefault", typelib::kUserInterfaceDefault);
  j.Key("propertyPages");
  j.Open('[');
  for (std::string_view page : typelib::PropertyPages()) j.String(page);
  j.Close(']');
  j.Close('}');

  j.Key("properties");
  j.Open('[');
  int64_t index = 0;
  for (const Member& m : typelib::Interface()) {
    if (!IsProperty(m)) continue;
    j.Open('{');
    j.FieldNumber("index", ++index);
    j.Field("name", m.name);
    j.Field("type", typelib::TypeName(m));
    j.FieldNumber("dispid", m.dispid);
    j.Field("access", AccessText(m.access));
    j.FieldOrNull("newInstance", m.newInstance);
    // Three fields describe the default. A Long stored as "0x10" gives true, 16 and "0x10"; a
    // member that is not persisted gives false, null and null.
    j.FieldBool("persisted", !m.persistedDefault.empty());
    j.Key("persistedDefault");
    TypedDefaultJson(j, m);
    j.FieldOrNull("persistedDefaultText", m.persistedDefault);
    j.Field("helpString", m.helpString);
    j.Close('}');
  }
  j.Close(']');

  j.Key("methods");
  j.Open('[');
  for (const Member& m : typelib::Interface()) {
    if (m.access != Access::Method) continue;
    j.Open('{');
    j.Field("name", m.name);
    j.FieldNumber("dispid", m.dispid);
    j.Key("result");
    if (m.type == ValueType::Void)
      j.Null();
    else
      j.String(typelib::TypeName(m.type));
    j.Field("helpString", m.helpString);
    j.Close('}');
  }
  j.Close(']');

  j.Key("events");
  j.Open('[');
  for (const Member& e : typelib::Events()) {
    j.Open('{');
    j.Field("name", e.name);
    j.FieldNumber("dispid", e.dispid);
    j.Key("params");
    // Opened even for an event without parameters, so readers always find an array.
    j.Open('[');
    for (const auto& p : e.params) {
      j.Open('{');
      j.Field("name", p.name);
      j.Field("type", typelib::TypeName(p.type));
      j.FieldBool("byRef", true);
      j.Close('}');
    }
    j.Close(']');
    j.Field("helpString", e.helpString);
    j.Close('}');
  }
  j.Close(']');

  j.Key("enumerations");
  j.Open('[');
  for (size_t i = 0; i < kAllEnums.size(); ++i) {
    const EnumInfo& en = *kAllEnums[i];
    j.Open('{');
    j.Field("name", en.name);
    j.Field("guid", typelib::EnumGuids()[i]);
    j.Key("members");
    j.Open('[');
    for (const EnumMember& em : en.members) {
      j.Open('{');
      j.FieldNumber("value", em.value);
      j.Field("name", em.name);
      j.Close('}');
    }
    j.Close(']');
    j.Close('}');
  }
  j.Close(']');

  j.Close('}');
  // Added directly, after the root is closed, so that the document ends with a line break outside
  // the JSON value.
  j.out += '\n';
  return j.out;
}

}  // namespace larkspur
