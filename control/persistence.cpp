// Persistence: the 49 keys a button writes into its host's property store and reads back.
//
// Sections: value conversions · the writer and the reader · the key list · the notifications.
//
// One list of keys (PersistProperties) drives both directions, so the keys, their order, their
// value types and their defaults are the same for the writer and the reader by construction.
// Neither direction traps a failure: a store that fails, a host query that fails, or a stored
// value that does not convert to its destination ends the operation at that key, and the
// failure reaches the host. Loading writes the storage directly: no setter, clamp, preset, cut
// or repaint per key, except MouseIcon, which goes through its setter (the one change loading
// reports).
#include <charconv>
#include <cmath>
#include <string>

#include "common/decimal.h"
#include "control/button_record.h"

namespace larkspur {

namespace {

// ---------------------------------------------------------------------------------------------
// Value conversions of the reader
// ---------------------------------------------------------------------------------------------
[[noreturn]] void Mismatch(std::string_view key, const char* expected) {
  throw HostError("the stored value of " + std::string(key) + " is not " + expected,
                  DISP_E_TYPEMISMATCH);
}
[[noreturn]] void Overflow(std::string_view key, const char* expected) {
  throw HostError("the stored value of " + std::string(key) + " does not fit " + expected,
                  DISP_E_OVERFLOW);
}

// A number of the store as an integer in min..max: integers and Booleans as they are, floating
// point rounded halves to even, the empty value as 0. Text and objects are not numbers.
int64_t ToInteger(const Variant& v, std::string_view key, int64_t min, int64_t max,
                  const char* expected) {
  std::optional<int64_t> n;
  if (auto p = std::get_if<int16_t>(&v)) n = *p;
  if (auto p = std::get_if<int32_t>(&v)) n = *p;
  if (auto p = std::get_if<VBool>(&v)) n = p->value;
  if (std::holds_alternative<Empty>(v)) n = 0;
  const double* real = std::get_if<double>(&v);
  const float* single = std::get_if<float>(&v);
  if (real || single) {
    const double x = real ? *real : double(*single);
    // Far beyond every destination's range (and NaN): no rounding needed to refuse it.
    if (!(std::fabs(x) < 1e15)) Overflow(key, expected);
    n = RoundTo<int64_t>(x);
  }
  if (!n) Mismatch(key, expected);
  if (*n < min || *n > max) Overflow(key, expected);
  return *n;
}

int32_t ToInt32(const Variant& v, std::string_view key) {
  return int32_t(ToInteger(v, key, INT32_MIN, INT32_MAX, "a 32-bit integer"));
}
int16_t ToInt16(const Variant& v, std::string_view key) {
  return int16_t(ToInteger(v, key, INT16_MIN, INT16_MAX, "a 16-bit integer"));
}

// A colour key holds the 32-bit pattern of an OLE_COLOR. A store that keeps it as its unsigned
// value (0x8000000F as 2147483663) gives the same pattern back.
OLE_COLOR ToColor(const Variant& v, std::string_view key) {
  return OLE_COLOR(uint32_t(ToInteger(v, key, INT32_MIN, UINT32_MAX, "a colour")));
}

// Any non-zero number is true, held as -1.
Bool16 ToBool(const Variant& v, std::string_view key) {
  if (const double* real = std::get_if<double>(&v)) return ToBool16(*real != 0);
  if (const float* single = std::get_if<float>(&v)) return ToBool16(*single != 0);
  return ToBool16(ToInteger(v, key, INT32_MIN, INT32_MAX, "a Boolean") != 0);
}

String ToText(const Variant& v, std::string_view key) {
  if (auto p = std::get_if<String>(&v)) return *p;
  if (std::holds_alternative<Empty>(v)) return String();
  if (auto p = std::get_if<VBool>(&v)) return p->value != 0 ? u"True" : u"False";
  std::string digits;
  if (auto p = std::get_if<int16_t>(&v)) digits = std::to_string(*p);
  if (auto p = std::get_if<int32_t>(&v)) digits = std::to_string(*p);
  if (const double* real = std::get_if<double>(&v)) {
    char buffer[32];
    digits.assign(buffer, decimal::ToChars(buffer, buffer + sizeof buffer, *real).ptr);
  }
  if (const float* single = std::get_if<float>(&v)) {
    char buffer[32];
    digits.assign(buffer, decimal::ToChars(buffer, buffer + sizeof buffer, *single).ptr);
  }
  if (digits.empty()) Mismatch(key, "text");
  return FromUtf8(digits);
}

// A font that cannot be drawn or saved is refused from a store as from the setter.
FontRef ToFont(const Variant& v, std::string_view key) {
  if (IsNoObject(v)) return nullptr;
  if (auto p = std::get_if<FontRef>(&v)) {
    if (const char* fault = *p ? FontFault(**p) : nullptr)
      throw HostError("the stored value of " + std::string(key) + " is refused: " + fault,
                      CTL_E_INVALIDPROPERTYVALUE);
    return *p;
  }
  Mismatch(key, "a font object");
}

PictureRef ToPicture(const Variant& v, std::string_view key) {
  if (IsNoObject(v)) return nullptr;
  if (auto p = std::get_if<PictureRef>(&v)) return *p;
  Mismatch(key, "a picture object");
}

// An object slot without an object is written as such, whatever its static type.
template <typename Ref>
Variant ObjectValue(const Ref& ref) {
  if (!ref) return NoObject{};
  return ref;
}

// ---------------------------------------------------------------------------------------------
// The writer and the reader
// ---------------------------------------------------------------------------------------------
// Each key is one call with the field (or the host's accessors) and its default. The writer
// takes the value and writes it with the default; the reader reads with the default, converts
// and assigns.
class Writer {
 public:
  explicit Writer(PropertyBag& store) : store_(store) {}

