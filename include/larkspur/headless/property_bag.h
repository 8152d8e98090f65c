/// @file
/// An in-memory property store: named typed values kept in the order they were first written.
///
/// WriteProperty leaves out a value equal to its default (and forgets an older value of that
/// key), so a saved store holds only what differs from the defaults. Numbers compare by value
/// whatever their width, fonts by content, pictures by identity, and the three spellings of
/// "no object" (NoObject, a null font, a null picture) are the same value.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <larkspur/export.h>
#include <larkspur/headless/failures.h>
#include <larkspur/host.h>

namespace larkspur::headless {

/// A PropertyBag in memory, which a site uses as its own store.
class LARKSPUR_API MemoryPropertyBag : public PropertyBag {
 public:
  MemoryPropertyBag() = default;
  /// Store operations then fail as `failures` says ("ReadProperty", "WriteProperty:Caption").
  explicit MemoryPropertyBag(FailurePlan* failures) : failures_(failures) {}
  /// Copies take the values, never the failure plan: the plan belongs to the store's owner (a
  /// site), and a copy may outlive it. Assigning keeps the target's own plan.
  ///@{
  MemoryPropertyBag(const MemoryPropertyBag& other)
      : keepDefaults(other.keepDefaults), entries_(other.entries_) {}
  MemoryPropertyBag& operator=(const MemoryPropertyBag& other) {
    entries_ = other.entries_;
    keepDefaults = other.keepDefaults;
    return *this;
  }
  ///@}

  Variant ReadProperty(std::string_view key, const Variant& defaultValue) override;
  void WriteProperty(std::string_view key, const Variant& value,
                     const Variant& defaultValue) override;

  /// Direct access for tests and form files; these never fail.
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

  /// The plan that makes store operations fail; null for none.
  void SetFailures(FailurePlan* failures) { failures_ = failures; }

 private:
  std::vector<std::pair<std::string, Variant>> entries_;
  FailurePlan* failures_ = nullptr;
};

/// Whether two values count as the same for the store (see above).
LARKSPUR_API bool SameValue(const Variant& a, const Variant& b);

}  // namespace larkspur::headless
