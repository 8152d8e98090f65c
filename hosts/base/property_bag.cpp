// The in-memory property store every host uses.
#include "larkspur/property_bag.h"

#include <optional>

namespace larkspur {

namespace {

// Stores properties as key and value pairs, found by a search from the front. WriteProperty drops
// a value equal to its default unless keepDefaults is set, and ReadProperty answers with the
// caller's default for a missing key, so both sides must pass the same default.
std::optional<double> Number(const Variant& v) {
  if (auto p = std::get_if<int16_t>(&v)) return *p;
  if (auto p = std::get_if<int32_t>(&v)) return *p;
  if (auto p = std::get_if<float>(&v)) return *p;
  if (auto p = std::get_if<double>(&v)) return *p;
  return std::nullopt;
}

}  // namespace

bool SameValue(const Variant& a, const Variant& b) {
  if (IsNoObject(a) || IsNoObject(b)) return IsNoObject(a) && IsNoObject(b);
  if (auto fa = std::get_if<FontRef>(&a)) {
    auto fb = std::get_if<FontRef>(&b);
    return fb && **fa == **fb;
  }
  const auto na = Number(a), nb = Number(b);
  // Numbers compare by value across types: an int16_t 5 equals a double 5.0, which the plain
  // variant comparison below would call different.
  if (na && nb) return *na == *nb;
  return a == b;
}

Variant MemoryPropertyBag::ReadProperty(std::string_view key, const Variant& defaultValue) {
  const Variant* v = Find(key);
  return v ? *v : defaultValue;
}

void MemoryPropertyBag::WriteProperty(std::string_view key, const Variant& value,
                                      const Variant& defaultValue) {
  if (!keepDefaults && SameValue(value, defaultValue)) {
    // An earlier value must go too, or the next read would return it instead of the default.
    Erase(key);
    return;
  }
  Set(key, value);
}

const Variant* MemoryPropertyBag::Find(std::string_view key) const {
  // The pointer returned leads into entries_, so it should be used before the next Set or Erase.
  for (const auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

void MemoryPropertyBag::Set(std::string_view key, Variant value) {
  for (auto& [k, v] : entries_) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::string(key), std::move(value));
}

bool MemoryPropertyBag::Erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace larkspur
