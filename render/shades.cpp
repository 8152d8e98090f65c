// BuildShades: the gradient rows of the shaded styles.
//
// Entry 0 of every table is the base colour; each further entry adds a fixed signed offset per
// channel, clamped to 0..255 channel by channel. The offsets are constants of the looks.
#include <array>
#include <span>

#include "control/button_record.h"

namespace larkspur {

namespace {

struct ShadeOffset {
  int16_t red, green, blue;
};

// clang-format off
// Mode 0: a gentle darkening with a steep last three entries (the XP Standard bevel lines).
constexpr std::array<ShadeOffset, 18> kMode0 = {{
    {0, 0, 0},       {-1, -1, -1},    {-3, -3, -4},    {-5, -5, -6},    {-7, -7, -9},
    {-9, -9, -13},   {-10, -10, -14}, {-11, -11, -15}, {-12, -12, -16}, {-12, -12, -17},
    {-13, -13, -18}, {-14, -14, -18}, {-14, -14, -19}, {-15, -15, -20}, {-15, -15, -21},
    {-19, -20, -25}, {-29, -32, -41}, {-41, -47, -58},
}};

// Mode 1: the base colour, then a strong brightening that fades through the base colour into a
// darkening, with a much darker last entry (the Office 2003 bottom edge).
constexpr std::array<ShadeOffset, 26> kMode1 = {{
    {0, 0, 0},       {39, 29, 6},     {38, 28, 6},     {36, 27, 5},     {34, 26, 5},
    {32, 25, 5},     {31, 24, 5},     {29, 23, 5},     {27, 22, 4},     {26, 21, 4},
    {24, 20, 4},     {22, 19, 4},     {21, 18, 4},     {21, 17, 3},     {14, 12, 1},
    {7, 7, -1},      {1, 2, -4},      {-6, -3, -6},    {-13, -8, -8},   {-19, -13, -11},
    {-26, -18, -13}, {-33, -23, -15}, {-39, -28, -18}, {-46, -33, -20}, {-53, -38, -22},
    {-123, -110, -92},
}};

// Mode 2: red keeps the base value; green and blue darken (the Office 2003 hovered field).
constexpr std::array<ShadeOffset, 20> kMode2 = {{
    {0, 0, 0},     {0, -2, -3},   {0, -4, -5},   {0, -6, -8},   {0, -8, -11},
    {0, -10, -14}, {0, -12, -16}, {0, -14, -19}, {0, -16, -22}, {0, -18, -24},
    {0, -20, -26}, {0, -21, -28}, {0, -23, -31}, {0, -26, -35}, {0, -28, -38},
    {0, -31, -41}, {0, -33, -45}, {0, -35, -48}, {0, -38, -51}, {0, -40, -55},
}};
// clang-format on

}  // namespace

// ---------------------------------------------------------------------------------------------
// BuildShades: ShadeTable from a base colour in mode 0, 1 or 2; other modes leave it as it is
// ---------------------------------------------------------------------------------------------
void Button::Record::BuildShades(COLORREF baseColor, int32_t mode) {
  std::span<const ShadeOffset> offsets;
  switch (mode) {
    case 0:
      offsets = kMode0;
      break;
    case 1:
      offsets = kMode1;
      break;
    case 2:
      offsets = kMode2;
      break;
    default:
      return;
  }
  ShadeTable.assign(offsets.size(), 0);
  int32_t red = 0, green = 0, blue = 0;
  SplitColor(float(baseColor), red, green, blue);
  for (size_t k = 0; k < offsets.size(); ++k) {
    ShadeTable[k] = MakeRGB(red + offsets[k].red, green + offsets[k].green, blue + offsets[k].blue);
  }
}

}  // namespace larkspur
