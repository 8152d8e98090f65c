// `larkspur gallery`: every style in every state that looks different, in one picture.
#include <array>
#include <string>

#include "larkspur/button.h"
#include "larkspur/enums.h"
#include "larkspur/headless/form.h"
#include "platform/objects.h"
#include "tools/canvas.h"
#include "tools/commands.h"
#include "tools/states.h"

namespace larkspur::cli {
namespace {

constexpr int kButtonWidth = 112;
constexpr int kButtonHeight = 34;
constexpr int kPad = 8;  // around each button, inside its cell
// 112 + 2 * 8 = 128 pixels wide, and likewise 34 + 2 * 8 = 50 high.
constexpr int kCellWidth = kButtonWidth + 2 * kPad;
constexpr int kCellHeight = kButtonHeight + 2 * kPad;
constexpr int kRowLabelWidth = 170;
constexpr int kHeaderHeight = 28;
constexpr int kMargin = 12;
constexpr uint32_t kCheckLight = 0xFFFFFF, kCheckDark = 0xD8D8D8;

struct Column {
  const char* label;
  ButtonState state;
};
// Both the drawing and GalleryCaseAt index this table, so a column added here appears in each.
// Pressed includes hover, as the pointer is over a button it presses.
constexpr std::array<Column, 6> kColumns{{
    {"normal", {}},
    {"hover", {.hover = true}},
    {"pressed", {.hover = true, .pressed = true}},
    {"focused", {.focus = true, .showFocus = true}},
    {"toggled on", {.toggled = true}},
    {"disabled", {.disabled = true}},
}};

// One button of the gallery, brought into its state, as the form shows it over a checkerboard.
std::vector<uint32_t> RenderCell(int32_t style, const ButtonState& state,
                                 const PictureRef& background, const PictureRef& picture) {
  // Each cell gets a form of its own, so no state carries over from the cell drawn before.
  headless::Form form(kCellWidth, kCellHeight);
  form.SetJournaling(false, false);
  form.SetBackPicture(background);
  headless::Site& site =
      form.AddControl<Button>("Command1", kPad, kPad, kButtonWidth, kButtonHeight);
  site.InitNew();
  auto& button = site.As<Button>();
  button.put_Appearance(style);
  button.put_Caption(u"&Open");
  button.putref_Picture(picture);
  // A new instance holds an empty picture in each state slot, and an empty picture is chosen
  // like any other; with no object there, every state falls back to Picture.
  button.ClearStatePictures();
  // Lets the checkerboard behind the button show through.
  button.put_BeTransparent(kTrue);
  site.Show();
  BringIntoState(form, site, state);
  return form.Compose();
}

}  // namespace

// Reverses the layout of RunGallery. For (320,100), column is 320 - 12 - 170 = 138 and row is 100
// - 12 - 28 = 60; divided by 128 and 50 both give 1, so the answer is the second style with ",
// hover". The margins and labels to the left and above, and points past the last cell, give an
// empty string.
std::string GalleryCaseAt(int x, int y) {
  const int column = x - kMargin - kRowLabelWidth, row = y - kMargin - kHeaderHeight;
  // Tested before dividing, because integer division rounds towards zero and -5 / 128 would count
  // as column 0.
  if (column < 0 || row < 0) return {};
  const size_t c = size_t(column / kCellWidth), r = size_t(row / kCellHeight);
  if (c >= kColumns.size() || r >= ecAppearance.members.size()) return {};
  return std::string(ecAppearance.members[r].name) + ", " + kColumns[c].label;
}

int RunGallery(const GalleryOptions& options) {
  const int columns = int(kColumns.size());
  const int rows = int(ecAppearance.members.size());
  // With six columns the width is 24 + 170 + 6 * 128 = 962 pixels; the height grows by 50 for each
  // style.
  Canvas canvas(kMargin * 2 + kRowLabelWidth + columns * kCellWidth,
                kMargin * 2 + kHeaderHeight + rows * kCellHeight);

  // Made once and shared by all cells. It has exactly a cell's size, so the pattern starts afresh
  // in each one.
  const PictureRef background =
      MakeCheckerboard(kCellWidth, kCellHeight, 6, kCheckLight, kCheckDark);
  const PictureRef picture = MakeSamplePicture();

  for (int c = 0; c < columns; ++c) {
    const int left = kMargin + kRowLabelWidth + c * kCellWidth;
    canvas.Label({left, kMargin, left + kCellWidth, kMargin + kHeaderHeight - 6},
                 kColumns[size_t(c)].label, gdi::DT_CENTER, 0x202020, 12, true);
  }
  for (int r = 0; r < rows; ++r) {
    const EnumMember& style = ecAppearance.members[size_t(r)];
    const int top = kMargin + kHeaderHeight + r * kCellHeight;
    const std::string label = std::to_string(style.value) + "  " + std::string(style.name);
    // The label starts 8 pixels above the row's middle, 17 below its top, and ends 8 pixels short
    // of the first cell.
    canvas.Label(
        {kMargin, top + kCellHeight / 2 - 8, kMargin + kRowLabelWidth - 8, top + kCellHeight},
        label, gdi::DT_LEFT, 0x202020, 12);
    for (int c = 0; c < columns; ++c) {
      const std::vector<uint32_t> cell =
          RenderCell(style.value, kColumns[size_t(c)].state, background, picture);
      canvas.Paste(kMargin + kRowLabelWidth + c * kCellWidth, top, kCellWidth, kCellHeight,
                   cell.data());
    }
  }
  // The canvas is drawn at its natural size; the scale is applied only in writing the file.
  WritePng(options.output, canvas.width, canvas.height, canvas.pixels.data(), options.scale);
  return 0;
}

}  // namespace larkspur::cli
