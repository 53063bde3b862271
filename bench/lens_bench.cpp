// Whole lens updates along a stylus path, as the program makes them for each
// stylus move, against two baselines measured in the same run: a memcpy of
// the lens's bytes (the physical bound) and pixman's nearest-neighbour stretch
// of the same lens. Also counts heap allocations and pixels per update.
#include "app/app_state.h"
#include "app/startup.h"
#include "lens/drawing.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "platform/device/device.h"
#include "platform/gdi/stats.h"
#include "platform/kernel/module.h"
#include "res/embedded.h"
#include "settings/settings.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Counted by the replaced operator new at the end of the file, so it covers the whole process; the
// benchmark takes the difference between two readings.
std::atomic<uint64_t> allocations { 0 };

struct Screen {
  int width, height, depth;
};

const Screen SCREENS[] = { { 240, 320, 16 }, { 480, 640, 16 }, { 1920, 1080, 32 }, { 3840, 2160, 32 } };

// A device of this size with the program started on it and the screen
// frozen; the program's records are made anew for each configuration.
void StartProgramOn(const Screen& screen, int32_t docking, int32_t zoom)
{
  // Static, so the module is registered on the first call and shared by the later configurations.
  static HINSTANCE instance = kernel::register_program_module(vitrelo_resource_data(), vitrelo_resource_size());
  // Comes before the device and the records are replaced, so that a snapshot from the previous
  // configuration is released while they still describe it.
  ReleaseSnapshot();
  device::DeviceConfig config;
  config.width = screen.width;
  config.height = screen.height;
  config.format = screen.depth == 16 ? device::ScreenFormat::Rgb565 : device::ScreenFormat::Xrgb8888;
  config.shell = false;
  config.folder = std::filesystem::temp_directory_path() / "vitrelo-bench-device";
  device::configure(config);
  device::Framebuffer& fb = device::screen();
  // The stride is walked in bytes. The pattern differs along the row and between rows, and the
  // cast keeps the low eight bits: y = 1, i = 8 gives 69 ^ 1 = 68.
  for (int y = 0; y < fb.height; ++y)
    for (int i = 0; i < fb.stride; ++i)
      fb.pixels[size_t(y) * fb.stride + i] = uint8_t((i * 7 + y * 13) ^ (i >> 3));
  AppState = {};
  LensState = {};
  // The same order as in WinMain: measure the screen, take the snapshot, then create the window.
  HDC dc = GetDC(NULL);
  LensState.screenWidth = GetDeviceCaps(dc, HORZRES);
  LensState.screenHeight = GetDeviceCaps(dc, VERTRES);
  TakeSnapshot(dc);
  ReleaseDC(NULL, dc);
  StartInstance(instance, SW_SHOW);
  MSG msg;
  // PeekMessageW returns at once when the queue is empty, where GetMessageW would wait. Start-up
  // messages are thus handled before anything is timed.
  while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    DispatchMessageW(&msg);
  // Set after StartInstance, which loads the stored settings; the defaults make the runs
  // independent of those.
  SetDefaultSettings();
  LensSettings.docking = docking;
  LensSettings.zoom = zoom;
}

// A drag: three pixels right and two down per move, across the screen.
POINT PathPoint(int64_t step, const Screen& screen)
{
  // Both coordinates wrap within the middle half of the screen. On 240 by 320, step 1 gives (63,
  // 82); x is back at 60 on step 40 and y back at 80 on step 80.
  return POINT { LONG(screen.width / 4 + (step * 3) % (screen.width / 2)),
    LONG(screen.height / 4 + (step * 2) % (screen.height / 2)) };
}

void BM_UpdateLens(benchmark::State& state, Screen screen, int32_t docking)
{
  int32_t zoom = int32_t(state.range(0));
  StartProgramOn(screen, docking, zoom);
  UpdateLens(screen.width / 4, screen.height / 4, 1);
  int64_t step = 1;
  UpdateLens(PathPoint(step, screen).x, PathPoint(step, screen).y, 0); // warm-up
  // Reset after the first two updates, so that the figures cover the timed moves and not the
  // setup.
  gdi::reset_pixels_written();
  uint64_t allocationsBefore = allocations.load();
  for (auto _ : state) {
    ++step;
    POINT p = PathPoint(step, screen);
    UpdateLens(p.x, p.y, 0);
  }
  double updates = double(state.iterations());
  state.counters["allocs_per_update"] = double(allocations.load() - allocationsBefore) / updates;
  state.counters["pixels_per_update"] = double(gdi::pixels_written()) / updates;
  // kIsRate divides the total by the measured time, while the two counters above are averages per
  // update.
  state.counters["pixels_per_s"]
      = benchmark::Counter(double(gdi::pixels_written()), benchmark::Counter::kIsRate);
  ReleaseSnapshot();
}

// The default lens: half the screen each way when floating; the top band is
// the screen's width less one column, half its height.
struct LensSize {
  int width, height;
};

// Any docking value but DockFloating gets the band: 1920 by 1080 gives 960 by 540 floating and
// 1919 by 540 docked.
LensSize LensOf(const Screen& screen, int32_t docking)
{
  if (docking == DockFloating)
    return { screen.width / 2, screen.height / 2 };
  return { screen.width - 1, screen.height / 2 };
}

double LensPixels(const Screen& screen, int32_t docking)
{
  LensSize lens = LensOf(screen, docking);
  return double(lens.width) * lens.height;
}

