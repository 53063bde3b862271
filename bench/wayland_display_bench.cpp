// The Wayland display in desktop mode on a headless sway of its own, and the
// X11 display in desktop mode on an Xvfb of its own, measured in the same
// run and shown side by side: from a stylus motion injected (a virtual
// pointer; XTest) to the compositor or server having the new lens (the
// Wayland display's commit followed by a round trip; the X11 display's
// round trip after its put), median and 99th percentile over 2,000 motions;
// bytes attached (pushed) per byte written; launch to the first full-screen
// frame shown; resident memory. The lens is the default floating one, half
// the screen each way at zoom 2, drawn through the graphics engine as the
// program draws it.
#include "platform/device/device.h"
#include "platform/device/wayland/wayland_display.h"
#include "platform/device/x11/x11_display.h"
#include "platform/root/root.h"
#include "platform/win32/gdi.h"
#include "support/half_screen_lens.h"
#include "support/ratio_reporter.h"
#include "tests/sessions/wayland/headless_sway.h"
#include "tests/sessions/wayland/test_client.h"
#include "tests/support/xvfb.h"

#include <benchmark/benchmark.h>
#include <wayland-client.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace device;
using Clock = std::chrono::steady_clock;

struct Screen {
  int width, height;
};
const Screen screens[] = { { 1920, 1080 }, { 3840, 2160 } };
constexpr int MOTIONS = 2000;
enum class Backend { Wayland, X11 };
const char* name_of(Backend b) { return b == Backend::Wayland ? "wayland" : "x11"; }
std::string name_of(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
std::string key(const char* kind, Backend b, const Screen& s) { return std::string(kind) + "/" + name_of(b) + "/" + name_of(s); }

struct Figures {
  double median_us { 0 }, p99_us { 0 }, bytes_ratio { 0 }, launch_ms { 0 }, rss_mb { 0 };
};
// Filled by run and read by print_summary under the same key. Looking up a case that never ran
// adds it with all figures at zero.
std::map<std::string, Figures>& figures()
{
  static std::map<std::string, Figures> all;
  return all;
}

// The kernel gives VmRSS in kB: for "VmRSS: 204800 kB" stod skips the blanks, stops at the unit,
// and the result is 200. Without such a line the result is 0.
double resident_mb()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct Collector : InputSink {
  std::vector<InputEvent> events;
  void deliver(const InputEvent& event) override { events.push_back(event); }
};

// A desktop of either kind with the means to move its pointer.
struct Desktop {
  // Declared before the client, so that the client is destroyed first, while the compositor is
  // still there.
  std::unique_ptr<testenv::HeadlessSway> sway;
  std::unique_ptr<testenv::TestClient> client;
  std::unique_ptr<testenv::Xvfb> xvfb;
  xcb_connection_t* injector { nullptr };

  Desktop(Backend b, const Screen& s)
  {
    if (b == Backend::Wayland) {
      sway = std::make_unique<testenv::HeadlessSway>(s.width, s.height);
      if (!sway->running())
        return;
      client = std::make_unique<testenv::TestClient>(sway->socket_path(), s.width, s.height, 1);
      device::Image picture { s.width, s.height, std::vector<uint8_t>(size_t(s.width) * size_t(s.height) * 3, 0x60) };
      client->show_background(picture);
    } else {
      xvfb = std::make_unique<testenv::Xvfb>(name_of(s) + "x24");
      injector = xcb_connect(xvfb->display().c_str(), nullptr);
    }
  }
  ~Desktop()
  {
    // The destructor's body runs before the members are destroyed, so the connection closes while
    // Xvfb is still there.
    if (injector)
      xcb_disconnect(injector);
  }
  void motion(int x, int y)
  {
    if (client) {
      client->move(x, y);
      return;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(injector)).data->root;
    xcb_test_fake_input(injector, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(x), int16_t(y), 0);
    // xcb buffers requests: without the flush the motion could stay in this process while the
    // caller waits for it to arrive.
    xcb_flush(injector);
  }
  void button(bool down)
  {
    if (client) {
      down ? client->press() : client->release();
      return;
    }
    xcb_test_fake_input(injector, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Waiting for the reply to an unrelated request sends the button event out and returns only
    // once the server has processed it.
    std::free(xcb_get_input_focus_reply(injector, xcb_get_input_focus(injector), nullptr));
  }
};

// The program's state over the live display: the snapshot in a memory
// context, the full-screen window's frame, the lens drawn as the program
// draws it.
struct Magnifier {
  // Not owned here: the constructor hands the display to platform::configure and keeps this
  // pointer. It stays null when opening failed, which run and the destructor check.
  Display* display { nullptr };
  // The same display by its own type, for its counters and connection. At most one of the two is
  // set, and a null wayland is what selects the X11 path in the methods below.
  wayland::WaylandDisplay* wayland { nullptr };
  x11::X11Display* x { nullptr };
  HDC screen { nullptr };
  HDC memory { nullptr };
  HBITMAP snapshot { nullptr };
  HGDIOBJ displaced { nullptr };
  ScreenRect lens {};

  // run times this whole constructor as the launch, so whatever is added here counts in launch_ms.
  Magnifier(Backend b, Desktop& desktop)
  {
    std::unique_ptr<Display> opened;
    if (b == Backend::Wayland) {
      wayland::WaylandOptions options;
      options.mode = wayland::Mode::Desktop;
      options.display_name = desktop.sway->socket_path();
      wayland::OpenError error;
      auto w = wayland::WaylandDisplay::open(options, error);
      wayland = w.get();
      opened = std::move(w);
    } else {
      x11::X11Options options;
      options.mode = x11::Mode::Desktop;
      options.display_name = desktop.xvfb->display();
      x11::OpenError error;
      auto x11 = x11::X11Display::open(options, error);
      x = x11.get();
      opened = std::move(x11);
    }
    if (!opened)
      return;
    // Taken before the move below empties the pointer.
    display = opened.get();
    DeviceConfig config;
    config.shell = false;
    config.home_from_screen = true;
    config.folder = std::filesystem::temp_directory_path() / "vitrelo-wayland-bench";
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
    // Launch ends with the first frame shown.
    Collector sink;
    // Each wait is at most about 5 ms, so the state of the surface is checked again even when no
    // input comes. A lost display ends the loop too. On X11 the launch ends when present returns.
    while (wayland && !wayland->surface_shown() && !wayland->display_lost())
      wayland->wait_for_input(wayland->now_ms() + 5, sink);
  }
  ~Magnifier()
  {
    if (!display)
      return;
    // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
    // first.
    SelectObject(memory, displaced);
    DeleteDC(memory);
    DeleteObject(snapshot);
    ReleaseDC(nullptr, screen);
    DeviceConfig headless;
    headless.shell = false;
    headless.folder = std::filesystem::temp_directory_path() / "vitrelo-wayland-bench";
    // Puts a device without the live display in its place, after the DCs taken from the old one
    // are gone.
    platform::configure(headless);
  }

  // The lens rectangle of the previous call goes into the drawing and is replaced by the one it
  // returns; it starts out empty.
  void update(int px, int py)
  {
    Framebuffer& fb = display->framebuffer();
    lens = bench_support::draw_half_screen_lens(screen, memory, fb.width, fb.height, lens, px, py);
    // Read before present, so that a frame sent from within present itself already ends the wait
    // below.
    uint64_t frames = wayland ? wayland->stats().frames : 0;
    device::present();
    // The frame goes out at the next frame callback; the compositor has it
    // once a round trip after the commit comes back.
    Collector sink;
    // Input that arrives during this wait goes to a local sink and is dropped. That loses no
    // motion because run sends the next one only after update returns.
    while (wayland && wayland->stats().frames == frames && !wayland->display_lost())
      wayland->wait_for_input(wayland->now_ms() + 1, sink);
    if (wayland)
      wl_display_roundtrip(wayland->connection());
  }

  // Both counters run from the opening of the display, so run takes the difference between two
  // readings.
  uint64_t written() const { return wayland ? wayland->stats().bytes_written : x->stats().bytes_written; }
  uint64_t sent() const { return wayland ? wayland->stats().bytes_attached : x->stats().bytes_pushed; }
};

// Returns the newest stylus move of what was delivered: after a press, move A and move B it gives
// B. Input without a move keeps it waiting towards the same deadline, two seconds from the call on
// the display's own clock; a wait that ends without input gives none.
std::optional<InputEvent> next_motion(Display& display)
{
  Collector sink;
  Milliseconds until = display.now_ms() + 2000;
  while (display.now_ms() < until) {
    if (display.wait_for_input(until, sink) != WaitResult::InputDelivered)
      return std::nullopt;
    for (auto e = sink.events.rbegin(); e != sink.events.rend(); ++e)
      if (e->kind == InputKind::StylusMove)
        return *e;
  }
  return std::nullopt;
}

// Launch, then 2,000 motions, on a desktop of its own.
void run(benchmark::State& state, Backend b, Screen s)
{
  for (auto _ : state) {
    // Declared before the magnifier and so destroyed after it: the magnifier's teardown runs while
    // the compositor or server is still up.
    Desktop desktop(b, s);
    // Read once the desktop exists, so the memory its client holds in this process is not counted
    // as the magnifier's.
    double resident_before = resident_mb();
    auto start = Clock::now();
    Magnifier magnifier(b, desktop);
    auto launch = Clock::now() - start;
    if (!magnifier.display) {
      state.SkipWithError("no display");
      return;
    }
    // The reference stays good while other keys are added, since a std::map does not move its
    // elements.
    Figures& f = figures()[key("run", b, s)];
    f.launch_ms = std::chrono::duration<double, std::milli>(launch).count();
    f.rss_mb = resident_mb() - resident_before;
    // The pointer is moved to the centre before the press, and the first lens is drawn there,
    // outside the samples.
    desktop.motion(s.width / 2, s.height / 2);
    desktop.button(true);
    next_motion(*magnifier.display);
    magnifier.update(s.width / 2, s.height / 2);
    std::vector<double> samples;
    // Read after the first lens, so the full-screen frame of the launch does not weigh on the
    // ratio.
    uint64_t written = magnifier.written(), sent = magnifier.sent();
    auto total = Clock::duration::zero();
    for (int i = 0; i < MOTIONS; ++i) {
      // Steps through the middle half of the screen, wrapping round. At 1920x1080, motion 0 is at
      // (480, 270) and motion 30 at (630, 420), as 1110 % 960 and 690 % 540 are both 150.
      // Consecutive points always differ, so the pointer really moves each time.
      int x = s.width / 4 + (i * 37) % (s.width / 2), y = s.height / 4 + (i * 23) % (s.height / 2);
      // Timed from before the injection until update returns, so delivery, drawing and the wait
      // for the frame all count.
      auto begin = Clock::now();
      desktop.motion(x, y);
      std::optional<InputEvent> motion = next_motion(*magnifier.display);
      // Stopping here leaves too few samples, which is reported as an error after the loop.
      if (!motion)
        break;
      magnifier.update(motion->x, motion->y);
      auto took = Clock::now() - begin;
      total += took;
      samples.push_back(std::chrono::duration<double, std::micro>(took).count());
    }
    desktop.button(false);
    // The mean per motion in seconds, not the total: 2,000 motions taking 4 s give 0.002. The
    // lower bound of 1 avoids dividing by zero when the first motion is already missing.
    state.SetIterationTime(std::chrono::duration<double>(total).count() / double(std::max<size_t>(1, samples.size())));
    if (samples.size() < size_t(MOTIONS)) {
      state.SkipWithError("motions went missing");
      return;
    }
    // 3 MB sent for 2 MB written gives 1.5. The lower bound of 1 keeps the divisor from being zero
    // when nothing was written.
    f.bytes_ratio = double(magnifier.sent() - sent) / double(std::max<uint64_t>(1, magnifier.written() - written));
    std::sort(samples.begin(), samples.end());
    // With 2,000 sorted samples this is index 1000, and the 99th percentile below is index 1980,
    // with 19 samples after it.
    f.median_us = samples[samples.size() / 2];
    f.p99_us = samples[samples.size() * 99 / 100];
    state.counters["median_us"] = f.median_us;
    state.counters["p99_us"] = f.p99_us;
  }
}

void print_summary()
{
  std::printf("\n%-10s %-8s %10s %10s %12s %10s %12s\n", "screen", "display", "median us", "p99 us", "sent/wr", "launch ms", "resident MB");
  for (const Screen& s : screens)
    for (Backend b : { Backend::Wayland, Backend::X11 }) {
      // A case left out by a filter or without a display prints as zeros; one that lost motions
      // still has its launch time and memory.
      const Figures& f = figures()[key("run", b, s)];
      std::printf("%-10s %-8s %10.0f %10.0f %12.3f %10.1f %12.1f\n", name_of(s).c_str(), name_of(b), f.median_us, f.p99_us, f.bytes_ratio, f.launch_ms,
          f.rss_mb);
    }
}

}

int main(int argc, char** argv)
{
  if (!testenv::HeadlessSway::installed() || !testenv::Xvfb::installed()) {
    std::fprintf(stderr, "wayland_display_bench: sway, grim and Xvfb are needed (scripts/setup.sh installs them)\n");
    return 1;
  }
  for (const Screen& s : screens)
    for (Backend b : { Backend::Wayland, Backend::X11 })
      benchmark::RegisterBenchmark(key("run", b, s).c_str(), run, b, s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  // The returned reporter is not used: the fixed iteration count and manual time add suffixes to
  // the benchmark names, and the summary needs more than one time per case, so it reads figures()
  // instead.
  bench::run_with_ratios();
  print_summary();
  return 0;
}
