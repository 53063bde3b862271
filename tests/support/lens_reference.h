// A plain per-pixel model of what the screen must show with the lens drawn,
// written from the placement and magnification rules, independent of the
// program's code: the tests compare the real screen with it.
#pragma once

#include "platform/device/image_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testenv {

struct LensOptions {
  int32_t docking { 9 };
  int32_t lensWidth { 120 };
  int32_t lensHeight { 160 };
  int32_t zoom { 2 };
  int32_t border { 1 };
};

struct ExpectedScreen {
  device::Image image;
  // Pixels of the lens that the enlarged image does not reach keep whatever
  // an earlier lens left there: they are not compared.
  std::vector<uint8_t> dontCare;
};

// The frozen screen everywhere, and the lens for this anchor (as the stylus
// or the keys gave it) drawn over it.
ExpectedScreen expectedLensScreen(const device::Image& snapshot, const LensOptions& options, int32_t anchorX,
    int32_t anchorY);

// Empty when the screens agree, else the number of differing pixels and the
// first of them.
std::string compareScreens(const device::Image& actual, const ExpectedScreen& expected);
std::string compareScreens(const device::Image& actual, const device::Image& expected);

// The menu bar's band along the bottom of the screen, in rows.
constexpr int MENU_BAR_ROWS = 26;

// `screen` with its bottom MENU_BAR_ROWS rows taken from `bottom`.
device::Image withMenuBarBand(const device::Image& screen, const device::Image& bottom);

}
