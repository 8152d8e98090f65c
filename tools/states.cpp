/*
 * Sets a control up through its property setters and the form's input states, and builds small
 * sample bitmaps in code. The bitmap functions fill an array row by row, top row first, and wrap
 * it in a Picture. Pixel values hold blue in the high byte and red in the low one, so 0xFFFF00 is
 * cyan.
 */
#include "tools/states.h"

#include <vector>

#include "larkspur/button.h"
#include "larkspur/formfile.h"
#include "platform/objects.h"

namespace larkspur::cli {
void BringIntoState(headless::Form& form, headless::Site& site, const ButtonState& state) {
  auto& button = site.As<Button>();
  if (state.showFocus) button.put_ShowFocus(kTrue);
  if (state.toggled) {
    button.put_ToggleMode(kTrue);
    button.put_ToggleValue(kTrue);
  }
  // Leaving only now keeps the focus and toggle settings on a disabled control.
  if (state.disabled) {
    button.put_Enabled(kFalse);
    return;
  }
  formfile::ApplyState(form, site,
                       {.hover = state.hover, .pressed = state.pressed, .focus = state.focus});
}

PictureRef MakeCheckerboard(int width, int height, int cell, uint32_t light, uint32_t dark) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // An odd sum of the square's column and row is dark: with cell 4, pixel (5, 2) gives 1 + 0
      // and is dark, (5, 6) gives 1 + 1 and is light. cell must not be 0.
      pixels[size_t(y) * size_t(width) + size_t(x)] = ((x / cell + y / cell) % 2) ? dark : light;
    }
  }
  return Picture::FromBitmap(platform::CreateBitmap32(width, height, pixels.data()), width, height);
}

std::vector<uint32_t> SamplePicturePixels(bool grey) {
  // A page with a folded corner and three lines of text.
  static constexpr const char* kRows[16] = {
      "................", "..#######.......", "..#.....##......", "..#.....#.#.....",
      "..#.....####....", "..#........#....", "..#.bbbbb..#....", "..#........#....",
      "..#.bbbbbb.#....", "..#........#....", "..#.bbbb...#....", "..#........#....",
      "..#........#....", "..##########....", "................", "................"};
  std::vector<uint32_t> pixels(16 * 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const char c = kRows[y][x];
      uint32_t colour = 0xFFFF00;  // the default mask colour: left out when painted
      if (c == '#') colour = grey ? 0x909090 : 0x404040;
      if (c == 'b') colour = grey ? 0xB0B0B0 : 0xC06020;
      // Dots in columns 3 to 10 of rows 2 to 12 are paper; the others keep the mask colour.
      const bool inside = x > 2 && x < 11 && y > 1 && y < 13 && c == '.';
      if (inside) colour = grey ? 0xE8E8E8 : 0xFFFFFF;
      pixels[size_t(y) * 16 + size_t(x)] = colour;
    }
  }
  return pixels;
}

PictureRef MakeSamplePicture() {
  const std::vector<uint32_t> pixels = SamplePicturePixels();
  return Picture::FromBitmap(platform::CreateBitmap32(16, 16, pixels.data()), 16, 16);
}

}  // namespace larkspur::cli
