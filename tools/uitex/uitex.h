#pragma once
// The play screen's pictures (the light button's two states, the background gradient) and the
// screens' buttons and icons.

#include <cstdint>
#include <vector>

namespace sq::tools {

inline constexpr int kLightIconSize = 128;  // pixels a side

// kLightIconSize × kLightIconSize RGBA pixels, rows from the top: a round badge with a light
// bulb, anti-aliased, transparent outside the badge. On: a warm yellow bulb with a soft halo on
// a deep blue badge; off: a pale grey bulb on a white badge.
std::vector<std::uint8_t> MakeLightOn();
std::vector<std::uint8_t> MakeLightOff();

inline constexpr int kBackdropSize = 64;  // pixels a side

// kBackdropSize × kBackdropSize opaque RGBA pixels, rows from the top: a soft vertical gradient
// from lilac at the top to peach at the bottom, the same in every column.
std::vector<std::uint8_t> MakeBackdrop();

// The screens' pictures: white shapes on transparent pixels, anti-aliased, tinted by the image
// that shows them. Each is a square kUiSize pixels a side except the button, kButtonWidth ×
// kUiSize (a rounded rectangle of about the buttons' own shape), and the panel, kButtonWidth ×
// kPanelHeight (the dialogs' rounded card, about their shape so its corners stay round).
inline constexpr int kUiSize = 128;
inline constexpr int kButtonWidth = 384;
inline constexpr int kPanelHeight = 512;

struct UiPicture {
  const char* file;  // written into the textures folder
  int width;
  int height;
  std::vector<std::uint8_t> (*make)();
};
// button, card, round, and the icons: back, gallery, restart, star, more, privacy, exit, lock,
// the loading dot, then the panel and the close and tick icons.
const std::vector<UiPicture>& UiPictures();

}  // namespace sq::tools
