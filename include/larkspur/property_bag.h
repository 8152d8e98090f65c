/// @file
/// An in-memory property store: named typed values kept in the order they were first written.
///
/// WriteProperty leaves out a value equal to its default (and forgets an older value of that
/// key), so a saved store holds only what differs from the defaults. Numbers compare by value
/// whatever their width, fonts by content, pictures by identity, and the three spellings of
/// "no object" (NoObject, a null font, a null picture) are the same value. Every host keeps a
/// control's saved properties in one, and a form file's description holds them so.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <larkspur/export.h>
#include <larkspur/host.h>

namespace larkspur {

/// A PropertyBag in memory.
class LARKSPUR_API MemoryPropertyBag : public PropertyBag {
 public:
  Variant ReadProperty(std::string_view key, const Variant& defaultValue) override;
  void WriteProperty(std::string_view key, const Variant& value,
                     const Variant& defaultValue) override;

  /// Direct access for hosts, tests and form files.
  ///@{
  const Variant* Find(std::string_view key) const;  ///< null when the key is absent
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  void Set(std::string_view key, Variant value);  ///< replaces or appends
  bool Erase(std::string_view key);               ///< false when the key was absent
  void Clear() { entries_.clear(); }
  size_t Size() const { return entries_.size(); }
  const std::vector<std::pair<std::string, Variant>>& Entries() const { return entries_; }
  ///@}

  /// Keep values equal to their defaults as well (a store that shows every key written).
  bool keepDefaults = false;

 private:
  std::vector<std::pair<std::string, Variant>> entries_;
};

/// Whether two values count as the same for the store (see above).
LARKSPUR_API bool SameValue(const Variant& a, const Variant& b);

}  // namespace larkspur
