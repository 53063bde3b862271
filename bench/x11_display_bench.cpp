// The X11 display in desktop mode on an Xvfb of its own (depth 24): from a
// pointer motion injected with XTest to the moment the server has the new
// lens (the display's round trip after its put), against the same run's
// cost of one full-screen shared-memory put, the bound of a naive present.
// The lens is the default floating one, half the screen each way at zoom 2,
// drawn through the graphics engine (StretchBlt from the snapshot's memory
// context); each update writes the new lens and the strips of the old one
// it uncovers, as the program does, and the device presents them. Also: bytes pushed per byte
// written, launch to the first full-screen frame, resident memory, and a
// burst of 1,000 motions.
#include "platform/device/device.h"
#include "platform/device/x11/x11_display.h"
#include "platform/root/root.h"
#include "platform/win32/gdi.h"
#include "support/half_screen_lens.h"
#include "support/ratio_reporter.h"
#include "x11/end_to_end.h"
#include "tests/support/xvfb.h"

#include <benchmark/benchmark.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace device;
using namespace device::x11;
using Clock = std::chrono::steady_clock;

struct Screen {
  int width, height;
};
const Screen screens[] = { { 1920, 1080 }, { 3840, 2160 } };
constexpr int MOTIONS = 2000;
constexpr int BURST = 1000;

