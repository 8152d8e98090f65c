// Failure injection for headless sites and stores.
#include "larkspur/testing/failures.h"

#include <memory>

namespace larkspur::testing {

// Arming a name again replaces its entry, so the raised count starts over too. With times 2 and
// skip 1, the first check passes, the next two throw and later ones pass; a negative times never
// runs out.
void FailurePlan::Fail(std::string name, int times, int skip) {
  entries_[std::move(name)] = Entry{times, skip, 0};
}

void FailurePlan::Clear(std::string_view name) {
  if (auto it = entries_.find(name); it != entries_.end()) entries_.erase(it);
}

void FailurePlan::Clear() {
  entries_.clear();
}

void FailurePlan::Check(std::string_view name) {
  if (entries_.empty()) return;  // the common case: nothing armed
  auto it = entries_.find(name);
  if (it == entries_.end()) return;
  Entry& e = it->second;
  if (e.skip > 0) {
    --e.skip;
    return;
  }
  if (e.remaining == 0) return;
  if (e.remaining > 0) --e.remaining;
  ++e.raised;
  throw HostError("host refused " + std::string(name));
}

// The plain name is checked first; if that throws, the keyed entry, stored as "name:key", uses up
// none of its skips or failures.
void FailurePlan::Check(std::string_view name, std::string_view key) {
  Check(name);
  if (entries_.empty() || key.empty()) return;
  std::string keyed;
  keyed.reserve(name.size() + 1 + key.size());
  keyed.append(name).append(":").append(key);
  Check(keyed);
}

int FailurePlan::Raised(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? 0 : it->second.raised;
}

// Reuses a plan already installed, so armed entries and counts survive repeated calls; any other
// check on the site is replaced.
FailurePlan& Failures(headless::Site& site) {
  if (auto* plan = dynamic_cast<FailurePlan*>(site.HostCalls())) return *plan;
  auto plan = std::make_unique<FailurePlan>();
  FailurePlan& made = *plan;
  site.SetHostCallCheck(std::move(plan));
  return made;
}

}  // namespace larkspur::testing