void BM_MemcpyLens(benchmark::State& state, Screen screen, int32_t docking)
{
  // A floating lens on 240 by 320 at 16 bits has 120 * 160 = 19200 pixels, so 38400 bytes are
  // copied.
  size_t bytes = size_t(LensPixels(screen, docking)) * size_t(screen.depth / 8);
  std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    // These two calls keep the compiler from dropping a copy whose result is never read.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels_per_s"] = benchmark::Counter(
      LensPixels(screen, docking) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// pixman's nearest-neighbour scaled composite of the same lens from a
// screen-sized image.
void BM_PixmanLens(benchmark::State& state, Screen screen, int32_t docking)
{
  int zoom = int(state.range(0));
  pixman_format_code_t format = screen.depth == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8;
  // pixman needs rows that are a multiple of four bytes; a 16-bit row of 241 pixels would grow
  // from 482 to 484.
  int stride = (screen.width * (screen.depth / 8) + 3) & ~3;
  std::vector<uint32_t> source(size_t(stride) * screen.height / 4 + 1, 0x12345678);
  std::vector<uint32_t> target(size_t(stride) * screen.height / 4 + 1, 0);
  pixman_image_t* src = pixman_image_create_bits(format, screen.width, screen.height, source.data(), stride);
  pixman_image_t* dst = pixman_image_create_bits(format, screen.width, screen.height, target.data(), stride);
  pixman_transform_t scale;
  // The transform leads from target to source, so enlarging takes a scale of 1 / zoom. In 16.16
  // fixed point, zoom 3 gives 65536 / 3 = 21845, rounded down.
  pixman_transform_init_scale(&scale, pixman_int_to_fixed(1) / zoom, pixman_int_to_fixed(1) / zoom);
  pixman_image_set_transform(src, &scale);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, NULL, 0);
  LensSize lens = LensOf(screen, docking);
  // The docked band starts at column 1 because it is one column narrower than the screen: on 240
  // it covers columns 1 to 239.
  int x = docking == DockFloating ? screen.width / 4 : 1, y = screen.height / 4;
  for (auto _ : state) {
    // The source offset is in enlarged coordinates, before the transform. With x = 60 and zoom 2
    // it is 60, so a floating lens 120 wide shows source columns 30 to 89.
    pixman_image_composite32(PIXMAN_OP_SRC, src, NULL, dst, x * zoom - x, y * zoom - y, 0, 0, x, y, lens.width,
        lens.height);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.counters["pixels_per_s"] = benchmark::Counter(
      LensPixels(screen, docking) * double(state.iterations()), benchmark::Counter::kIsRate);
}

std::string ScreenName(const Screen& screen)
{
  return std::to_string(screen.width) + "x" + std::to_string(screen.height) + "_" + std::to_string(screen.depth);
}

struct Mode {
  const char* name;
  int32_t docking;
};

const Mode MODES[] = { { "floating", DockFloating }, { "docked", DockTopBottom } };

// DenseRange adds the zoom to the name, as in "update/floating/240x320_16/2". PrintRatios looks
// the times up by these names, so both must build them alike. The memcpy runs take no zoom, since
// the lens has the same size at each.
void RegisterAll()
{
  for (const Screen& screen : SCREENS)
    for (const Mode& mode : MODES) {
      std::string name = std::string(mode.name) + "/" + ScreenName(screen);
      benchmark::RegisterBenchmark(("update/" + name).c_str(), BM_UpdateLens, screen, mode.docking)
          ->DenseRange(2, 5)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("memcpy/" + name).c_str(), BM_MemcpyLens, screen, mode.docking)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("pixman/" + name).c_str(), BM_PixmanLens, screen, mode.docking)
          ->DenseRange(2, 5)
          ->Unit(benchmark::kMicrosecond);
    }
}

void PrintRatios(const bench::RatioReporter& reporter)
{
  std::printf("\nratios: time of a whole lens update / time of the baseline for the same lens (below 1: faster)\n");
  std::printf("%-12s %-9s %5s %11s %11s\n", "screen", "mode", "zoom", "vs memcpy", "vs pixman");
  for (const Screen& screen : SCREENS)
    for (const Mode& mode : MODES) {
      std::string name = std::string(mode.name) + "/" + ScreenName(screen);
      double memcpyTime = reporter.nanoseconds("memcpy/" + name);
      for (int zoom = 2; zoom <= 5; ++zoom) {
        std::string z = "/" + std::to_string(zoom);
        double update = reporter.nanoseconds("update/" + name + z);
        double pixman = reporter.nanoseconds("pixman/" + name + z);
        // A row is printed when all three times are above zero, which also keeps the divisions
        // valid.
        if (update > 0 && memcpyTime > 0 && pixman > 0)
          std::printf("%-12s %-9s %5d %11.2f %11.2f\n", ScreenName(screen).c_str(), mode.name, zoom,
              update / memcpyTime, update / pixman);
      }
    }
}

}

// The replacements pair operator new with malloc and free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
  // Relaxed order is enough for a plain count, as no other data depends on it.
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, so a request for zero bytes asks for one; null then means that
  // memory ran out.
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form can ignore the size, because free does not need it.
void operator delete(void* p, size_t) noexcept { std::free(p); }

int main(int argc, char** argv)
{
  // Registration comes before the run, and the ratios are printed from the times the run
  // collected.
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  PrintRatios(bench::run_with_ratios());
  return 0;
}
