// Floating-point numbers to and from their shortest decimal spelling, exactly as the floating-point
// overloads of std::to_chars and std::from_chars write and read them (the plain format: fixed or
// scientific, whichever is shorter, fixed on a tie).
//
// A standard library without those overloads (the browser build's) gets the same results from the
// portable versions below, which build on the C library's correctly rounded printf and strtod.
#pragma once

#include <charconv>

namespace larkspur::decimal {

std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
// The general format: an optional '-', digits with an optional point and exponent, "inf" or
// "nan". A value too large for a double, or a non-zero one too small, is result_out_of_range and
// leaves `value` as it was.
std::from_chars_result FromChars(const char* first, const char* last, double& value);

// The portable versions, whatever the standard library has; the tests compare them with it.
std::to_chars_result ToCharsPortable(char* first, char* last, double value);
std::to_chars_result ToCharsPortable(char* first, char* last, float value);
std::from_chars_result FromCharsPortable(const char* first, const char* last, double& value);

}  // namespace larkspur::decimal
