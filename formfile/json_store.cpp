// The JSON property store: reading and writing one control's "properties" object.
#include "larkspur/formfile/json_store.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>

#include "common/chars.h"
#include "larkspur/typelib.h"
#include "formfile/json_detail.h"
#include "formfile/pictures.h"
#include "larkspur/headless/property_bag.h"

namespace larkspur::formfile {

FormFileError::FormFileError(std::string file_, std::string control_, std::string key_, int line_,
                             std::string reason_)
    : std::runtime_error([&] {
        std::string m = file_.empty() ? std::string("form") : file_;
        if (line_ > 0) m += ", line " + std::to_string(line_);
        m += ": ";
        // Names and keys come from the file: only their beginning is quoted.
        if (!control_.empty()) m += "control \"" + detail::Excerpt(control_) + "\", ";
        if (!key_.empty()) m += "key \"" + detail::Excerpt(key_) + "\": ";
        return m + reason_;
      }()),
      file(std::move(file_)),
      control(std::move(control_)),
      key(std::move(key_)),
      line(line_),
      reason(std::move(reason_)) {}

namespace detail {
namespace {

[[noreturn]] void Mismatch(std::string_view key, std::string reason) {
  throw PropertyValueError(std::string(key), std::move(reason), kTypeMismatch);
}
[[noreturn]] void Overflow(std::string_view key, std::string reason) {
  throw PropertyValueError(std::string(key), std::move(reason), kOverflow);
}

// An integral JSON number in [lo, hi]; a number with a fraction rounds half to even, as the
// platform's numeric conversions do.
int64_t IntegerFromJson(const Json& value, std::string_view key, int64_t lo, int64_t hi,
                        const char* what) {
  std::optional<int64_t> v;
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u <= uint64_t(std::numeric_limits<int64_t>::max())) v = int64_t(u);
  } else if (value.is_number_integer()) {
    v = value.get<int64_t>();
  } else if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::isfinite(d) && std::fabs(d) < 9.0e18) v = int64_t(std::nearbyint(d));
  } else {
    Mismatch(key, Shown(value) + " is not " + what);
  }
  if (!v || *v < lo || *v > hi)
    Overflow(key, Shown(value) + " does not fit " + what + " (" + std::to_string(lo) + " to " +
                      std::to_string(hi) + ")");
  return *v;
}

const EnumInfo* EnumOf(std::string_view key) {
  const typelib::Member* m = ExactMember(key);
  return m ? m->enumeration : nullptr;
}

std::string MemberList(const EnumInfo& e) {
  std::string s;
  for (const auto& m : e.members) {
    if (!s.empty()) s += ", ";
    s += "\"" + std::string(m.name) + "\"";
  }
  return s;
}

}  // namespace

