// The real program and xzoom, each a process of its own on the same Xvfb,
// measured from a second X connection: motion to pixels, launch to the first
// full frame, peak resident memory. Registered beside the display layer's
// own benchmarks so that both tables come from one run.
#pragma once

#include <string>

namespace bench::x11 {

struct ScreenSize {
  int width, height;
};

// Fills the root window with pixels that name their own place: each pixel
// is (y << 12) | x, so any magnified pixel read back says where it came from.
void paint_coordinates(const std::string& display);

// `program` is the program's executable, `probe` the independent pixel
// probe; `display_of` gives the Xvfb of a screen size.
void register_end_to_end(const std::string& program, const std::string& probe, const std::string& (*display_of)(ScreenSize));
void print_end_to_end_summary();

}
