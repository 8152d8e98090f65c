// Fuzz targets: one entry function per kind of untrusted input.
//
// Each function takes one input, returns 0, and throws InvariantBroken when the program breaks a
// rule it promises (a refused input is no fault). The same functions run under libFuzzer
// (fuzz/libfuzzer_main.cpp, where an escaping exception is a crash) and in the ordinary test
// suite, which replays every kept input (tests/replay/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace larkspur::fuzz {

class InvariantBroken : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

inline void Require(bool holds, const std::string& rule) {
  if (!holds) throw InvariantBroken(rule);
}

}  // namespace larkspur::fuzz

// A form file: load; then save → load → save must give the same bytes, and the loaded form is
// brought into its states and composed without leaking a drawing object.
int LarkspurFuzzForm(const uint8_t* data, size_t size);
// Picture file bytes (BMP, PNG, GIF, JPEG, ICO): decode, then show the picture on a button.
int LarkspurFuzzPicture(const uint8_t* data, size_t size);
// A `play` script against a small form of three buttons; the form saved after it loads again
// when the script sets properties.
int LarkspurFuzzPlay(const uint8_t* data, size_t size);
// Dispatch calls with assorted variants, interleaved with input and clock steps, then a repaint.
int LarkspurFuzzDispatch(const uint8_t* data, size_t size);
