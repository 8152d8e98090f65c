// Checks of the platform's own invariants: on in debug and sanitizer builds, absent in release.
//
// A failed check means a bug in the drawing layer, never bad input: values that come from a
// host or a file are checked where they enter and answered with an error.
#pragma once

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LARKSPUR_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LARKSPUR_CHECKS 1
#endif
#endif

namespace larkspur::platform {

// Prints the broken rule and where, then aborts.
[[noreturn]] void CheckFailed(const char* rule, const char* file, int line);

}  // namespace larkspur::platform

#ifdef LARKSPUR_CHECKS
#define LARKSPUR_CHECK(condition, rule) \
  ((condition) ? void(0) : ::larkspur::platform::CheckFailed(rule, __FILE__, __LINE__))
#else
#define LARKSPUR_CHECK(condition, rule) void(sizeof((condition) ? 1 : 0))
#endif
