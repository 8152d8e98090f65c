// Bringing a control on the headless form into a state the way a user would: pointer, buttons,
// keyboard focus and the clock. Shared by the gallery, `render` and `play`.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "larkspur/ole.h"
#include "larkspur/headless/form.h"

namespace larkspur::cli {

struct ButtonState {
  bool hover = false;
  bool pressed = false;
  bool focus = false;
  // Settings rather than input, for the gallery's columns.
  bool showFocus = false;
  bool toggled = false;
  bool disabled = false;
};

// Applies `state` to the Button of `site`: the settings first, then the input states as a form
// file's "state" asks for them (formfile::ApplyState). A disabled control takes no input state.
void BringIntoState(headless::Form& form, headless::Site& site, const ButtonState& state);

// The gallery's cells: each style (ecAppearance) in each state of a column.
struct GalleryColumn {
  const char* label;  // "hover"
  ButtonState state;
};
std::span<const GalleryColumn> GalleryColumns();
// The form of one cell before its state is brought about: a form of the cell's size over the
// gallery's checkerboard, its button "Command1" set up for `style` with the settings of
// `state` (focus shown, toggled on, disabled). BringIntoState then gives it the input states.
std::unique_ptr<headless::Form> MakeGalleryCell(int32_t style, const ButtonState& state);
// The gallery's background of a cell, a checkerboard picture of the cell's size.
PictureRef GalleryCheckerboard();

// A `width` × `height` bitmap picture of `cell`-pixel squares.
PictureRef MakeCheckerboard(int width, int height, int cell, uint32_t light, uint32_t dark);
// A 16 × 16 bitmap picture of a small document, its background in the default mask colour
// (cyan), so the button's face shows around it; its pixels, top-down, and the same in greys.
PictureRef MakeSamplePicture();
std::vector<uint32_t> SamplePicturePixels(bool grey = false);

}  // namespace larkspur::cli
