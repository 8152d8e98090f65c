/// @file
/// The seven enumerations of the button, as values and display texts.
///
/// Every enumeration is 32-bit and a property of such a type stores any value it is given; only
/// the values listed here have names. The display texts are the members' names in the type
/// library, spaces included.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace larkspur {

/// One named value of an enumeration.
struct EnumMember {
  int32_t value;          ///< the value
  std::string_view name;  ///< its display text
};

/// An enumeration of the type library: its name and its named values.
struct EnumInfo {
  std::string_view name;                ///< "ecAppearance", ...
  std::span<const EnumMember> members;  ///< in value order

  /// The display text of a value, or nothing for a value outside the enumeration.
  std::optional<std::string_view> NameOf(int32_t value) const {
    for (const auto& m : members)
      if (m.value == value) return m.name;
    return std::nullopt;
  }
  /// The value of a display text (exact match), or nothing.
  std::optional<int32_t> ValueOf(std::string_view text) const {
    for (const auto& m : members)
      if (m.name == text) return m.value;
    return std::nullopt;
  }
};

/// ecAppearance: the visual style.
namespace appearance {
/// The named values.
///@{
inline constexpr int32_t k3d = 0;
inline constexpr int32_t kFlat = 1;
inline constexpr int32_t kXPStandard = 2;
inline constexpr int32_t kXPOffice = 3;
inline constexpr int32_t kMac = 4;
inline constexpr int32_t kXPStrong = 5;
inline constexpr int32_t kOffice2003 = 6;
inline constexpr int32_t kOffice2003WithBorder = 7;
inline constexpr int32_t kOffice2003LeftBorder = 8;
inline constexpr int32_t kOffice2003RightBorder = 9;
///@}
}  // namespace appearance

/// ecEvents: when a border, caption effect, drop or highlight applies.
namespace events {
/// The named values.
///@{
inline constexpr int32_t kAlways = 0;
inline constexpr int32_t kNever = 1;
inline constexpr int32_t kOnFocus = 2;
inline constexpr int32_t kOnClick = 3;
inline constexpr int32_t kOnMouseOver = 4;
inline constexpr int32_t kOnFocusOrMouseOver = 5;
inline constexpr int32_t kOnFocusOrMouseOverOrClick = 6;
///@}
}  // namespace events

/// ecFadeEvents: what starts caption fading.
namespace fade_events {
/// The named values.
///@{
inline constexpr int32_t kByMethods = 0;
inline constexpr int32_t kOnFocus = 1;
inline constexpr int32_t kOnClick = 2;
inline constexpr int32_t kOnMouseOver = 3;
inline constexpr int32_t kOnFocusOrMouseOver = 4;
inline constexpr int32_t kOnFocusOrMouseOverOrClick = 5;
///@}
}  // namespace fade_events

/// ecDropMode: what moves by DropDepth.
namespace drop_mode {
/// The named values.
///@{
inline constexpr int32_t kCaptionAndPicture = 0;
inline constexpr int32_t kOnlyCaption = 1;
inline constexpr int32_t kOnlyPicture = 2;
///@}
}  // namespace drop_mode

/// ecCaptionPos: caption position relative to the picture.
namespace caption_pos {
/// The named values.
///@{
inline constexpr int32_t kLeftOfPicture = 0;
inline constexpr int32_t kRightOfPicture = 1;
inline constexpr int32_t kTopOfPicture = 2;
inline constexpr int32_t kBottomOfPicture = 3;
inline constexpr int32_t kAbovePicture = 4;
///@}
}  // namespace caption_pos

/// ecAlignment: nine-point alignment.
namespace alignment {
/// The named values.
///@{
inline constexpr int32_t kTopLeft = 0;
inline constexpr int32_t kTopCenter = 1;
inline constexpr int32_t kTopRight = 2;
inline constexpr int32_t kMiddleLeft = 3;
inline constexpr int32_t kMiddleCenter = 4;
inline constexpr int32_t kMiddleRight = 5;
inline constexpr int32_t kBottomLeft = 6;
inline constexpr int32_t kBottomCenter = 7;
inline constexpr int32_t kBottomRight = 8;
///@}
}  // namespace alignment

/// ecCaptioneffect: caption relief.
namespace caption_effect {
/// The named values.
///@{
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kShadowed = 1;
inline constexpr int32_t kEmbossed = 2;
inline constexpr int32_t kEngraved = 3;
///@}
}  // namespace caption_effect

/// The named values of each enumeration with their display texts.
///@{
inline constexpr std::array<EnumMember, 10> kAppearanceMembers{{
    {0, "3d"},
    {1, "flat"},
    {2, "XP Standard"},
    {3, "XP Office"},
    {4, "Mac"},
    {5, "XP Strong"},
    {6, "Office 2003"},
    {7, "Office 2003 With Border"},
    {8, "Office 2003 Left Border"},
    {9, "Office 2003 Right Border"},
}};
inline constexpr std::array<EnumMember, 7> kEventsMembers{{
    {0, "Always"},
    {1, "Never"},
    {2, "On Focus"},
    {3, "On Click"},
    {4, "On Mouse Over"},
    {5, "On Focus or Mouse Over"},
    {6, "On Focus or Mouse Over or click"},
}};
inline constexpr std::array<EnumMember, 6> kFadeEventsMembers{{
    {0, "By Methods Fade"},
    {1, "On Focus Fade"},
    {2, "On Click Fade"},
    {3, "On Mouse Over Fade"},
    {4, "On Focus or Mouse Over Fade"},
    {5, "On Focus or Mouse Over or click Fade"},
}};
inline constexpr std::array<EnumMember, 3> kDropModeMembers{{
    {0, "Caption and Picture"},
    {1, "Only Caption"},
    {2, "Only Picture"},
}};
inline constexpr std::array<EnumMember, 5> kCaptionPosMembers{{
    {0, "Left of Picture"},
    {1, "Right of Picture"},
    {2, "Top of Picture"},
    {3, "Bottom of Picture"},
    {4, "Above Picture"},
}};
inline constexpr std::array<EnumMember, 9> kAlignmentMembers{{
    {0, "Top Left"},
    {1, "Top Center"},
    {2, "Top Right"},
    {3, "Middle Left"},
    {4, "Middle Center"},
    {5, "Middle Right"},
    {6, "Bottom Left"},
    {7, "Bottom Center"},
    {8, "Bottom Right"},
}};
inline constexpr std::array<EnumMember, 4> kCaptionEffectMembers{{
    {0, "None"},
    {1, "Shadowed"},
    {2, "Embossed"},
    {3, "Engraved"},
}};
///@}

/// The seven enumerations.
///@{
inline constexpr EnumInfo ecAppearance{"ecAppearance", kAppearanceMembers};
inline constexpr EnumInfo ecEvents{"ecEvents", kEventsMembers};
inline constexpr EnumInfo ecFadeEvents{"ecFadeEvents", kFadeEventsMembers};
inline constexpr EnumInfo ecDropMode{"ecDropMode", kDropModeMembers};
inline constexpr EnumInfo ecCaptionPos{"ecCaptionPos", kCaptionPosMembers};
inline constexpr EnumInfo ecAlignment{"ecAlignment", kAlignmentMembers};
inline constexpr EnumInfo ecCaptioneffect{"ecCaptioneffect", kCaptionEffectMembers};
///@}

/// Every enumeration, in type-library order.
inline constexpr std::array<const EnumInfo*, 7> kAllEnums{
    &ecAppearance, &ecEvents,    &ecFadeEvents,   &ecDropMode,
    &ecCaptionPos, &ecAlignment, &ecCaptioneffect};

}  // namespace larkspur
