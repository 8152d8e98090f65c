// Late-bound access to a Button.
//
// [SECTION] Argument conversion: ChangeType and its number and text parsing
// [SECTION] Bindings: one row per member of `_Button`, in interface order
// [SECTION] Invoke
#include "larkspur/dispatch.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>
#include <string>

#include "common/chars.h"
#include "common/decimal.h"
#include "larkspur/button.h"
#include "larkspur/host.h"

namespace larkspur::dispatch {

using typelib::Access;
using typelib::Member;
using typelib::ValueType;

// ---------------------------------------------------------------------------------------------
// [SECTION] Argument conversion
// ---------------------------------------------------------------------------------------------
namespace {

// A scalar on its way to a number: an exact integer, a floating-point value, or the bit pattern
// of a hexadecimal text (which fills its target's width: "&HFFFF" is -1 as a 16-bit integer).
struct Scalar {
  // The kind says which one of the three fields counts. The parsing steps set the kind and its own
  // field and leave the other two alone, so a reader must switch on the kind first. A default
  // Scalar is the integer 0.
  enum class Kind : uint8_t { Integer, Real, Bits } kind = Kind::Integer;
  int64_t integer = 0;
  double real = 0;
  uint64_t bits = 0;
};

// Strips blanks and tabs only; a line break stays and makes the text fail later. The result is a
// view into the caller's characters, so the string behind it must outlive every use of the view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Texts reach numbers only through ASCII; anything else cannot be a number.
bool AsciiText(const String& text, std::string* out) {
  // On a false return the output holds the characters before the refused one, so callers must use
  // it only after true. An empty text succeeds with an empty output.
  out->clear();
  for (char16_t c : text) {
    // NUL is refused along with everything above 0x7F, so a text with an embedded NUL cannot pass
    // as a shorter number.
    if (c == 0 || c > 0x7F) return false;
    out->push_back(char(c));
  }
  return true;
}

// Keeps the two failures apart: digits too wide for the parser are an overflow, any other bad
// digit string is a type mismatch. The output is written only on success.
HRESULT ParseHex(std::string_view digits, Scalar* out) {
  const chars::HexValue hex = chars::ParseHex(digits);
  if (hex.status == chars::HexValue::Status::TooWide) return DISP_E_OVERFLOW;
  if (hex.status != chars::HexValue::Status::Ok) return DISP_E_TYPEMISMATCH;
  out->kind = Scalar::Kind::Bits;
  out->bits = hex.value;
  return S_OK;
}

HRESULT ParseNumber(const String& text, Scalar* out) {
  std::string ascii;
  if (!AsciiText(text, &ascii)) return DISP_E_TYPEMISMATCH;
  std::string_view s = Trim(ascii);
  if (const auto digits = chars::HexDigitsOf(s)) return ParseHex(*digits, out);

  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars accepts "inf" and "nan", which are not numbers a property can take.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.'))
    return DISP_E_TYPEMISMATCH;
  const char* first = s.data();
  const char* last = s.data() + s.size();

  uint64_t magnitude = 0;
  auto [intEnd, intErr] = std::from_chars(first, last, magnitude);
  if (intErr == std::errc{} && intEnd == last) {
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return DISP_E_OVERFLOW;
    out->kind = Scalar::Kind::Integer;
    out->integer = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return S_OK;
  }
  double real = 0;
  auto [realEnd, realErr] = decimal::FromChars(first, last, real);
  if (realErr == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (realErr != std::errc{} || realEnd != last || !std::isfinite(real)) return DISP_E_TYPEMISMATCH;
  out->kind = Scalar::Kind::Real;
  out->real = negative ? -real : real;
  return S_OK;
}

// Reduces every numeric source to one of the Scalar kinds without looking at the target, so range
// checks belong to the callers. Only text can yield the Bits kind.
HRESULT ToScalar(const Variant& in, Scalar* out) {
  // An empty variant counts as integer 0, whereas an empty or blank text goes through ParseNumber
  // and is a type mismatch.
  if (std::holds_alternative<Empty>(in)) {
    *out = Scalar{};
    return S_OK;
  }
  if (auto* v = std::get_if<int16_t>(&in)) {
    out->kind = Scalar::Kind::Integer;
    out->integer = *v;
    return S_OK;
  }
  if (auto* v = std::get_if<int32_t>(&in)) {
    out->kind = Scalar::Kind::Integer;
    out->integer = *v;
    return S_OK;
  }
  // The stored 16-bit value is used as it is, so a true held as -1 becomes the number -1, and one
  // held as 1 becomes 1.
  if (auto* v = std::get_if<VBool>(&in)) {
    out->kind = Scalar::Kind::Integer;
    out->integer = v->value;
    return S_OK;
  }
  if (auto* v = std::get_if<float>(&in)) {
    out->kind = Scalar::Kind::Real;
    out->real = *v;
    return S_OK;
  }
  if (auto* v = std::get_if<double>(&in)) {
    out->kind = Scalar::Kind::Real;
    out->real = *v;
    return S_OK;
  }
  if (auto* v = std::get_if<String>(&in)) return ParseNumber(*v, out);
  return DISP_E_TYPEMISMATCH;  // objects have no number
}

// The scalar as an integer in [lo, hi]; a bit pattern must fit `bitsMax` and is read as a
// signed value of that width.
HRESULT ToInteger(const Scalar& s, int64_t lo, int64_t hi, uint64_t bitsMax, int64_t* out) {
  // The result is checked against the range after rounding, not before: 32767.6 rounds to 32768
  // and is refused for a 16-bit target. The output is written only when the value passes.
  int64_t v = 0;
  switch (s.kind) {
    case Scalar::Kind::Integer:
      v = s.integer;
      break;
    case Scalar::Kind::Real: {
      auto r = RoundTo<int64_t>(s.real);
      // RoundTo gives no value when the real cannot be held in 64 bits, and that is reported as an
      // overflow like any other range failure.
      if (!r) return DISP_E_OVERFLOW;
      v = *r;
      break;
    }
    case Scalar::Kind::Bits:
      // The width check is on the raw pattern. For a 16-bit target "&H10000" exceeds 0xFFFF and is
      // refused, rather than being cut to 0.
      if (s.bits > bitsMax) return DISP_E_OVERFLOW;
      // Only two widths are told apart: 0xFFFF reads the pattern as int16_t, and any other limit
      // reads it as int32_t. A new target width needs its own case here.
      v = bitsMax == 0xFFFF ? int64_t(int16_t(uint16_t(s.bits)))
                            : int64_t(int32_t(uint32_t(s.bits)));
      break;
  }
  if (v < lo || v > hi) return DISP_E_OVERFLOW;
  *out = v;
  return S_OK;
}

HRESULT ToText(const Variant& in, String* out) {
  if (std::holds_alternative<Empty>(in)) {
    out->clear();
    return S_OK;
  }
  if (auto* v = std::get_if<String>(&in)) {
    *out = *v;
    return S_OK;
  }
  if (auto* v = std::get_if<VBool>(&in)) {
    *out = v->value != 0 ? u"True" : u"False";
    return S_OK;
  }
  // Numbers in their shortest decimal spelling.
  char buf[64];
  std::to_chars_result written{};
  if (auto* v = std::get_if<int16_t>(&in))
    written = std::to_chars(buf, buf + sizeof buf, *v);
  else if (auto* v = std::get_if<int32_t>(&in))
    written = std::to_chars(buf, buf + sizeof buf, *v);
  else if (auto* v = std::get_if<float>(&in))
    written = decimal::ToChars(buf, buf + sizeof buf, *v);
  else if (auto* v = std::get_if<double>(&in))
    written = decimal::ToChars(buf, buf + sizeof buf, *v);
  else
    return DISP_E_TYPEMISMATCH;
  if (written.ec != std::errc{}) return DISP_E_TYPEMISMATCH;
  *out = String(buf, written.ptr);
  return S_OK;
}

// Works in three steps: a Boolean passes through, the words True and False are recognised, and
// everything else is judged as a number. So "0" is false, "2.5" is true, and "yes" is a type
// mismatch from ParseNumber.
HRESULT ToBoolean(const Variant& in, Bool16* out) {
  // A Boolean keeps its value as given; a host may hand us 1, which "non-zero" tests see as true.
  if (auto* v = std::get_if<VBool>(&in)) {
    *out = v->value;
    return S_OK;
  }
  if (auto* text = std::get_if<String>(&in)) {
    // A text that is not ASCII or is neither word is not refused here; it falls through to
    // ToScalar, which either finds a number or gives the error code.
    std::string ascii;
    if (AsciiText(*text, &ascii)) {
      const std::string_view t = Trim(ascii);
      if (chars::EqualsIgnoringCase(t, "True")) {
        *out = kTrue;
        return S_OK;
      }
      if (chars::EqualsIgnoringCase(t, "False")) {
        *out = kFalse;
        return S_OK;
      }
    }
  }
  // The comparison is made on the unrounded value, so 0.4 is true here although it would round to
  // 0 as an integer.
  Scalar s;
  if (HRESULT hr = ToScalar(in, &s); hr != S_OK) return hr;
  switch (s.kind) {
    case Scalar::Kind::Integer:
      *out = ToBool16(s.integer != 0);
      break;
    case Scalar::Kind::Real:
      *out = ToBool16(s.real != 0);
      break;
    case Scalar::Kind::Bits:
      *out = ToBool16(s.bits != 0);
      break;
  }
  return S_OK;
}

}  // namespace

// Brings a value into the canonical form that PutAs expects: int16_t for Integer, int32_t for
// Long, Enumeration and Color, and VBool, String, FontRef or PictureRef for the others. The output
// is assigned only on success, so after a failure it still holds its former value.
HRESULT ChangeType(const Variant& in, ValueType type, Variant* out) {
  switch (type) {
    case ValueType::Void:
      return DISP_E_TYPEMISMATCH;
    case ValueType::Variant:
      *out = in;
      return S_OK;
    case ValueType::Integer:
    case ValueType::Long:
    case ValueType::Enumeration:
    // Enumeration gets only the 32-bit range check here; whether the number names a valid choice
    // is not examined at this point.
    case ValueType::Color: {
      Scalar s;
      if (HRESULT hr = ToScalar(in, &s); hr != S_OK) return hr;
      int64_t v = 0;
      if (type == ValueType::Integer) {
        if (HRESULT hr = ToInteger(s, INT16_MIN, INT16_MAX, 0xFFFF, &v); hr != S_OK) return hr;
        *out = int16_t(v);
      } else {
        // A colour is unsigned 32-bit, so it also takes 0x80000000 and above as plain numbers.
        const int64_t hi = type == ValueType::Color ? int64_t(UINT32_MAX) : int64_t(INT32_MAX);
        // The same colour can arrive in three spellings. The text "&H8000000F" and the number
        // -2147483633 give v = -2147483633, and 2147483663 passes thanks to the wider upper limit;
        // the cast through uint32_t below then turns all three into the same 32 bits.
        if (HRESULT hr = ToInteger(s, INT32_MIN, hi, 0xFFFFFFFF, &v); hr != S_OK) return hr;
        *out = int32_t(uint32_t(v));
      }
      return S_OK;
    }
    case ValueType::Boolean: {
      Bool16 b = kFalse;
      if (HRESULT hr = ToBoolean(in, &b); hr != S_OK) return hr;
      *out = VBool{b};
      return S_OK;
    }
    case ValueType::String: {
      String text;
      if (HRESULT hr = ToText(in, &text); hr != S_OK) return hr;
      *out = std::move(text);
      return S_OK;
    }
    case ValueType::Single: {
      Scalar s;
      if (HRESULT hr = ToScalar(in, &s); hr != S_OK) return hr;
      // There is no integer target to set a width, so a bit pattern is read as a signed 32-bit
      // number: "&HFFFFFFFF" becomes -1, while "&HFFFF" becomes 65535.
      double d = s.kind == Scalar::Kind::Integer ? double(s.integer)
                 : s.kind == Scalar::Kind::Real  ? s.real
                                                 : double(int32_t(uint32_t(s.bits)));
      // NaN compares false, so it passes as it is; infinity does not fit.
      if (std::fabs(d) > double(std::numeric_limits<float>::max())) return DISP_E_OVERFLOW;
      *out = float(d);
      return S_OK;
    }
    case ValueType::Font:
      // A missing object is turned into a null reference of the right type, so the std::get in
      // PutAs finds a FontRef even when the property is being cleared. The picture case follows
      // the same rule.
      if (IsNoObject(in)) {
        *out = FontRef{};
        return S_OK;
      }
      if (auto* f = std::get_if<FontRef>(&in)) {
        *out = *f;
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    case ValueType::Picture:
      if (IsNoObject(in)) {
        *out = PictureRef{};
        return S_OK;
      }
      if (auto* p = std::get_if<PictureRef>(&in)) {
        *out = *p;
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
  }
  return DISP_E_TYPEMISMATCH;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Bindings
// ---------------------------------------------------------------------------------------------
namespace {

using Getter = Variant (*)(Button&);
using Putter = void (*)(Button&, const Variant&);  // the value already in the canonical form
using Caller = Variant (*)(Button&);

// The pointers that are null must match the member's access in the type library: Invoke picks get,
// put or call from that access and does not test the pointer before using it.
struct Binding {
  std::string_view name;
  Getter get;
  Putter put;  // put or putref, as the member's access says; null for read-only members
  Caller call;
};

// One instantiation per property, with the getter fixed at compile time, so a plain function
// pointer fits in the table. The type T decides the variant alternative, which has to be the one
// ChangeType produces for the same type, so that a value read can be put back.
template <ValueType T, auto Get>
Variant GetAs(Button& b) {
  auto v = std::invoke(Get, b);
  if constexpr (T == ValueType::Boolean) {
    return VBool{v};
  } else if constexpr (T == ValueType::Color) {
    // Goes through uint32_t so that a system colour such as 0x8000000F keeps its bits and comes
    // out as a negative int32_t.
    return int32_t(uint32_t(v));
  } else if constexpr (T == ValueType::Font || T == ValueType::Picture) {
    // A null reference is reported as NoObject, the mirror of the null reference that ChangeType
    // makes for a put.
    if (!v) return NoObject{};
    return v;
  } else if constexpr (T == ValueType::Integer) {
    return int16_t(v);
  } else if constexpr (T == ValueType::Long || T == ValueType::Enumeration) {
    return int32_t(v);
  } else {
    return Variant(std::move(v));
  }
}

// Each std::get demands the exact alternative and throws if another is held. The value must
// therefore come from ChangeType with the same type, which makes T in the binding table and the
// type in the interface row a pair to change together.
template <ValueType T, auto Put>
void PutAs(Button& b, const Variant& v) {
  if constexpr (T == ValueType::Boolean) {
    std::invoke(Put, b, std::get<VBool>(v).value);
  } else if constexpr (T == ValueType::Color) {
    std::invoke(Put, b, OLE_COLOR(uint32_t(std::get<int32_t>(v))));
  } else if constexpr (T == ValueType::Integer) {
    std::invoke(Put, b, std::get<int16_t>(v));
  } else if constexpr (T == ValueType::Long || T == ValueType::Enumeration) {
    std::invoke(Put, b, std::get<int32_t>(v));
  } else if constexpr (T == ValueType::String) {
    // Passes a view of the text inside the variant, which is valid only while the setter runs.
    std::invoke(Put, b, StringView(std::get<String>(v)));
  } else if constexpr (T == ValueType::Font) {
    std::invoke(Put, b, std::get<FontRef>(v));
  } else if constexpr (T == ValueType::Picture) {
    std::invoke(Put, b, std::get<PictureRef>(v));
  }
}

template <auto Method>
Variant CallAs(Button& b) {
  // A variant cannot be built from void, so a method without a result is called for its effect and
  // answers Empty. Other results must convert to Variant by themselves.
  if constexpr (std::is_void_v<decltype(std::invoke(Method, b))>) {
    std::invoke(Method, b);
    return Empty{};
  } else {
    return std::invoke(Method, b);
  }
}

// A read/write property, one set by reference, a read-only one, and a method.
// clang-format off
#define LARKSPUR_RW(Name, T) \
  Binding{#Name, &GetAs<ValueType::T, &Button::get_##Name>, \
          &PutAs<ValueType::T, &Button::put_##Name>, nullptr}
// Booleans name the 16-bit setter, as the bool overload beside it would make the name ambiguous.
#define LARKSPUR_BOOL(Name) \
  Binding{#Name, &GetAs<ValueType::Boolean, &Button::get_##Name>, \
          &PutAs<ValueType::Boolean, static_cast<void (Button::*)(Bool16)>(&Button::put_##Name)>, \
          nullptr}
// Differs from the read/write form only in naming the putref_ setter; the matching interface row
// must say ReadPutRef, or Invoke would ask for the wrong put flag.
#define LARKSPUR_REF(Name, T) \
  Binding{#Name, &GetAs<ValueType::T, &Button::get_##Name>, \
          &PutAs<ValueType::T, &Button::putref_##Name>, nullptr}
#define LARKSPUR_RO(Name, T) \
  Binding{#Name, &GetAs<ValueType::T, &Button::get_##Name>, nullptr, nullptr}
#define LARKSPUR_METHOD(Name) \
  Binding{#Name, nullptr, nullptr, &CallAs<&Button::Name>}
// clang-format on

// In the order of typelib::Interface(); the tests check that the two agree row by row.
const Binding kBindings[] = {
    LARKSPUR_RW(BackColor, Color),
    LARKSPUR_RW(Caption, String),
    LARKSPUR_RW(ForeColor, Color),
    LARKSPUR_BOOL(Enabled),
    LARKSPUR_REF(Font, Font),
    LARKSPUR_METHOD(Refresh),
    LARKSPUR_RW(Appearance, Enumeration),
    LARKSPUR_BOOL(BeTransparent),
    LARKSPUR_RW(BeTransparentColor, Color),
    LARKSPUR_RO(hwnd, Long),
    LARKSPUR_RW(MaskColor, Color),
    LARKSPUR_REF(MouseIcon, Picture),
    LARKSPUR_RW(MousePointer, Integer),
    LARKSPUR_REF(Picture, Picture),
    LARKSPUR_BOOL(RightToLeft),
    LARKSPUR_RW(BackOver, Color),
    LARKSPUR_RW(BorderColor, Color),
    LARKSPUR_RW(BorderColorDark, Color),
    LARKSPUR_RW(BorderColorMedium, Color),
    LARKSPUR_RW(BorderColorLight, Color),
    LARKSPUR_RW(BorderDrawEvent, Enumeration),
    LARKSPUR_RW(BorderWidth, Integer),
    LARKSPUR_RW(CaptionAlign, Enumeration),
    LARKSPUR_RW(CaptionEffect, Enumeration),
    LARKSPUR_RW(CaptionEffectEvent, Enumeration),
    LARKSPUR_RW(CaptionOffsetX, Integer),
    LARKSPUR_RW(CaptionOffsetY, Integer),
    LARKSPUR_RW(CaptionPosition, Enumeration),
    LARKSPUR_RW(CornerRounded, Integer),
    LARKSPUR_RW(DropDepth, Integer),
    LARKSPUR_RW(DropEvent, Enumeration),
    LARKSPUR_RW(DropMode, Enumeration),
    LARKSPUR_RW(FadeColorEnd, Color),
    LARKSPUR_RW(FadeColorStart, Color),
    LARKSPUR_RW(FadeCycle, Integer),
    LARKSPUR_RW(FadeEvent, Enumeration),
    LARKSPUR_RW(FadeStep, Integer),
    LARKSPUR_RW(ForeHighlight, Color),
    LARKSPUR_RW(ForeHighlightEvent, Enumeration),
    LARKSPUR_RW(ForeDisable, Color),
    LARKSPUR_BOOL(ShowFocus),
    LARKSPUR_REF(PictureDisabled, Picture),
    LARKSPUR_REF(PictureDown, Picture),
    LARKSPUR_REF(PictureFocus, Picture),
    LARKSPUR_REF(PictureOver, Picture),
    LARKSPUR_RW(PicturePosition, Enumeration),
    LARKSPUR_RW(PictureOffsetX, Integer),
    LARKSPUR_RW(PictureOffsetY, Integer),
    LARKSPUR_BOOL(ToggleMode),
    LARKSPUR_BOOL(ToggleValue),
    LARKSPUR_BOOL(AutoColor),
    LARKSPUR_METHOD(ShowAboutBox),
    LARKSPUR_METHOD(StartFading),
    LARKSPUR_METHOD(StopFading),
};

#undef LARKSPUR_RW
#undef LARKSPUR_BOOL
#undef LARKSPUR_REF
#undef LARKSPUR_RO
#undef LARKSPUR_METHOD

// Finds the row by position, not by name: the distance of the member from the start of the
// interface is the index into the table. The pointer must be an element of that same array and not
// null. A member beyond the last row gives null, which Invoke reports as not found.
const Binding* BindingOf(const Member* member) {
  const auto members = typelib::Interface();
  const size_t index = size_t(member - members.data());
  if (index >= std::size(kBindings)) return nullptr;
  return &kBindings[index];
}

constexpr std::string_view kSource = "Larkspur.Button";

// Callers may pass no place for the details, and then only the result code tells of the failure.
// On other failures than DISP_E_EXCEPTION this is not called, so the details keep what they held
// before.
void Raised(ExcepInfo* excep, HRESULT code, std::string description) {
  if (!excep) return;
  excep->scode = code;
  excep->source = std::string(kSource);
  excep->description = std::move(description);
}

}  // namespace

std::span<const std::string_view> BoundMembers() {
  // Built on the first call and kept for the whole run, so the returned span stays valid. The
  // names are views of the string literals made by the binding macros.
  static const auto names = [] {
    std::array<std::string_view, std::size(kBindings)> n{};
    for (size_t i = 0; i < n.size(); ++i) n[i] = kBindings[i].name;
    return n;
  }();
  return names;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Invoke
// ---------------------------------------------------------------------------------------------
HRESULT GetIDOfName(std::string_view name, int32_t* dispid) {
  // On an unknown name the output is still set, to DISPID_UNKNOWN, so the caller never keeps an
  // earlier identifier by mistake.
  if (!dispid) return E_POINTER;
  const Member* m = typelib::FindMember(name);
  if (!m) {
    *dispid = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  *dispid = m->dispid;
  return S_OK;
}

//   member kind        flags that reach it          arguments
//   ---------------    -------------------------    ---------
//   read/write         PROPERTYGET | PROPERTYPUT    0 | 1
//   read only (hwnd)   PROPERTYGET                  0
//   by reference       PROPERTYGET | PROPERTYPUTREF 0 | 1
//   method             METHOD                       0
// A put flag takes precedence over a get flag; any other combination is DISP_E_MEMBERNOTFOUND.
HRESULT Invoke(Button& button, int32_t dispid, uint16_t flags, std::span<const Variant> args,
               Variant* result, ExcepInfo* excep) {
  constexpr uint16_t kKnownFlags =
      DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
  // Unknown bits are refused before the member is looked up, so a bad flag word gives E_INVALIDARG
  // even with an unknown dispid.
  if (flags == 0 || (flags & ~kKnownFlags) != 0) return E_INVALIDARG;
  const Member* member = typelib::FindMember(dispid);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  const Binding* binding = BindingOf(member);
  if (!binding) return DISP_E_MEMBERNOTFOUND;

  enum class Op : uint8_t { Get, Put, Call } op;
  const bool wantsPut = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  switch (member->access) {
    case Access::Method:
      // Automation callers may combine METHOD with PROPERTYGET when they cannot tell a call from a
      // read. The pair reaches a method as a call and a property as a get.
      if (!(flags & DISPATCH_METHOD) || wantsPut) return DISP_E_MEMBERNOTFOUND;
      op = Op::Call;
      break;
    case Access::ReadWrite:
    case Access::ReadPutRef:
    case Access::ReadOnly: {
      // The single put flag this access accepts. For a read-only member it is 0, so the test below
      // refuses every put. With both put flags set, one matching flag is enough.
      const uint16_t putFlag = member->access == Access::ReadWrite    ? DISPATCH_PROPERTYPUT
                               : member->access == Access::ReadPutRef ? DISPATCH_PROPERTYPUTREF
                                                                      : 0;
      if (wantsPut) {
        if (!(flags & putFlag)) return DISP_E_MEMBERNOTFOUND;
        op = Op::Put;
      } else if (flags & DISPATCH_PROPERTYGET) {
        op = Op::Get;
      } else {
        return DISP_E_MEMBERNOTFOUND;
      }
      break;
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
  // The count is checked before the put reads args[0], which needs exactly one element to exist.
  if (args.size() != (op == Op::Put ? 1u : 0u)) return DISP_E_BADPARAMCOUNT;
  // A value put now would be overwritten by the InitNew or Load still to come.
  if (op == Op::Put && !button.IsInitialised()) return E_UNEXPECTED;

  // The accessors let host failures through; here they become a result code.
  Variant value;
  // The conversion stands inside the try as well, because copying a text can run out of memory.
  try {
    if (op == Op::Put) {
      // Converting first means a value that does not fit is turned away before the setter has
      // touched the button.
      if (HRESULT hr = ChangeType(args[0], member->type, &value); hr != S_OK) return hr;
    }
    switch (op) {
      case Op::Get:
        value = binding->get(button);
        break;
      case Op::Put:
        binding->put(button, value);
        // A put has no result, so the converted argument is dropped and the caller's result
        // becomes Empty.
        value = Empty{};
        break;
      case Op::Call:
        value = binding->call(button);
        break;
    }
  } catch (const HostError& e) {
    // The host's own code and message go into the details while the caller gets DISP_E_EXCEPTION,
    // so the cause is found there and not in the return value.
    Raised(excep, e.code, e.what());
    return DISP_E_EXCEPTION;
  } catch (const std::bad_alloc&) {
    // This handler must stand before the one for std::exception, from which bad_alloc derives. No
    // details are filled in, as building the strings would need memory too.
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    Raised(excep, E_FAIL, e.what());
    return DISP_E_EXCEPTION;
  }
  // Reached only on success, so a failed call leaves the caller's result as it was.
  if (result) *result = std::move(value);
  return S_OK;
}

HRESULT Invoke(Button& button, std::string_view name, uint16_t flags, std::span<const Variant> args,
               Variant* result, ExcepInfo* excep) {
  // The name is resolved to a dispid first and the call then follows the numeric path, so both
  // overloads share every check and error code.
  int32_t dispid = DISPID_UNKNOWN;
  if (HRESULT hr = GetIDOfName(name, &dispid); hr != S_OK) return hr;
  return Invoke(button, dispid, flags, args, result, excep);
}

std::string ErrorText(HRESULT code) {
  switch (code) {
    case S_OK:
      return "the call succeeded";
    case DISP_E_UNKNOWNNAME:
      return "there is no such member";
    case DISP_E_MEMBERNOTFOUND:
      return "the member cannot be used that way (a put to a read-only property, a by-value put "
             "to a by-reference one, or a method used as a property)";
    case DISP_E_BADPARAMCOUNT:
      return "the wrong number of arguments";
    case DISP_E_TYPEMISMATCH:
      return "the value has the wrong type for the member";
    case DISP_E_OVERFLOW:
      return "the value is out of range for the member";
    case DISP_E_EXCEPTION:
      return "the member failed";
    case E_UNEXPECTED:
      return "the button has no properties yet: send InitNew or Load to its site first";
    case E_INVALIDARG:
      return "the kind of invocation is not one of method, get, put and put by reference";
    case E_POINTER:
      return "no place was given for the result";
    case E_OUTOFMEMORY:
      return "there was not enough memory";
    default: {
      // The longest text is 22 characters and the terminator, so 32 are enough. A code without a
      // case, such as E_FAIL, reads "result code 0x80004005".
      char text[32];
      std::snprintf(text, sizeof text, "result code 0x%08X", unsigned(uint32_t(code)));
      return text;
    }
  }
}

std::string ErrorText(HRESULT code, const ExcepInfo& excep) {
  std::string text = ErrorText(code);
  // The description is added only for DISP_E_EXCEPTION, since with any other code it could be left
  // over from an earlier call.
  if (code == DISP_E_EXCEPTION && !excep.description.empty()) text += ": " + excep.description;
  return text;
}

HRESULT GetProperty(Button& button, std::string_view name, Variant* value, ExcepInfo* excep) {
  return Invoke(button, name, DISPATCH_PROPERTYGET, {}, value, excep);
}

// Picks the put flag from the member's access, so callers need not know which properties are set
// by reference. Read-only members and methods get the plain put flag, and Invoke answers
// DISP_E_MEMBERNOTFOUND.
HRESULT PutProperty(Button& button, std::string_view name, const Variant& value, ExcepInfo* excep) {
  const Member* m = typelib::FindMember(name);
  if (!m) return DISP_E_UNKNOWNNAME;
  const uint16_t flags =
      m->access == Access::ReadPutRef ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
  // The span covers the caller's single value without copying it; it is needed only until Invoke
  // returns.
  return Invoke(button, m->dispid, flags, std::span<const Variant>(&value, 1), nullptr, excep);
}

// A method that returns nothing, such as Refresh, sets the result to Empty. Naming a property here
// fails with DISP_E_MEMBERNOTFOUND, because METHOD alone does not reach one.
HRESULT CallMethod(Button& button, std::string_view name, Variant* result, ExcepInfo* excep) {
  return Invoke(button, name, DISPATCH_METHOD, {}, result, excep);
}

}  // namespace larkspur::dispatch