namespace {

constexpr size_t kShownLength = 40;

// `text` cut to at most `size` bytes without splitting a UTF-8 sequence.
std::string_view CutAt(std::string_view text, size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (uint8_t(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

std::string Ellipsis(std::string s) {
  if (s.size() <= kShownLength) return s;
  return std::string(CutAt(s, kShownLength - 3)) + "...";
}

// The JSON text of `value`, stopping soon after `out` has passed `limit` bytes.
void ShownInto(const Json& value, std::string& out, size_t limit) {
  const auto text = [](const Json& v) {
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  if (out.size() > limit) return;
  if (value.is_string()) {
    out += text(Json(std::string(CutAt(value.get_ref<const std::string&>(), limit + 1))));
  } else if (value.is_object() || value.is_array()) {
    const bool object = value.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (const auto& item : value.items()) {
      if (out.size() > limit) return;
      if (!first) out += ',';
      first = false;
      if (object) out += text(Json(std::string(CutAt(item.key(), limit + 1)))) + ':';
      ShownInto(item.value(), out, limit);
    }
    out += object ? '}' : ']';
  } else {
    out += text(value);
  }
}

}  // namespace

std::string Shown(const Json& value) {
  std::string s;
  ShownInto(value, s, kShownLength);
  return Ellipsis(std::move(s));
}

std::string Excerpt(std::string_view text) {
  return Ellipsis(std::string(CutAt(text, kShownLength + 1)));
}

const typelib::Member* ExactMember(std::string_view key) {
  // Built once: every key of every control is looked up here.
  static const std::unordered_map<std::string_view, const typelib::Member*> members = [] {
    std::unordered_map<std::string_view, const typelib::Member*> m;
    for (const typelib::Member& member : typelib::Interface()) m.emplace(member.name, &member);
    return m;
  }();
  const auto it = members.find(key);
  return it == members.end() ? nullptr : it->second;
}

Kind KindOf(std::string_view key, const Variant& defaultValue) {
  if (const typelib::Member* m = ExactMember(key)) {
    switch (m->type) {
      case typelib::ValueType::Color:
        return Kind::Color;
      case typelib::ValueType::Enumeration:
        return Kind::Enumeration;
      case typelib::ValueType::Integer:
        return Kind::Int16;
      case typelib::ValueType::Long:
        return Kind::Int32;
      case typelib::ValueType::Boolean:
        return Kind::Boolean;
      case typelib::ValueType::String:
        return Kind::String;
      case typelib::ValueType::Font:
        return Kind::Font;
      case typelib::ValueType::Picture:
        return Kind::Picture;
      default:
        break;
    }
  }
  struct Visitor {
    Kind operator()(int16_t) const { return Kind::Int16; }
    Kind operator()(int32_t) const { return Kind::Int32; }
    Kind operator()(VBool) const { return Kind::Boolean; }
    Kind operator()(const String&) const { return Kind::String; }
    Kind operator()(const FontRef&) const { return Kind::Font; }
    Kind operator()(const PictureRef&) const { return Kind::Picture; }
    Kind operator()(NoObject) const { return Kind::Picture; }
    Kind operator()(float) const { return Kind::Number; }
    Kind operator()(double) const { return Kind::Number; }
    Kind operator()(Empty) const { return Kind::Number; }
  };
  return std::visit(Visitor{}, defaultValue);
}

OLE_COLOR ColorFromJson(const Json& value, std::string_view key) {
  constexpr const char* kNotAColour =
      " is not a colour (an unsigned 32-bit integer, \"0x8000000F\" or \"&H8000000F&\")";
  if (value.is_string()) {
    const auto digits = chars::HexDigitsOf(value.get_ref<const std::string&>());
    const chars::HexValue hex = digits ? chars::ParseHex(*digits) : chars::HexValue{};
    if (hex.status != chars::HexValue::Status::Ok) Mismatch(key, Shown(value) + kNotAColour);
    return hex.value;
  }
  if (!value.is_number()) Mismatch(key, Shown(value) + kNotAColour);
  // Negative values are the same bits read as a signed 32-bit integer.
  return OLE_COLOR(
      uint32_t(int64_t(IntegerFromJson(value, key, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<uint32_t>::max(), "a 32-bit colour"))));
}

FontRef FontFromJson(const Json& value, std::string_view key, const Font* base) {
  if (!value.is_object())
    Mismatch(key, Shown(value) + " is not a font object ({\"name\", \"size\", \"bold\", ...})");
  auto font = std::make_shared<Font>(base ? *base : Font{});
  for (const auto& [member, v] : value.items()) {
    const std::string where = std::string(key) + "." + member;
    auto flag = [&, &v = v](bool& out) {  // a structured binding cannot be captured by clang 14
      if (!v.is_boolean()) Mismatch(where, Shown(v) + " is not true or false");
      out = v.get<bool>();
    };
    if (member == "name") {
      if (!v.is_string()) Mismatch(where, Shown(v) + " is not a string");
      font->Name = FromUtf8(v.get_ref<const std::string&>());
    } else if (member == "size") {
      if (!v.is_number()) Mismatch(where, Shown(v) + " is not a number");
      const double size = v.get<double>();
      if (!(size > 0.0 && size <= 32767.0))
        Overflow(where, Shown(v) + " is not a font size in points (above 0, at most 32767)");
      font->Size = size;
    } else if (member == "bold") {
      flag(font->Bold);
    } else if (member == "italic") {
      flag(font->Italic);
    } else if (member == "underline") {
      flag(font->Underline);
    } else if (member == "strikethrough") {
      flag(font->Strikethrough);
    } else if (member == "charset") {
      font->Charset = int16_t(IntegerFromJson(v, where, 0, 255, "a character set (0 to 255)"));
    } else {
      Mismatch(where, "a font has no member \"" + member +
                          "\" (name, size, bold, italic, underline, strikethrough, charset)");
    }
  }
  return font;
}

Json FontToJson(const Font& font, std::string_view key) {
  // A font changed through its reference is checked here: a save writes only what loads.
  if (const char* fault = FontFault(font))
    throw PropertyValueError(std::string(key), fault, CTL_E_INVALIDPROPERTYVALUE);
  Json j = Json::object();
  j["name"] = ToUtf8(font.Name);
  j["size"] = font.Size;
  j["bold"] = font.Bold;
  j["italic"] = font.Italic;
  j["underline"] = font.Underline;
  j["strikethrough"] = font.Strikethrough;
  j["charset"] = font.Charset;
  return j;
}

namespace {

// Whether a text holds a surrogate without its partner, which UTF-8 cannot carry.
bool HasLoneSurrogate(StringView text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      ++i;
    else if (c >= 0xD800 && c <= 0xDFFF)
      return true;
  }
  return false;
}

// A text is a JSON string, unless a lone surrogate would be lost in UTF-8: then it is written
// as its UTF-16 code units, {"utf16": [38, 55296, ...]}.
Json TextToJson(const String& text) {
  if (!HasLoneSurrogate(text)) return ToUtf8(text);
  Json units = Json::array();
  for (char16_t c : text) units.push_back(uint16_t(c));
  return Json{{"utf16", std::move(units)}};
}

String TextFromJson(const Json& value, std::string_view key) {
  if (value.is_string()) return FromUtf8(value.get_ref<const std::string&>());
  if (value.is_object() && value.size() == 1 && value.contains("utf16") &&
      value["utf16"].is_array()) {
    String text;
    const std::string where = std::string(key) + ".utf16";
    for (const Json& unit : value["utf16"])
      text += char16_t(IntegerFromJson(unit, where, 0, 0xFFFF, "a UTF-16 code unit"));
    return text;
  }
  Mismatch(key, Shown(value) + " is not a string");
}

}  // namespace

Variant ValueFromJson(const Json& value, std::string_view key, Kind kind,
                      const Variant& defaultValue, const StoreOptions& options) {
  switch (kind) {
    case Kind::Color:
      return int32_t(ColorFromJson(value, key));
    case Kind::Enumeration:
      if (value.is_string()) {
        const EnumInfo* e = EnumOf(key);
        const std::string& text = value.get_ref<const std::string&>();
        if (e) {
          if (auto v = e->ValueOf(text)) return *v;
          Mismatch(key, Shown(value) + " is not a member of " + std::string(e->name) + " (" +
                            MemberList(*e) + ")");
        }
      }
      return int32_t(IntegerFromJson(value, key, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max(),
                                     "a 32-bit integer or a member's name"));
    case Kind::Int16:
      return int16_t(IntegerFromJson(value, key, INT16_MIN, INT16_MAX, "a 16-bit integer"));
    case Kind::Int32:
      return int32_t(IntegerFromJson(value, key, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max(), "a 32-bit integer"));
    case Kind::Boolean:
      if (value.is_boolean()) return VBool{ToBool16(value.get<bool>())};
      // A number converts as dispatch converts it: any value but 0 is true. So a file, `set`
      // and a program all give a button the same Boolean, which saves as true or false.
      // A fraction counts as the number it is, not as its rounding (0.25 is true), so the range
      // check alone goes through the integer conversion.
      if (value.is_number()) {
        IntegerFromJson(value, key, INT16_MIN, INT16_MAX, "a Boolean");
        return VBool{ToBool16(value.get<double>() != 0.0)};
      }
      if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (chars::EqualsIgnoringCase(text, "True")) return VBool{kTrue};
        if (chars::EqualsIgnoringCase(text, "False")) return VBool{kFalse};
      }
      Mismatch(key, Shown(value) + " is not true or false (true, false, \"True\", \"False\" or a "
                                   "16-bit number)");
    case Kind::String:
      return TextFromJson(value, key);
    case Kind::Font: {
      if (value.is_null()) return NoObject{};
      const FontRef* base = std::get_if<FontRef>(&defaultValue);
      return FontFromJson(value, key, base && *base ? base->get() : nullptr);
    }
    case Kind::Picture: {
      PictureRef p = ReadPictureValue(value, key, options);
      if (!p) return NoObject{};
      return p;
    }
    case Kind::Number:
      if (!value.is_number()) Mismatch(key, Shown(value) + " is not a number");
      if (std::holds_alternative<float>(defaultValue)) return float(value.get<double>());
      return value.get<double>();
  }
  Mismatch(key, "cannot be read");
}

Json ValueToJson(const Variant& value, std::string_view key, Kind kind,
                 const StoreOptions& options) {
  if (auto p = std::get_if<int16_t>(&value)) {
    if (kind == Kind::Color) return uint32_t(int32_t(*p));
    return *p;
  }
  if (auto p = std::get_if<int32_t>(&value)) {
    if (kind == Kind::Color) return uint32_t(*p);
    return *p;
  }
  // Any value but 0 is true, which is what a load makes of it.
  if (auto p = std::get_if<VBool>(&value)) return p->value != 0;
  if (auto p = std::get_if<float>(&value)) return double(*p);
  if (auto p = std::get_if<double>(&value)) return *p;
  if (auto p = std::get_if<String>(&value)) return TextToJson(*p);
  if (auto p = std::get_if<FontRef>(&value)) return *p ? FontToJson(**p, key) : Json(nullptr);
  if (auto p = std::get_if<PictureRef>(&value)) return WritePictureValue(*p, key, options);
  return nullptr;  // Empty, NoObject
}

namespace {

// A scanner over JSON text that the parser has already accepted, so it need not check much:
// it skips values and finds members and elements, counting lines.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text) {}

  // Walks `path` from the root; returns the line of the deepest step found.
  int Find(const std::vector<PathStep>& path) {
    SkipSpace();
    for (const PathStep& step : path) {
      const bool entered = (Peek() == '{' && !step.key.empty())  ? EnterMember(step.key)
                           : (Peek() == '[' && step.key.empty()) ? EnterElement(step.index)
                                                                 : false;
      if (!entered) break;
    }
    return found_;
  }

 private:
  char Peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
  void Advance() {
    if (i_ < t_.size() && t_[i_] == '\n') ++line_;
    ++i_;
  }
  void SkipSpace() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
      Advance();
  }
  // A string at the cursor, unescaped as far as keys need (\uXXXX is kept as written, which
  // only matters for keys that contain escapes).
  std::string String() {
    std::string out;
    Advance();  // the opening quote
    while (i_ < t_.size() && t_[i_] != '"') {
      if (t_[i_] == '\\' && i_ + 1 < t_.size()) {
        Advance();
        const char c = t_[i_];
        out += c == 'n'   ? '\n'
               : c == 't' ? '\t'
               : c == 'r' ? '\r'
               : c == 'b' ? '\b'
               : c == 'f' ? '\f'
                          : c;
      } else {
        out += t_[i_];
      }
      Advance();
    }
    Advance();  // the closing quote
    return out;
  }
  void SkipValue() {
    SkipSpace();
    const char c = Peek();
    if (c == '"') {
      String();
    } else if (c == '{' || c == '[') {
      int depth = 0;
      do {
        if (Peek() == '"') {
          String();
          continue;
        }
        if (Peek() == '{' || Peek() == '[') ++depth;
        if (Peek() == '}' || Peek() == ']') --depth;
        Advance();
      } while (depth > 0 && i_ < t_.size());
    } else {
      while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '}' && t_[i_] != ']' && t_[i_] != ' ' &&
             t_[i_] != '\n' && t_[i_] != '\r' && t_[i_] != '\t')
        Advance();
    }
    SkipSpace();
  }
  // At '{': moves to the value of member `key` (the last one of that name, as the parser keeps
  // the last), and sets found_ to the line of its key.
  bool EnterMember(const std::string& key) {
    Advance();
    SkipSpace();
    size_t keyAt = 0, valueAt = 0;
    int keyLine = 0;
    while (Peek() == '"') {
      const size_t start = i_;
      const int startLine = line_;
      const bool match = String() == key;
      SkipSpace();
      Advance();  // ':'
      SkipSpace();
      if (match) keyAt = start, valueAt = i_, keyLine = startLine;
      SkipValue();
      if (Peek() == ',') Advance(), SkipSpace();
    }
    if (!keyLine) return false;
    i_ = valueAt;
    line_ = keyLine;
    for (size_t j = keyAt; j < valueAt; ++j) line_ += t_[j] == '\n';
    found_ = keyLine;
    return true;
  }
  bool EnterElement(size_t index) {
    Advance();
    SkipSpace();
    for (size_t n = 0; Peek() != ']' && i_ < t_.size(); ++n) {
      if (n == index) {
        found_ = line_;
        return true;
      }
      SkipValue();
      if (Peek() == ',') Advance(), SkipSpace();
    }
    return false;
  }

