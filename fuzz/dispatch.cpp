// Dispatch: calls by name and by DISPID with assorted variants, mixed with input and clock
// steps. Dispatch reports every failure as a result code and never throws; values come back in
// the canonical alternative of their type; a repaint leaves the drawing objects as they were,
// and none outlives the form; whatever dispatch accepted, the form saves to a file that loads
// again and saves to the same bytes.
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "larkspur/button.h"
#include "larkspur/dispatch.h"
#include "larkspur/headless/form.h"
#include "larkspur/typelib.h"

namespace larkspur::fuzz {
namespace {

// Reads the input as a stream of choices; past its end every read gives 0.
class Choices {
 public:
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <typename T>
  T Raw() {
    uint8_t bytes[sizeof(T)] = {};
    for (uint8_t& b : bytes) b = Byte();
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  template <typename T, size_t N>
  const T& Pick(const T (&table)[N]) {
    return table[Byte() % N];
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Texts that dispatch's conversions and the caption parser treat specially.
using namespace std::string_view_literals;
constexpr std::u16string_view kTexts[] = {
    u""sv,     u"0"sv,           u"-1"sv,       u"True"sv,  u"false"sv, u"12.5"sv,  u"1e400"sv,
    u"nan"sv,  u"&H8000000F"sv,  u"0x8000000F"sv, u"&H&"sv, u"-0"sv,    u"32768"sv, u"&Hello"sv,
    u"&&"sv,   u"a&"sv,          u"XP Standard"sv, u"\xD800"sv, u"\r\n"sv, u"\0a"sv, u"  7  "sv};
constexpr std::u16string_view kFaceNames[] = {u"MS Sans Serif", u"Arial", u"Courier New", u"",
                                              u"No Such Face", u"Verdana"};
constexpr double kSizes[] = {8.25, 0, -1, 1e-9, 32767, 32768, 1e300, 72, 1.5};
constexpr double kSpecial[] = {0.0, -0.0, 1e308, -1e308, 32767.5, -32768.5, 2147483647.5,
                               __builtin_nan(""), __builtin_inf(), -__builtin_inf()};

class Inputs {
 public:
  explicit Inputs(Choices& in) : in_(in) {
    // A bitmap and an icon of the input's sizes, shared by the pictures handed out.
    const int w = 1 + in_.Byte() % 48, h = 1 + in_.Byte() % 48;
    const uint32_t seed = in_.Raw<uint32_t>();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 0x010203u) ^ seed;
    if (gdi::HBITMAP b = platform::CreateBitmap32(w, h, pixels.data())) {
      bitmap_ = Picture::FromBitmap(b, w, h);
    }
    if (gdi::HICON i = platform::CreateIcon32(w, h, pixels.data(), nullptr, in_.Byte() & 1)) {
      icon_ = Picture::FromIcon(i, w, h);
    }
  }

  String Text() {
    if (in_.Byte() & 1) return String(in_.Pick(kTexts));
    String text(in_.Byte() % 24, u' ');
    for (char16_t& c : text) c = in_.Raw<char16_t>();
    return text;
  }

  double Real() { return in_.Byte() & 1 ? in_.Pick(kSpecial) : in_.Raw<double>(); }

  FontRef AFont() {
    if (in_.Byte() % 8 == 0) return nullptr;
    auto font = std::make_shared<Font>();
    font->Name = in_.Byte() & 1 ? String(in_.Pick(kFaceNames)) : Text();
    font->Size = in_.Byte() & 1 ? in_.Pick(kSizes) : Real();
    const uint8_t styles = in_.Byte();
    font->Bold = styles & 1;
    font->Italic = styles & 2;
    font->Underline = styles & 4;
    font->Strikethrough = styles & 8;
    font->Charset = styles & 16 ? in_.Raw<int16_t>() : 0;
    return font;
  }

  PictureRef APicture() {
    switch (in_.Byte() % 4) {
      case 0: return nullptr;
      case 1: return MakeEmptyPicture();
      case 2: return bitmap_;
      default: return icon_;
    }
  }

  Variant Any() {
    switch (in_.Byte() % 10) {
      case 0: return Empty{};
      case 1: return in_.Raw<int16_t>();
      case 2: return in_.Raw<int32_t>();
      case 3: return VBool{in_.Byte() & 1 ? in_.Raw<int16_t>() : (in_.Byte() & 1 ? kTrue : kFalse)};
      case 4: return float(Real());
      case 5: return Real();
      case 6: return Text();
      case 7: return AFont();
      case 8: return APicture();
      default: return NoObject{};
    }
  }

 private:
  Choices& in_;
  PictureRef bitmap_, icon_;
};

bool Canonical(const Variant& value, typelib::ValueType type) {
  using typelib::ValueType;
  switch (type) {
    case ValueType::Integer: return std::holds_alternative<int16_t>(value);
    case ValueType::Long:
    case ValueType::Color:
    case ValueType::Enumeration: return std::holds_alternative<int32_t>(value);
    case ValueType::Boolean: return std::holds_alternative<VBool>(value);
    case ValueType::String: return std::holds_alternative<String>(value);
    case ValueType::Single: return std::holds_alternative<float>(value);
    case ValueType::Font: return std::holds_alternative<FontRef>(value) || IsNoObject(value);
    case ValueType::Picture: return std::holds_alternative<PictureRef>(value) || IsNoObject(value);
    case ValueType::Void:
    case ValueType::Variant: return std::holds_alternative<Empty>(value);
  }
  return false;
}

// A name as a caller might spell it: the member's own in another case, or something else.
std::string NameOf(Choices& in, const typelib::Member& member) {
  std::string name(member.name);
  switch (in.Byte() % 4) {
    case 0: break;
    case 1:
      for (char& c : name) c = char(c ^ (in.Byte() & 0x20));  // flips the case of letters
      break;
    case 2: name.resize(name.size() / 2); break;
    default: name = std::string(1 + in.Byte() % 12, char(in.Byte())); break;
  }
  return name;
}

void Step(Choices& in, Inputs& inputs, headless::Form& form, headless::Site& site) {
  Button& button = site.As<Button>();
  const std::span<const typelib::Member> members = typelib::Interface();
  const typelib::Member& member = members[in.Byte() % members.size()];
  dispatch::ExcepInfo excep;
  switch (in.Byte() % 10) {
    case 0: {  // a put by name, the way the shorthand picks put or putref
      (void)dispatch::PutProperty(button, NameOf(in, member), inputs.Any(), &excep);
      break;
    }
    case 1:
    case 2: {  // Invoke by DISPID with any flags and zero to two arguments
      const int32_t dispid = in.Byte() & 1 ? member.dispid : in.Raw<int32_t>();
      const uint16_t flags = uint16_t(in.Byte() & 0x0F);
      std::vector<Variant> args(in.Byte() % 3);
      for (Variant& arg : args) arg = inputs.Any();
      Variant result = inputs.Any();
      const HRESULT hr = dispatch::Invoke(button, dispid, flags, args, &result, &excep);
      if (hr >= 0 && dispid == member.dispid && flags == dispatch::DISPATCH_PROPERTYGET) {
        Require(Canonical(result, member.type),
                "a get of " + std::string(member.name) + " gave a value of another type");
      }
      break;
    }
    case 3: {  // a get by name
      Variant value;
      if (dispatch::GetProperty(button, member.name, &value, &excep) >= 0) {
        Require(Canonical(value, member.type),
                "a get of " + std::string(member.name) + " gave a value of another type");
      }
      break;
    }
    case 4: {  // a method by name, perhaps misspelt
      Variant result;
      (void)dispatch::CallMethod(button, NameOf(in, member), &result, &excep);
      break;
    }
    case 5: {  // a conversion, as an argument gets before it reaches an accessor
      const Variant value = inputs.Any();
      Variant out = Empty{};
      const HRESULT hr = dispatch::ChangeType(value, member.type, &out);
      if (hr >= 0 && member.type != typelib::ValueType::Void &&
          member.type != typelib::ValueType::Variant) {
        Require(Canonical(out, member.type),
                "a conversion to " + std::string(typelib::TypeName(member.type)) +
                    " gave a value of another type");
      }
      break;
    }
    case 6: {  // the pointer, over the button or anywhere on the form
      form.MovePointer(in.Byte() % form.Width(), in.Byte() % form.Height());
      break;
    }
    case 7: {  // a button or a key
      const uint8_t what = in.Byte();
      const int16_t mouse = int16_t(1 << (what % 3));
      if (what & 8) form.Press(mouse, int16_t(what >> 4 & 7));
      else if (what & 16) form.Release(mouse);
      else form.Key(int16_t(in.Byte()), int16_t(in.Byte()), int16_t(what >> 5 & 7));
      break;
    }
    case 8: {  // what the form itself takes: Tab, an access key, a new ambient font
      const uint8_t what = in.Byte();
      if (what % 3 == 0) {
        form.Tab(what & 4);
      } else if (what % 3 == 1) {
        form.AltKey(in.Raw<char16_t>());
      } else {
        try {
          form.SetFont(inputs.AFont());
        } catch (const HostError&) {
          // A font that cannot be drawn or saved is refused, which is no fault.
        }
      }
      break;
    }
    default:
      form.Advance(in.Byte() * 5);
      break;
  }
}

}  // namespace
}  // namespace larkspur::fuzz

int LarkspurFuzzDispatch(const uint8_t* data, size_t size) {
  using namespace larkspur;
  fuzz::Choices in(data, size);
  const fuzz::ObjectsUnchanged objects;
  {
    fuzz::Inputs inputs(in);
    headless::Form form(160, 60);
    headless::Site& site = form.AddControl<Button>("B", 12, 12, 120, 34);
    site.InitNew();
    site.Show();
    for (int step = 0; step < 256 && !in.Empty(); ++step) fuzz::Step(in, inputs, form, site);

    // The first repaint may make what the host keeps between repaints (the shape's mask
    // picture); a second must leave every count as it was.
    site.Paint();
    const fuzz::ObjectsUnchanged repaint;
    site.Paint();
    repaint.Check("after a repaint");
    (void)form.Compose();
    fuzz::SavesAndLoadsAgain(form);
  }
  objects.Check("after the button and its form were gone");
  return 0;
}