  void Color(std::string_view key, OLE_COLOR value, OLE_COLOR def) {
    store_.WriteProperty(key, Variant(int32_t(value)), Variant(int32_t(def)));
  }
  void Int32(std::string_view key, int32_t value, const Variant& def) {
    store_.WriteProperty(key, Variant(value), def);
  }
  void Int16(std::string_view key, int16_t value, int16_t def) {
    store_.WriteProperty(key, Variant(value), Variant(def));
  }
  void Bool(std::string_view key, Bool16 value, Bool16 def) {
    store_.WriteProperty(key, VBool{value}, VBool{def});
  }
  void Text(std::string_view key, const String& value) {
    store_.WriteProperty(key, Variant(value), Variant(String()));
  }
  void Font(std::string_view key, const FontRef& value, const FontRef& def) {
    store_.WriteProperty(key, ObjectValue(value), ObjectValue(def));
  }
  void Picture(std::string_view key, const PictureRef& value) {
    store_.WriteProperty(key, ObjectValue(value), NoObject{});
  }
  template <typename Get, typename Set>
  void HostBool(std::string_view key, Get get, Set, Bool16 def) {
    Bool(key, get(), def);
  }
  template <typename Get, typename Set>
  void HostInt16(std::string_view key, Get get, Set, int16_t def) {
    Int16(key, get(), def);
  }
  template <typename Get, typename Set>
  void HostPicture(std::string_view key, Get get, Set) {
    Picture(key, get());
  }

 private:
  PropertyBag& store_;
};

class Reader {
 public:
  explicit Reader(PropertyBag& store) : store_(store) {}

  void Color(std::string_view key, OLE_COLOR& field, OLE_COLOR def) {
    field = ToColor(store_.ReadProperty(key, Variant(int32_t(def))), key);
  }
  // The default's own type is passed on: one key reads a 32-bit field with a 16-bit default.
  void Int32(std::string_view key, int32_t& field, const Variant& def) {
    field = ToInt32(store_.ReadProperty(key, def), key);
  }
  void Int16(std::string_view key, int16_t& field, int16_t def) {
    field = ToInt16(store_.ReadProperty(key, Variant(def)), key);
  }
  void Bool(std::string_view key, Bool16& field, Bool16 def) {
    field = ToBool(store_.ReadProperty(key, VBool{def}), key);
  }
  void Text(std::string_view key, String& field) {
    field = ToText(store_.ReadProperty(key, Variant(String())), key);
  }
  void Font(std::string_view key, FontRef& field, const FontRef& def) {
    field = ToFont(store_.ReadProperty(key, ObjectValue(def)), key);
  }
  void Picture(std::string_view key, PictureRef& field) {
    field = ToPicture(store_.ReadProperty(key, NoObject{}), key);
  }
  template <typename Get, typename Set>
  void HostBool(std::string_view key, Get, Set set, Bool16 def) {
    Bool16 value = kFalse;
    Bool(key, value, def);
    set(value);
  }
  template <typename Get, typename Set>
  void HostInt16(std::string_view key, Get, Set set, int16_t def) {
    int16_t value = 0;
    Int16(key, value, def);
    set(value);
  }
  template <typename Get, typename Set>
  void HostPicture(std::string_view key, Get, Set set) {
    PictureRef value;
    Picture(key, value);
    set(std::move(value));
  }

