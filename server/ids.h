// Identifiers of the server (class identifiers, interface identifiers, the ProgID) in their
// registry spelling compare without regard to case, as the registry compares them.
#pragma once

#include <string_view>

namespace larkspur::server {

inline bool SameId(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace larkspur::server
