// The JSON property store: reading and writing one control's "properties" object.
#include "larkspur/formfile/json_store.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>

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
        if (!control_.empty()) m += "control \"" + control_ + "\", ";
        if (!key_.empty()) m += "key \"" + key_ + "\": ";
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

std::optional<uint32_t> ParseHex(std::string_view digits) {
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    v = (v << 4) | uint32_t(d);
  }
  return v;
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

std::string Shown(const Json& value) {
  std::string s = value.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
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
    std::string_view t = value.get_ref<const std::string&>();
    std::optional<uint32_t> v;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
      v = ParseHex(t.substr(2));
    } else if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
      t.remove_prefix(2);
      if (!t.empty() && t.back() == '&') t.remove_suffix(1);
      v = ParseHex(t);
    }
    if (!v) Mismatch(key, Shown(value) + kNotAColour);
    return *v;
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

Json FontToJson(const Font& font) {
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
      if (value.is_number())
        return VBool{int16_t(IntegerFromJson(value, key, INT16_MIN, INT16_MAX, "a Boolean"))};
      Mismatch(key, Shown(value) + " is not true or false");
    case Kind::String:
      if (!value.is_string()) Mismatch(key, Shown(value) + " is not a string");
      return FromUtf8(value.get_ref<const std::string&>());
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
  if (auto p = std::get_if<VBool>(&value)) {
    // Only the two true Boolean values are spelled as JSON Booleans; any other 16-bit value is
    // kept as it is, so that it reads back unchanged.
    if (p->value == kTrue) return true;
    if (p->value == kFalse) return false;
    return p->value;
  }
  if (auto p = std::get_if<float>(&value)) return double(*p);
  if (auto p = std::get_if<double>(&value)) return *p;
  if (auto p = std::get_if<String>(&value)) return ToUtf8(*p);
  if (auto p = std::get_if<FontRef>(&value)) return *p ? FontToJson(**p) : Json(nullptr);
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

// The line (1-based) of a byte offset in a text.
int LineOf(std::string_view text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  int line = 1;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') ++line;
  return line;
}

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

Json ParseJson(std::string_view text, const std::string& fileName) {
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser counts the bytes from 1, up to the one it stopped at.
    throw FormFileError(fileName, "", "", LineOf(text, e.byte == 0 ? 0 : e.byte - 1),
                        "malformed JSON: " + ParseErrorReason(e));
  }
}

}  // namespace detail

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
  if (headless::SameValue(value, defaultValue)) {
    impl_->object.erase(std::string(key));
    return;
  }
  impl_->object[std::string(key)] =
      detail::ValueToJson(value, key, detail::KindOf(key, defaultValue), options_);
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
