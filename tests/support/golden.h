// Golden images: pictures under tests/golden/ that a rendering must reproduce pixel for pixel.
//
// A test builds an Image (often a Sheet of many small cells) and checks it with MatchesGolden.
// A mismatch writes the actual picture and a diff picture beside each other in a scratch folder
// and names the command that would accept the new picture; nothing is accepted by itself.
// Running the test with LARKSPUR_WRITE_GOLDENS=1 in the environment writes every golden it
// checks instead of comparing (see tests/golden/README.md).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "larkspur/types.h"

namespace larkspur::testing {

// COLORREF pixels (red in the low byte; the top byte is ignored), rows top-down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Where the golden of `name` lives: <source>/tests/golden/<name>.png.
std::string GoldenPath(std::string_view name);
// Whether LARKSPUR_WRITE_GOLDENS is set to 1: goldens are written instead of compared.
bool WritingGoldens();
// Compares `actual` with the golden of `name`, or writes it when WritingGoldens().
::testing::AssertionResult MatchesGolden(std::string_view name, const Image& actual);

// A contact sheet: cells laid out row by row, `columns` to a row, each in a slot of the largest
// cell size seen in its column and row, separated by `gap` pixels of `gapColor`. A cell smaller
// than its slot sits at the slot's top-left and the rest of the slot keeps the gap colour.
class Sheet {
 public:
  explicit Sheet(int columns, int gap = 2, COLORREF gapColor = RGB(48, 48, 48))
      : columns_(columns), gap_(gap), gapColor_(gapColor) {}
  void Add(Image cell) { cells_.push_back(std::move(cell)); }
  Image Finish() const;

 private:
  int columns_;
  int gap_;
  COLORREF gapColor_;
  std::vector<Image> cells_;
};

}  // namespace larkspur::testing