 private:
  PropertyBag& store_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// PersistProperties: the 49 keys, in the order of writing and of reading
// ---------------------------------------------------------------------------------------------
// Every key is the name of its property. The host-held properties go to and come from the
// host; MouseIcon goes through the button's own accessors. The Font default is the ambient font
// of the moment, on both sides. CaptionPosition is a 32-bit value with a 16-bit default 0.
template <typename Io>
void Button::Record::PersistProperties(Io& io, Button& button) {
  io.Color("BackColor", BackColor, 0x8000000F);
  io.Color("ForeColor", ForeColor, 0x80000014);
  io.HostBool(
      "Enabled", [&] { return host_->Enabled(); }, [&](Bool16 v) { host_->SetEnabled(v); }, kTrue);
  io.Font("Font", Font, host_->AmbientFont());
  io.Int32("Appearance", Appearance, int32_t{0});
  io.Color("MaskColor", MaskColor, 0xFFFF00);
  io.HostPicture(
      "MouseIcon", [&] { return button.get_MouseIcon(); },
      [&](PictureRef v) { button.putref_MouseIcon(std::move(v)); });
  io.HostInt16(
      "MousePointer", [&] { return host_->MousePointer(); },
      [&](int16_t v) { host_->SetMousePointer(v); }, 0);
  io.Picture("Picture", Picture);
  io.HostBool(
      "RightToLeft", [&] { return host_->RightToLeft(); },
      [&](Bool16 v) { host_->SetRightToLeft(v); }, kFalse);
  io.Color("BackOver", BackOver, 0x8000000F);
  io.Color("BorderColor", BorderColor, 0x80000014);
  io.Color("BorderColorDark", BorderColorDark, 0x80000015);
  io.Color("BorderColorMedium", BorderColorMedium, 0x80000010);
  io.Color("BorderColorLight", BorderColorLight, 0x80000016);
  io.Int32("BorderDrawEvent", BorderDrawEvent, int32_t{0});
  io.Int16("BorderWidth", BorderWidth, 1);
  io.Int32("CaptionAlign", CaptionAlign, int32_t{4});
  io.Int32("CaptionEffect", CaptionEffect, int32_t{0});
  io.Int32("CaptionEffectEvent", CaptionEffectEvent, int32_t{0});
  io.Int16("CaptionOffsetX", CaptionOffsetX, 0);
  io.Int16("CaptionOffsetY", CaptionOffsetY, 0);
  io.Int32("CaptionPosition", CaptionPosition, int16_t{0});
  io.Int16("CornerRounded", CornerRounded, 0);
  io.Int16("DropDepth", DropDepth, 1);
  io.Int32("DropEvent", DropEvent, int32_t{3});
  io.Int32("DropMode", DropMode, int32_t{0});
  io.Color("FadeColorEnd", FadeColorEnd, 0xFFFFFF);
  io.Color("FadeColorStart", FadeColorStart, 0x80000012);
  io.Int16("FadeCycle", FadeCycle, 0);
  io.Int32("FadeEvent", FadeEvent, int32_t{0});
  io.Int16("FadeStep", FadeStep, 10);
  io.Color("ForeHighlight", ForeHighlight, 0xC66938);
  io.Int32("ForeHighlightEvent", ForeHighlightEvent, int32_t{6});
  io.Color("ForeDisable", ForeDisable, 0x80000011);
  io.Bool("ShowFocus", ShowFocus, kFalse);
  io.Picture("PictureDisabled", PictureDisabled);
  io.Picture("PictureDown", PictureDown);
  io.Picture("PictureFocus", PictureFocus);
  io.Picture("PictureOver", PictureOver);
  io.Int32("PicturePosition", PicturePosition, int32_t{3});
  io.Int16("PictureOffsetX", PictureOffsetX, 0);
  io.Int16("PictureOffsetY", PictureOffsetY, 0);
  io.Bool("ToggleMode", ToggleMode, kFalse);
  io.Bool("ToggleValue", ToggleValue, kFalse);
  io.Bool("AutoColor", AutoColor, kFalse);
  io.Text("Caption", Caption);
  io.Bool("BeTransparent", BeTransparent, kTrue);
  io.Color("BeTransparentColor", BeTransparentColor, 0xFF00FF);
}

// ---------------------------------------------------------------------------------------------
// WriteProperties: save every key; hwnd and the colour cache are never stored
// ---------------------------------------------------------------------------------------------
// Colours are written as the host gave them, so a system colour stays a system colour. Empty
// pictures are objects and are written as such.
void Button::WriteProperties(PropertyBag& store) {
  Writer writer(store);
  d_->PersistProperties(writer, *this);
}

// ---------------------------------------------------------------------------------------------
// ReadProperties: load every key, then derive what depends on them
// ---------------------------------------------------------------------------------------------
// The caption is taken as stored, NUL characters included, and its access key is found in the
// whole text. The three recomputations run only when every key has loaded.
void Button::ReadProperties(PropertyBag& store) {
  Record& d = *d_;
  d.Initialised = true;  // also after a failed load, which leaves the keys read so far
  Reader reader(store);
  d.PersistProperties(reader, *this);
  d.UpdateAccessKeys();
  d.UpdateColors();
  d.ApplyTransparency();  // repaints when BeTransparent is true
}

}  // namespace larkspur
