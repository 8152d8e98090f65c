/// @file
/// The export macro of the public API.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
/// Marks a class, function or variable of the public API. The libraries are built with hidden
/// visibility, so a shared build exports exactly what carries this mark; a static build is
/// unaffected.
#define LARKSPUR_API __attribute__((visibility("default")))
#else
#define LARKSPUR_API
#endif
