// A line of text drawn with DrawTextW (glyphs cached, blended into the
// screen) against a baseline measured in the same run: a memcpy of the
// bytes of the line's box, the cost of writing those pixels at all.
#include "platform/device/device.h"
#include "platform/win32/gdi.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Screen {
  int depth;
  const char* name;
};
const Screen screens[] = { { 16, "565" }, { 32, "xrgb" } };
const WCHAR line[] = u"Tap and hold to keep the lens on the screen";

void use_screen(const Screen& screen)
{
  device::DeviceConfig config;
  config.width = 480;
  config.height = 640;
  config.format = screen.depth == 16 ? device::ScreenFormat::Rgb565 : device::ScreenFormat::Xrgb8888;
  config.shell = false;
  config.folder = std::filesystem::temp_directory_path() / "vitrelo-bench-device";
  device::configure(config);
}

RECT line_box(HDC dc)
{
  // DT_CALCRECT draws nothing and fits right and bottom to the text; 472 leaves the same 8 pixels
  // on the right of the 480 as on the left.
  RECT box { 8, 8, 472, 0 };
  DrawTextW(dc, line, -1, &box, DT_SINGLELINE | DT_CALCRECT);
  return box;
}

void draw_line(benchmark::State& state, Screen screen)
{
  use_screen(screen);
  HDC dc = GetDC(nullptr);
  SetBkMode(dc, TRANSPARENT);
  RECT box = line_box(dc);
  for (auto _ : state) {
    // A fresh copy for each call, since DrawTextW takes the rectangle by pointer and may change
    // it.
    RECT r = box;
    benchmark::DoNotOptimize(DrawTextW(dc, line, -1, &r, DT_SINGLELINE));
  }
  ReleaseDC(nullptr, dc);
}

void copy_box(benchmark::State& state, Screen screen)
{
  use_screen(screen);
  HDC dc = GetDC(nullptr);
  RECT box = line_box(dc);
  ReleaseDC(nullptr, dc);
  // Bytes per row of the box: a width of 100 pixels is 200 bytes at depth 16 and 400 at depth 32.
  size_t row = size_t(box.right - box.left) * size_t(screen.depth / 8), rows = size_t(box.bottom - box.top);
  // Both buffers are filled here, outside the timed loop, so the loop does not pay for first
  // touching their pages.
  std::vector<uint8_t> from(row * rows, 1), to(row * rows);
  for (auto _ : state) {
    for (size_t y = 0; y < rows; ++y)
      std::memcpy(to.data() + y * row, from.data() + y * row, row);
    // Makes the compiler treat the copied bytes as read, so it cannot drop the copies.
    benchmark::ClobberMemory();
  }
}

// Registration and the summary's lookup both build names here, such as text/565; they must match
// exactly for a time to be found.
std::string key(const char* what, const Screen& s) { return std::string(what) + "/" + s.name; }

}

int main(int argc, char** argv)
{
  for (const Screen& s : screens) {
    benchmark::RegisterBenchmark(key("text", s).c_str(), draw_line, s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(key("memcpy", s).c_str(), copy_box, s)->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  const bench::RatioReporter& reporter = bench::run_with_ratios();
  std::printf("\n%-8s %20s\n", "screen", "text / memcpy time");
  for (const Screen& s : screens) {
    double text = reporter.nanoseconds(key("text", s)), copy = reporter.nanoseconds(key("memcpy", s));
    // A benchmark left out by a filter reads as 0; its screen then gets no row, and nothing is
    // divided by zero.
    if (text > 0 && copy > 0)
      std::printf("%-8s %20.1f\n", s.name, text / copy);
  }
  return 0;
}