  std::string_view t_;
  size_t i_ = 0;
  int line_ = 1;
  int found_ = 0;
};

// The parser's message without its prefix and position ("syntax error while parsing ...").
std::string ParseErrorReason(const nlohmann::json::parse_error& e) {
  // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
  std::string s = e.what();
  const size_t bracket = s.find("] ");
  if (bracket != std::string::npos) s.erase(0, bracket + 2);
  const size_t colon = s.find(": ");
  if (s.rfind("parse error", 0) == 0 && colon != std::string::npos) s.erase(0, colon + 2);
  return s;
}

}  // namespace

int LineOfPath(std::string_view text, const std::vector<PathStep>& path) {
  return Scanner(text).Find(path);
}

int LineOf(std::string_view text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  int line = 1;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// One pass over the raw text, tracking only brackets, keys, element counts and numbers; it must
// stand any text, well-formed or not, since the parser judges that afterwards.
std::optional<JsonFault> ScanJson(std::string_view t) {
  struct Frame {
    bool object;
    bool expectKey = true;
    std::string key;
    size_t index = 0;
  };
  std::vector<Frame> stack;
  const auto path = [&] {
    std::vector<PathStep> p;
    for (const Frame& f : stack) p.push_back(f.object ? PathStep{f.key} : PathStep{"", f.index});
    return p;
  };
  for (size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (c == '"') {
      const bool isKey = !stack.empty() && stack.back().object && stack.back().expectKey;
      std::string key;
      size_t j = i + 1;
      while (j < t.size() && t[j] != '"') {
        const size_t step = t[j] == '\\' && j + 1 < t.size() ? 2 : 1;
        if (isKey) key += t[j + step - 1];
        j += step;
      }
      if (isKey) stack.back().key = std::move(key), stack.back().expectKey = false;
      i = j + 1;
    } else if (c == '{' || c == '[') {
      if (stack.size() >= kMaxJsonDepth)
        return JsonFault{i, 1, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels",
                         path()};
      stack.push_back({.object = c == '{', .expectKey = true, .key = {}, .index = 0});
      ++i;
    } else if (c == '}' || c == ']') {
      if (!stack.empty()) stack.pop_back();
      ++i;
    } else if (c == ',') {
      if (!stack.empty()) {
        if (stack.back().object)
          stack.back().expectKey = true;
        else
          ++stack.back().index;
      }
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t j = i + 1;
      while (j < t.size() && ((t[j] >= '0' && t[j] <= '9') || t[j] == '.' || t[j] == 'e' ||
                              t[j] == 'E' || t[j] == '+' || t[j] == '-'))
        ++j;
      const std::string token(t.substr(i, j - i));
      // The parser reads integers too long for 64 bits as doubles, so one test covers both.
      if (!std::isfinite(std::strtod(token.c_str(), nullptr)))
        return JsonFault{i, j - i, Excerpt(token) + " is beyond the range of a number", path()};
      i = j;
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

std::string PathText(const std::vector<PathStep>& path, size_t from) {
  std::string s;
  for (size_t i = from; i < path.size(); ++i) {
    if (path[i].key.empty())
      s += "[" + std::to_string(path[i].index) + "]";
    else
      s += (s.empty() ? "" : ".") + path[i].key;
  }
  return s;
}

Json ParseJson(std::string_view text, const std::string& fileName) {
  if (const auto fault = ScanJson(text))
    throw FormFileError(fileName, "", PathText(fault->path), LineOf(text, fault->offset),
                        fault->reason);
  return ParseScannedJson(text, fileName);
}

Json ParseScannedJson(std::string_view text, const std::string& fileName) {
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser counts the bytes from 1, up to the one it stopped at.
    throw FormFileError(fileName, "", "", LineOf(text, e.byte == 0 ? 0 : e.byte - 1),
                        "malformed JSON: " + ParseErrorReason(e));
  } catch (const nlohmann::json::exception& e) {
    throw FormFileError(fileName, "", "", 0, std::string("malformed JSON: ") + e.what());
  }
}

}  // namespace detail

Variant ValueFromText(std::string_view key, std::string_view text, const Variant& current,
                      const StoreOptions& options) {
  const detail::Kind kind = detail::KindOf(key, current);
  Json value;
  if (kind == detail::Kind::String) {
    value = std::string(text);
    return detail::ValueFromJson(value, key, kind, current, options);
  }
  // Refused before parsing, as in a form file: nesting without end would exhaust the stack.
  if (const auto fault = detail::ScanJson(text))
    detail::Mismatch(key, "the value's " + fault->reason);
  if (kind == detail::Kind::Font) {
    value = detail::ParseScannedJson(text, "");
  } else {
    // A number, true, false or null as JSON spells them; anything else is a text value.
    value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || value.is_structured() || value.is_string()) value = std::string(text);
  }
  return detail::ValueFromJson(value, key, kind, current, options);
}

// ---------------------------------------------------------------------------------------------
// JsonPropertyStore
// ---------------------------------------------------------------------------------------------
JsonPropertyStore::JsonPropertyStore(StoreOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {}
JsonPropertyStore::~JsonPropertyStore() = default;
JsonPropertyStore::JsonPropertyStore(JsonPropertyStore&&) noexcept = default;
JsonPropertyStore& JsonPropertyStore::operator=(JsonPropertyStore&&) noexcept = default;

JsonPropertyStore JsonPropertyStore::Parse(std::string_view jsonText, StoreOptions options) {
  JsonPropertyStore store(std::move(options));
  store.impl_->object = detail::ParseJson(jsonText, "");
  if (!store.impl_->object.is_object())
    throw FormFileError("", "", "", 0, "the properties are not a JSON object");
  return store;
}

Variant JsonPropertyStore::ReadProperty(std::string_view key, const Variant& defaultValue) {
  impl_->lastKey = key;
  const auto it = impl_->object.find(key);
  if (it == impl_->object.end()) return defaultValue;
  return detail::ValueFromJson(*it, key, detail::KindOf(key, defaultValue), defaultValue, options_);
}

void JsonPropertyStore::WriteProperty(std::string_view key, const Variant& value,
                                      const Variant& defaultValue) {
  impl_->lastKey = key;
  // A Boolean is compared with its default as a load will read it back: any value but 0 is
  // true. Otherwise 5 would be written, load as true and then be left out as the default.
  Variant written = value;
  if (auto* b = std::get_if<VBool>(&written)) b->value = ToBool16(b->value != 0);
  if (headless::SameValue(written, defaultValue)) {
    impl_->object.erase(std::string(key));
    return;
  }
  impl_->object[std::string(key)] =
      detail::ValueToJson(written, key, detail::KindOf(key, defaultValue), options_);
}

bool JsonPropertyStore::Has(std::string_view key) const {
  return impl_->object.find(key) != impl_->object.end();
}
size_t JsonPropertyStore::Size() const {
  return impl_->object.size();
}
std::string JsonPropertyStore::Dump(int indent) const {
  return impl_->object.dump(indent);
}

}  // namespace larkspur::formfile