std::string name_of(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

std::string key(const char* kind, const Screen& s) { return std::string(kind).append("/").append(name_of(s)); }

// A desktop in use has been drawn: its memory is the server's, written. A
// fresh Xvfb's screen is still the kernel's zero pages, which the first
// frames would pay to make the server's, as no real desktop does.
void paint_desktop(const std::string& name)
{
  xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_gcontext_t gc = xcb_generate_id(c);
  uint32_t colour = 0x3a6ea5;
  xcb_create_gc(c, gc, screen->root, XCB_GC_FOREGROUND, &colour);
  xcb_rectangle_t all { 0, 0, screen->width_in_pixels, screen->height_in_pixels };
  xcb_poly_fill_rectangle(c, screen->root, gc, 1, &all);
  xcb_free_gc(c, gc);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

testenv::Xvfb& server_for(const Screen& s)
{
  static std::map<std::string, std::unique_ptr<testenv::Xvfb>> servers;
  auto& server = servers[name_of(s)];
  if (!server) {
    server = std::make_unique<testenv::Xvfb>(name_of(s) + "x24");
    paint_desktop(server->display());
  }
  return *server;
}

// The figures each run leaves for the summary.
struct Figures {
  double median_us { 0 }, p99_us { 0 }, steady_p99_us { 0 }, bytes_ratio { 0 }, launch_ms { 0 }, rss_mb { 0 }, rss_budget_mb { 0 };
  int burst_updates { 0 }, jumps { 0 };
  bool burst_at_last { false };
};
std::map<std::string, Figures>& figures()
{
  static std::map<std::string, Figures> all;
  return all;
}

struct Collector : InputSink {
  std::vector<InputEvent> events;
  void deliver(const InputEvent& event) override { events.push_back(event); }
};

// The program's state: the device on the desktop display, its full-screen
// window, the snapshot (a bitmap of the graphics engine in a memory
// context) and the lens, drawn through the graphics engine as the program
// draws it: BitBlt for what the old lens uncovers, StretchBlt for the new.
struct Magnifier {
  X11Display* display { nullptr }; // the device's, while it runs
  HDC screen { nullptr };
  HDC memory { nullptr };
  HBITMAP snapshot { nullptr };
  HGDIOBJ displaced { nullptr };
  ScreenRect lens {};

  explicit Magnifier(const std::string& name)
  {
    OpenError error;
    X11Options options;
    options.mode = Mode::Desktop;
    options.display_name = name;
    std::unique_ptr<X11Display> opened = X11Display::open(options, error);
    if (!opened)
      return;
    display = opened.get();
    device::DeviceConfig config;
    config.shell = false;
    config.home_from_screen = true;
    config.folder = std::filesystem::temp_directory_path() / "vitrelo-x11-bench";
    platform::configure(config, std::move(opened));
    Framebuffer& fb = display->framebuffer();
    screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    snapshot = CreateCompatibleBitmap(screen, fb.width, fb.height);
    displaced = SelectObject(memory, snapshot);
    BitBlt(memory, 0, 0, fb.width, fb.height, screen, 0, 0, SRCCOPY);
    display->window_changed({ 1, u"Vitrelo", u"Vitrelo", { 0, 0, fb.width, fb.height }, true });
    BitBlt(screen, 0, 0, fb.width, fb.height, memory, 0, 0, SRCCOPY);
    device::present();
  }
  ~Magnifier()
  {
    if (!display)
      return;
    SelectObject(memory, displaced);
    DeleteDC(memory);
    DeleteObject(snapshot);
    ReleaseDC(nullptr, screen);
    // The headless device again: the display goes with the device.
    device::DeviceConfig headless;
    headless.shell = false;
    headless.folder = std::filesystem::temp_directory_path() / "vitrelo-x11-bench";
    platform::configure(headless);
  }

  // The lens at (x, y): what the old lens uncovers goes back to the
  // snapshot, the new lens shows the snapshot around the point at zoom 2.
  void update(int x, int y)
  {
    Framebuffer& fb = display->framebuffer();
    lens = bench_support::draw_half_screen_lens(screen, memory, fb.width, fb.height, lens, x, y);
    device::present();
  }
};

struct Injector {
  xcb_connection_t* c;
  xcb_window_t root;
  explicit Injector(const std::string& name)
      : c(xcb_connect(name.c_str(), nullptr))
      , root(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root)
  {
  }
  ~Injector() { xcb_disconnect(c); }
  void motion(int x, int y) { xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(x), int16_t(y), 0); }
  void button(bool down) { xcb_test_fake_input(c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0); }
  void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
};

// Waits until the display has delivered a motion; its last position.
std::optional<InputEvent> next_motion(X11Display& display, int& batches)
{
  Collector sink;
  Milliseconds until = display.now_ms() + 2000;
  while (display.now_ms() < until) {
    if (display.wait_for_input(until, sink) != WaitResult::InputDelivered)
      return std::nullopt;
    ++batches;
    for (auto e = sink.events.rbegin(); e != sink.events.rend(); ++e)
      if (e->kind == InputKind::StylusMove)
        return *e;
  }
  return std::nullopt;
}

void full_put(benchmark::State& state, Screen s)
{
  Magnifier magnifier(server_for(s).display());
  if (!magnifier.display) {
    state.SkipWithError("no display");
    return;
  }
  ScreenRect all[] = { { 0, 0, s.width, s.height } };
  for (auto _ : state)
    magnifier.display->present(all);
}

void motion_to_lens(benchmark::State& state, Screen s)
{
  const std::string& name = server_for(s).display();
  Magnifier magnifier(name);
  Injector injector(name);
  if (!magnifier.display) {
    state.SkipWithError("no display");
    return;
  }
  injector.motion(s.width / 2, s.height / 2);
  injector.button(true);
  injector.sync();
  Collector sink;
  magnifier.display->wait_for_input(magnifier.display->now_ms() + 1000, sink);
  magnifier.update(s.width / 2, s.height / 2);
  // Where the path wraps around, the lens jumps across most of its width:
  // the old one is uncovered whole and the update writes about twice the
  // bytes. The steady motions' percentile is shown apart from those.
  uint64_t lens_bytes = uint64_t(s.width / 2) * uint64_t(s.height / 2) * 4;
  std::vector<double> samples, steady, jumps;
  for (auto _ : state) {
    steady.clear();
    jumps.clear();
    samples.clear();
    PresentStats before = magnifier.display->stats();
    auto total = Clock::duration::zero();
    for (int i = 0; i < MOTIONS; ++i) {
      int x = s.width / 4 + (i * 37) % (s.width / 2), y = s.height / 4 + (i * 23) % (s.height / 2);
      auto start = Clock::now();
      injector.motion(x, y);
      xcb_flush(injector.c);
      int batches = 0;
      std::optional<InputEvent> motion = next_motion(*magnifier.display, batches);
      if (!motion)
        break;
      uint64_t written_before = magnifier.display->stats().bytes_written;
      magnifier.update(motion->x, motion->y);
      auto took = Clock::now() - start;
      total += took;
      samples.push_back(std::chrono::duration<double, std::micro>(took).count());
      uint64_t written = magnifier.display->stats().bytes_written - written_before;
      (written > lens_bytes * 3 / 2 ? jumps : steady).push_back(samples.back());
    }
    state.SetIterationTime(std::chrono::duration<double>(total).count() / double(std::max<size_t>(1, samples.size())));
    PresentStats after = magnifier.display->stats();
    Figures& f = figures()[name_of(s)];
    f.bytes_ratio = double(after.bytes_pushed - before.bytes_pushed) / double(std::max<uint64_t>(1, after.bytes_written - before.bytes_written));
  }
  injector.button(false);
  injector.sync();
  if (samples.size() < size_t(MOTIONS)) {
    state.SkipWithError("motions went missing");
    return;
  }
  std::sort(samples.begin(), samples.end());
  std::sort(steady.begin(), steady.end());
  Figures& f = figures()[name_of(s)];
  f.median_us = samples[samples.size() / 2];
  f.p99_us = samples[samples.size() * 99 / 100];
  f.steady_p99_us = steady.empty() ? 0 : steady[steady.size() * 99 / 100];
  f.jumps = int(jumps.size());
  state.counters["steady_p99_us"] = f.steady_p99_us;
  state.counters["median_us"] = f.median_us;
  state.counters["p99_us"] = f.p99_us;
  state.counters["pushed_per_written"] = f.bytes_ratio;
}

double resident_mb()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Opening the display, reading the desktop, the full-screen window and its
// first full frame on the server.
void launch(benchmark::State& state, Screen s)
{
  const std::string& name = server_for(s).display();
  for (auto _ : state) {
    double resident_before = resident_mb();
    auto start = Clock::now();
    Magnifier magnifier(name);
    auto took = Clock::now() - start;
    if (!magnifier.display) {
      state.SkipWithError("no display");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    Figures& f = figures()[name_of(s)];
    f.launch_ms = std::chrono::duration<double, std::milli>(took).count();
    double screen_mb = double(s.width) * double(s.height) * 4 / (1024.0 * 1024.0);
    f.rss_mb = resident_mb() - resident_before;
    f.rss_budget_mb = 1.25 * screen_mb + screen_mb;
    state.counters["resident_mb"] = f.rss_mb;
  }
}

// 1,000 motions sent at once: the display hands the program the last one.
void burst(benchmark::State& state, Screen s)
{
  const std::string& name = server_for(s).display();
  Magnifier magnifier(name);
  Injector injector(name);
  if (!magnifier.display) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    injector.motion(10, 10);
    injector.button(true);
    injector.sync();
    Collector sink;
    magnifier.display->wait_for_input(magnifier.display->now_ms() + 1000, sink);
    auto start = Clock::now();
    for (int i = 0; i < BURST; ++i)
      injector.motion(11 + i % (s.width - 20), 11 + i % (s.height - 20));
    injector.sync();
    int last_x = 11 + (BURST - 1) % (s.width - 20), last_y = 11 + (BURST - 1) % (s.height - 20);
    int updates = 0;
    bool at_last = false;
    // The display reads what has arrived in one go; a burst that arrives
    // while the program draws takes one more update.
    while (!at_last && updates < BURST) {
      int batches = 0;
      std::optional<InputEvent> motion = next_motion(*magnifier.display, batches);
      if (!motion)
        break;
      magnifier.update(motion->x, motion->y);
      ++updates;
      at_last = motion->x == last_x && motion->y == last_y;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    injector.button(false);
    injector.sync();
    magnifier.display->wait_for_input(magnifier.display->now_ms() + 50, sink);
    Figures& f = figures()[name_of(s)];
    f.burst_updates = updates;
    f.burst_at_last = at_last;
    state.counters["updates"] = updates;
  }
}

void register_all()
{
  for (const Screen& s : screens) {
    // Launch first: the memory it holds is then the process's first.
    benchmark::RegisterBenchmark(key("launch", s).c_str(), launch, s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(key("full_put", s).c_str(), full_put, s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(key("motion_to_lens", s).c_str(), motion_to_lens, s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(key("burst", s).c_str(), burst, s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
  }
}

const std::string& display_of(bench::x11::ScreenSize s) { return server_for({ s.width, s.height }).display(); }

// xzoom is the baseline of the end-to-end figures; the setup script
// installs it with the other packages.
bool xzoom_installed()
{
  if (std::filesystem::exists("/usr/bin/xzoom"))
    return true;
  std::fprintf(stderr, "x11_display_bench: xzoom is missing; running scripts/setup.sh\n");
  return std::system("sh " VITRELO_SOURCE_DIR "/scripts/setup.sh") == 0 && std::filesystem::exists("/usr/bin/xzoom");
}

void print_summary(const bench::RatioReporter& reporter)
{
  std::printf("\n%-10s %10s %10s %16s %12s %10s %10s %12s %14s %8s\n", "screen", "median us", "p99 us", "steady p99 us", "put full us", "p99/put",
      "pushed/wr", "launch ms", "resident MB", "burst");
  for (const Screen& s : screens) {
    const Figures& f = figures()[name_of(s)];
    double put_us = reporter.nanoseconds(key("full_put", s)) / 1000.0;
    std::printf("%-10s %10.0f %10.0f %9.0f (%4d) %12.0f %10.2f %10.3f %12.1f %6.1f/%-7.1f %3d%s\n", name_of(s).c_str(), f.median_us, f.p99_us,
        f.steady_p99_us, MOTIONS - f.jumps, put_us,
        put_us > 0 ? f.p99_us / put_us : 0.0, f.bytes_ratio, f.launch_ms, f.rss_mb, f.rss_budget_mb, f.burst_updates, f.burst_at_last ? " at last" : " short");
  }
}

}

int main(int argc, char** argv)
{
  if (!testenv::Xvfb::installed()) {
    std::fprintf(stderr, "x11_display_bench: Xvfb is not installed (scripts/setup.sh installs it)\n");
    return 1;
  }
  if (!xzoom_installed()) {
    std::fprintf(stderr, "x11_display_bench: xzoom could not be installed\n");
    return 1;
  }
  register_all();
  // Another build of the program (an older one, say) is measured end to
  // end in its place when named in $VITRELO_BENCH_PROGRAM.
  const char* program = std::getenv("VITRELO_BENCH_PROGRAM");
  bench::x11::register_end_to_end(program && *program ? program : VITRELO_PROGRAM, PIXEL_PROBE, display_of);
  benchmark::Initialize(&argc, argv);
  print_summary(bench::run_with_ratios());
  bench::x11::print_end_to_end_summary();
  return 0;
}
