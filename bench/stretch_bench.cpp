// StretchBlt of a whole screen-sized snapshot into the screen, clipped to a
// lens of half the screen each way, as the lens draws it; against two
// baselines in the same run: a memcpy of the bytes the stretch writes (the
// physical bound) and pixman's nearest-neighbour scaled composite of the
// same rectangle.
#include "platform/device/device.h"
#include "platform/gdi/stats.h"
#include "platform/win32/gdi.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Screen {
  int width, height, depth;
};

const Screen screens[] = { { 240, 320, 16 }, { 1920, 1080, 32 }, { 3840, 2160, 32 } };

std::string name_of(const Screen& screen)
{
  return std::to_string(screen.width) + "x" + std::to_string(screen.height) + "_" + std::to_string(screen.depth);
}

// "kind/screen" or "kind/screen/zoom", as the benchmarks are named. Built
// by appending: GCC 12 warns falsely on "literal" + string at -O3.
std::string key(const char* kind, const std::string& screen, int zoom = 0)
{
  std::string out(kind);
  out.append("/").append(screen);
  if (zoom)
    out.append("/").append(std::to_string(zoom));
  return out;
}

int64_t lens_pixels(const Screen& s) { return int64_t(s.width / 2) * (s.height / 2); }

void set_rate(benchmark::State& state, const Screen& screen)
{
  state.counters["pixels_per_s"]
      = benchmark::Counter(double(lens_pixels(screen)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The device's screen of this size, with a pattern on it, and a snapshot
// of it in a compatible memory context.
struct Scene {
  HDC screen { nullptr };
  HDC snapshot { nullptr };
  HBITMAP bitmap { nullptr };
  HGDIOBJ displaced { nullptr };

  explicit Scene(const Screen& s)
  {
    device::DeviceConfig config;
    config.width = s.width;
    config.height = s.height;
    config.format = s.depth == 16 ? device::ScreenFormat::Rgb565 : device::ScreenFormat::Xrgb8888;
    config.shell = false;
    config.folder = std::filesystem::temp_directory_path() / "vitrelo-stretch-bench";
    device::configure(config);
    device::Framebuffer& fb = device::screen();
    for (int y = 0; y < fb.height; ++y)
      for (int i = 0; i < fb.stride; ++i)
        fb.pixels[size_t(y) * size_t(fb.stride) + size_t(i)] = uint8_t((i * 7 + y * 13) ^ (i >> 3));
    screen = GetDC(nullptr);
    snapshot = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, s.width, s.height);
    displaced = SelectObject(snapshot, bitmap);
    BitBlt(snapshot, 0, 0, s.width, s.height, screen, 0, 0, SRCCOPY);
  }
  ~Scene()
  {
    SelectObject(snapshot, displaced);
    DeleteDC(snapshot);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
  }
};

void stretch(benchmark::State& state, Screen s)
{
  int zoom = int(state.range(0));
  Scene scene(s);
  int x = s.width / 4, y = s.height / 4;
  HRGN lens = CreateRectRgn(x, y, x + s.width / 2, y + s.height / 2);
  SelectClipRgn(scene.screen, lens);
  DeleteObject(lens);
  // A floating lens centred on the screen: the centre pixel stays put.
  int cx = s.width / 2, cy = s.height / 2;
  gdi::reset_pixels_written();
  for (auto _ : state) {
    StretchBlt(scene.screen, (1 - zoom) * cx, (1 - zoom) * cy, s.width * zoom, s.height * zoom, scene.snapshot, 0, 0,
        s.width, s.height, SRCCOPY);
    benchmark::ClobberMemory();
  }
  if (gdi::pixels_written() != uint64_t(lens_pixels(s)) * state.iterations())
    state.SkipWithError("the stretch wrote other than the lens's pixels");
  set_rate(state, s);
}

void copy_bytes(benchmark::State& state, Screen s)
{
  size_t bytes = size_t(lens_pixels(s)) * size_t(s.depth / 8);
  std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  set_rate(state, s);
}

void pixman(benchmark::State& state, Screen s)
{
  int zoom = int(state.range(0));
  pixman_format_code_t format = s.depth == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8;
  int stride = (s.width * (s.depth / 8) + 3) & ~3;
  std::vector<uint32_t> source(size_t(stride) * size_t(s.height) / 4, 0x12345678), target(source.size(), 0);
  pixman_image_t* src = pixman_image_create_bits(format, s.width, s.height, source.data(), stride);
  pixman_image_t* dst = pixman_image_create_bits(format, s.width, s.height, target.data(), stride);
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(1.0 / zoom), pixman_double_to_fixed(1.0 / zoom));
  pixman_image_set_transform(src, &scale);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  int x = s.width / 4, y = s.height / 4, cx = s.width / 2, cy = s.height / 2;
  // Target pixel (x, y) shows source ((x - ox) / zoom, (y - oy) / zoom).
  int ox = (1 - zoom) * cx, oy = (1 - zoom) * cy;
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, x - ox, y - oy, 0, 0, x, y, s.width / 2, s.height / 2);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  set_rate(state, s);
}

void register_all()
{
  for (const Screen& s : screens) {
    std::string name = name_of(s);
    benchmark::RegisterBenchmark(key("stretch", name).c_str(), stretch, s)->DenseRange(2, 5)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(key("memcpy", name).c_str(), copy_bytes, s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(key("pixman", name).c_str(), pixman, s)->DenseRange(2, 5)->Unit(benchmark::kMicrosecond);
  }
}

void print_ratios(const bench::RatioReporter& reporter)
{
  std::printf("\n%-16s %5s %22s %22s\n", "screen", "zoom", "stretch / memcpy time", "pixman / stretch time");
  for (const Screen& s : screens) {
    std::string name = name_of(s);
    double copy_time = reporter.nanoseconds(key("memcpy", name));
    for (int zoom = 2; zoom <= 5; ++zoom) {
      double ours = reporter.nanoseconds(key("stretch", name, zoom)), theirs = reporter.nanoseconds(key("pixman", name, zoom));
      if (ours > 0 && copy_time > 0 && theirs > 0)
        std::printf("%-16s %5d %22.2f %22.2f\n", name.c_str(), zoom, ours / copy_time, theirs / ours);
    }
  }
}

}

int main(int argc, char** argv)
{
  register_all();
  benchmark::Initialize(&argc, argv);
  print_ratios(bench::run_with_ratios());
  return 0;
}
