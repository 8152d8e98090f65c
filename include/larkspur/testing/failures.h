/// @file
/// Test aid (Larkspur::testing): failure injection for headless sites and property stores, a
/// set of call names that fail on demand.
///
/// A name is the Host member as the control calls it ("AmbientFont", "Enabled" for the getter,
/// "SetEnabled" for the setter), a timer switch ("timerOver.SetEnabled", "timerFading.Enabled"),
/// a store operation ("ReadProperty", "WriteProperty", or one key: "ReadProperty:Caption") or a
/// report ("PropertyChanged", "PropertyChanged:Caption"). A failing call throws HostError.
///
/// @code{.cpp}
///   testing::Failures(site).Fail("AmbientFont", 1);  // the next AmbientFont call fails
/// @endcode
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <larkspur/headless/form.h>
#include <larkspur/host.h>

namespace larkspur::testing {

/// Which host calls fail, and how often.
class FailurePlan final : public headless::HostCallCheck {
 public:
  static constexpr int kAlways = -1;  ///< fail every call until cleared

  /// The next `times` calls of `name` fail (kAlways: every call until cleared), after `skip`
  /// calls that succeed.
  void Fail(std::string name, int times = kAlways, int skip = 0);
  /// Forgets the plan for `name`, or for every name.
  ///@{
  void Clear(std::string_view name);
  void Clear();
  ///@}
  /// Whether no call is planned to fail.
  bool Empty() const { return entries_.empty(); }

  /// Throws HostError when `name` is due to fail; counts the failure.
  void Check(std::string_view name);
  /// Checks `name`, then `name:key` when there is a key.
  void Check(std::string_view name, std::string_view key) override;

  /// How many calls of `name` have failed so far (cleared entries forget their count).
  int Raised(std::string_view name) const;

 private:
  struct Entry {
    int remaining = kAlways;
    int skip = 0;
    int raised = 0;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

/// The plan that makes `site`'s host calls fail: the site's own, made on first use.
FailurePlan& Failures(headless::Site& site);

/// A property store whose operations pass a plan first ("ReadProperty:Caption"):
/// `FailingStore store(values, plan)`.
using FailingStore = headless::CheckedStore;

}  // namespace larkspur::testing

namespace larkspur::headless {
// The plan's name as tests written against the headless form have always spelt it.
using testing::FailurePlan;
}  // namespace larkspur::headless
