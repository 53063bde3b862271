#include "bench/x11/end_to_end.h"

#include <benchmark/benchmark.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace bench::x11 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int ROUNDS = 8;               // each runs this often, all taking turns
constexpr int MOTIONS_PER_ROUND = 250;  // 2,000 motions each in all
constexpr int WAIT_MS = 2000;

struct Rect {
  int left, top, right, bottom;
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

std::string name_of(ScreenSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

uint32_t coordinate_pixel(int x, int y) { return (uint32_t(y) << 12) | uint32_t(x); }

// Whether a pixel read back is the desktop's pixel (x, y), give or take one
// for the rounding of a magnifier's centre.
bool shows(uint32_t pixel, int x, int y)
{
  int px = int(pixel & 0xfff), py = int((pixel >> 12) & 0xfff);
  return std::abs(px - x) <= 1 && std::abs(py - y) <= 1;
}

double since_ms(Clock::time_point start, Clock::time_point end) { return std::chrono::duration<double, std::milli>(end - start).count(); }

// A screen pixel and the desktop's pixel it shows once the picture is there.
// A second one, when given, stands in where the first falls on a speck of
// the frozen screen that is not the desktop's (the X cursor, say).
struct Spot {
  int x, y, source_x, source_y;
};
struct Watch {
  Spot first;
  std::optional<Spot> second;
};

// The second X connection: injects input with XTest, hears every drawing on
// the screen through XDamage on the root (raw rectangles) and reads pixels.
class Observer {
public:
  explicit Observer(const std::string& display)
      : m_c(xcb_connect(display.c_str(), nullptr))
  {
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_c, &xcb_damage_id);
    m_damage_event = damage && damage->present ? damage->first_event + XCB_DAMAGE_NOTIFY : 0;
    std::free(xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr));
    m_damage = xcb_generate_id(m_c);
    xcb_damage_create(m_c, m_damage, m_root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    sync();
    discard_events();
  }
  ~Observer()
  {
    xcb_damage_destroy(m_c, m_damage);
    xcb_disconnect(m_c);
  }
  bool usable() const { return m_damage_event != 0 && !xcb_connection_has_error(m_c); }

  void motion(int x, int y)
  {
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(x), int16_t(y), 0);
    xcb_flush(m_c);
  }
  void button(bool down)
  {
    xcb_test_fake_input(m_c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
  }
  void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

  // The server reports the whole root as drawn when the damage object is
  // made: left in the queue, it would pass for the first launch's full
  // frame before the program has a window, and its tap would land on the
  // bare desktop.
  void discard_events()
  {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c))
      std::free(event);
  }

  uint32_t pixel(int x, int y)
  {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
    uint32_t value = 0;
    if (reply && xcb_get_image_data_length(reply) >= 4)
      std::memcpy(&value, xcb_get_image_data(reply), 4);
    std::free(reply);
    return value & 0xffffff;
  }

  // Waits for drawing on the screen until the deadline; the rectangles
  // drawn go to `drawn`. False when nothing was drawn in time.
  bool wait_for_drawing(Clock::time_point deadline, std::vector<Rect>* drawn = nullptr)
  {
    bool any = false;
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        if (event->response_type == m_damage_event) {
          auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
          if (drawn)
            drawn->push_back({ notify->area.x, notify->area.y, notify->area.x + notify->area.width, notify->area.y + notify->area.height });
          any = true;
        }
        std::free(event);
      }
      if (any)
        return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || xcb_connection_has_error(m_c))
        return false;
      pollfd wait { xcb_get_file_descriptor(m_c), POLLIN, 0 };
      poll(&wait, 1, int(left) + 1);
    }
  }

  bool shown(Spot spot) { return shows(pixel(spot.x, spot.y), spot.source_x, spot.source_y); }

  // Waits until a watched screen pixel shows the desktop's pixel it should;
  // when it did, or none.
  std::optional<Clock::time_point> wait_for_pixel(Watch w, Clock::time_point deadline, std::vector<Rect>* drawn = nullptr)
  {
    for (;;) {
      if (shown(w.first) || (w.second && shown(*w.second)))
        return Clock::now();
      if (!wait_for_drawing(deadline, drawn))
        return std::nullopt;
    }
  }

private:
  xcb_connection_t* m_c;
  xcb_window_t m_root { 0 };
  xcb_damage_damage_t m_damage { 0 };
  uint8_t m_damage_event { 0 };
};

bool covered(const Rect& target, const std::vector<Rect>& drawn)
{
  constexpr int STEP = 16;
  auto inside = [&](int x, int y) { return std::any_of(drawn.begin(), drawn.end(), [&](const Rect& r) { return r.contains(x, y); }); };
  for (int y = target.top;; y = std::min(y + STEP, target.bottom - 1)) {
    for (int x = target.left;; x = std::min(x + STEP, target.right - 1)) {
      if (!inside(x, y))
        return false;
      if (x == target.right - 1)
        break;
    }
    if (y == target.bottom - 1)
      return true;
  }
}

// A process of the run, started at once (its start is the launch's).
class Process {
public:
  Process(const std::vector<std::string>& argv, const std::string& display, const std::vector<std::string>& environment)
  {
    m_start = Clock::now();
    m_pid = fork();
    if (m_pid == 0) {
      // It goes with the benchmark, even when that is killed.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("DISPLAY", display.c_str(), 1);
      for (const std::string& variable : environment)
        putenv(const_cast<char*>(variable.c_str()));
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      std::vector<char*> args;
      for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Process() { finish(0); }
  Clock::time_point start() const { return m_start; }
  bool started() const { return m_pid > 0; }


  // Waits at most `grace_ms` for the process to end, then kills it; its
  // peak resident memory in bytes.
  double finish(int grace_ms)
  {
    if (m_pid <= 0)
      return m_peak;
    auto until = Clock::now() + std::chrono::milliseconds(grace_ms);
    int status = 0;
    rusage usage {};
    while (wait4(m_pid, &status, WNOHANG, &usage) == 0) {
      if (Clock::now() >= until) {
        kill(m_pid, SIGTERM);
        wait4(m_pid, &status, 0, &usage);
        break;
      }
      usleep(1000);
    }
    m_pid = -1;
    m_peak = double(usage.ru_maxrss) * 1024.0;
    return m_peak;
  }

private:
  pid_t m_pid { -1 };
  Clock::time_point m_start;
  double m_peak { 0 };
};

// One magnifier as the run drives it: how to start it, the rectangle its
// first full frame covers, where it is tapped to start following the
// pointer, the path of motions (kept so that the magnified picture stays
// wholly on screen), and the screen pixels that show a picture is there.
struct Subject {
  std::function<std::vector<std::string>(ScreenSize)> argv;
  std::vector<std::string> environment;
  std::function<Rect(ScreenSize)> first_frame;
  std::function<std::pair<int, int>(ScreenSize, int)> path;           // pointer at motion i
  std::function<Watch(ScreenSize, int, int)> watch; // what shows that the picture follows the pointer at (x, y)
  std::function<std::pair<int, int>(ScreenSize)> tap;
  std::function<Watch(ScreenSize)> first_watch; // what shows the first frame
  bool ends_on_release { false };
};

struct Samples {
  std::vector<double> motion_ms, launch_ms, peak_bytes, drawn_per_picture;
  int lost { 0 };
};

double percentile(std::vector<double> values, int p)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * size_t(p) / 100)];
}

// Starts the subject, waits for its first full frame and taps it, then has
// it follow the pointer to the path's motion `first_motion`; false when it
// never showed or never followed.
bool bring_up(Observer& observer, const Subject& subject, ScreenSize s, Process& process, int first_motion, Samples& samples)
{
  Rect frame = subject.first_frame(s);
  std::vector<Rect> drawn;
  auto deadline = process.start() + std::chrono::milliseconds(WAIT_MS);
  std::optional<Clock::time_point> shown;
  while (!shown && observer.wait_for_drawing(deadline, &drawn))
    if (covered(frame, drawn))
      shown = Clock::now();
  // A window's background also covers it: the frame is the one that shows
  // the magnified desktop at its centre.
  Watch w = subject.first_watch(s);
  if (shown && !observer.shown(w.first))
    shown = observer.wait_for_pixel(w, deadline);
  if (!shown)
    return false;
  samples.launch_ms.push_back(since_ms(process.start(), *shown));
  // One tap, as a user gives it: one the program does not see is a lost
  // launch, never tapped again.
  auto [tx, ty] = subject.tap(s);
  auto [x, y] = subject.path(s, first_motion);
  observer.motion(tx, ty);
  observer.button(true);
  observer.motion(x, y);
  if (observer.wait_for_pixel(subject.watch(s, x, y), Clock::now() + std::chrono::milliseconds(WAIT_MS)))
    return true;
  observer.button(false);
  return false;
}

// Motions one at a time: each from the moment it is sent to the moment
// the server shows the picture centred on it, and the pixels the server
// drew meanwhile, in magnified pictures (half the screen each way).
void follow(Observer& observer, const Subject& subject, ScreenSize s, int first, int count, Samples& samples)
{
  const double picture = double(s.width / 2) * double(s.height / 2);
  std::vector<Rect> drawn;
  for (int i = first; i < first + count; ++i) {
    auto [x, y] = subject.path(s, i);
    Watch w = subject.watch(s, x, y);
    auto sent = Clock::now();
    observer.motion(x, y);
    drawn.clear();
    std::optional<Clock::time_point> shown = observer.wait_for_pixel(w, sent + std::chrono::milliseconds(WAIT_MS), &drawn);
    if (!shown) {
      ++samples.lost;
      continue;
    }
    samples.motion_ms.push_back(since_ms(sent, *shown));
    double area = 0;
    for (const Rect& r : drawn)
      area += double(r.right - r.left) * double(r.bottom - r.top);
    samples.drawn_per_picture.push_back(area / picture);
  }
}

void run_round(Observer& observer, const Subject& subject, ScreenSize s, const std::string& display, int round, Samples& samples)
{
  Process process(subject.argv(s), display, subject.environment);
  if (!process.started() || !bring_up(observer, subject, s, process, round * MOTIONS_PER_ROUND, samples)) {
    samples.lost += MOTIONS_PER_ROUND;
    process.finish(0);
    return;
  }
  follow(observer, subject, s, round * MOTIONS_PER_ROUND + 1, MOTIONS_PER_ROUND, samples);
  observer.button(false);
  observer.sync();
  samples.peak_bytes.push_back(process.finish(subject.ends_on_release ? 2000 : 0));
  // Let the screen settle (the program's window goes, xzoom's too).
  while (observer.wait_for_drawing(Clock::now() + std::chrono::milliseconds(50)))
    ;
}

// The independent measurement: a separate small client sends the motions
// and polls the server's pixels itself, on a program this run started; its
// times go to `samples`.
void probe_round(Observer& observer, const Subject& subject, ScreenSize s, const std::string& display, const std::string& probe, Samples& samples)
{
  Samples unused;
  Process process(subject.argv(s), display, subject.environment);
  if (!process.started() || !bring_up(observer, subject, s, process, 0, unused)) {
    samples.lost += MOTIONS_PER_ROUND;
    process.finish(0);
    return;
  }
  observer.sync();
  std::string command = probe + " " + display + " " + std::to_string(MOTIONS_PER_ROUND) + " " + std::to_string(s.width / 4) + " "
      + std::to_string(s.height / 4) + " " + std::to_string(s.width / 2) + " " + std::to_string(s.height / 2) + " " + std::to_string(s.width / 8) + " "
      + std::to_string(s.height / 8);
  FILE* out = popen(command.c_str(), "r");
  double median = 0, p99 = 0, each = 0;
  size_t before = samples.motion_ms.size();
  if (out && std::fscanf(out, "%lf %lf", &median, &p99) == 2)
    while (std::fscanf(out, "%lf", &each) == 1)
      samples.motion_ms.push_back(each / 1000.0);
  if (out)
    pclose(out);
  samples.lost += MOTIONS_PER_ROUND - int(samples.motion_ms.size() - before);
  observer.button(false);
  observer.sync();
  process.finish(2000);
  while (observer.wait_for_drawing(Clock::now() + std::chrono::milliseconds(50)))
    ;
}

// The pointer's own pixel shows the same under the lens as without it: the
// program is watched an eighth of the screen to the lower right of it,
// which the lens shows at half that distance.
Watch watch_beside(ScreenSize s, int x, int y)
{
  int dx = s.width / 8, dy = s.height / 8;
  return { { x + dx, y + dy, x + dx / 2, y + dy / 2 }, Spot { x - dx, y - dy, x - dx / 2, y - dy / 2 } };
}

// The program: its floating lens (half the screen each way, zoom 2, the
// default) is centred on the pointer, so the pointer's own screen pixel
// shows the desktop's pixel under it. Its path keeps the lens on screen.
Subject program_subject(const std::string& program)
{
  static const std::string folder = "VITRELO_DEVICE=" + (std::filesystem::temp_directory_path() / ("vitrelo-end-to-end-" + std::to_string(getpid()))).string();
  Subject subject;
  subject.argv = [program](ScreenSize) { return std::vector<std::string> { program }; };
  subject.environment = { folder };
  subject.first_frame = [](ScreenSize s) { return Rect { 0, 0, s.width, s.height }; };
  subject.path = [](ScreenSize s, int i) { return std::make_pair(s.width / 4 + (i * 37) % (s.width / 2), s.height / 4 + (i * 23) % (s.height / 2)); };
  subject.watch = [](ScreenSize s, int x, int y) { return watch_beside(s, x, y); };
  subject.tap = [](ScreenSize s) { return std::make_pair(s.width / 2, s.height / 2); };
  subject.first_watch = [](ScreenSize s) { return Watch { { s.width / 2, s.height / 2, s.width / 2, s.height / 2 }, std::nullopt }; };
  subject.ends_on_release = true;
  return subject;
}

// xzoom: its window (half the screen each way at the top left) shows at
// zoom 2 a source a quarter of the screen each way centred on the pointer
// while the button pressed in the window is held. Its path keeps the source
// off its own window.
Subject xzoom_subject()
{
  Subject subject;
  subject.argv = [](ScreenSize s) {
    std::string source = std::to_string(s.width / 4) + "x" + std::to_string(s.height / 4) + "+" + std::to_string(s.width * 5 / 8) + "+"
        + std::to_string(s.height * 3 / 8);
    return std::vector<std::string> { "/usr/bin/xzoom", "-mag", "2", "-source", source, "-delay", "0" };
  };
  subject.first_frame = [](ScreenSize s) { return Rect { 0, 0, s.width / 2, s.height / 2 }; };
  subject.path = [](ScreenSize s, int i) { return std::make_pair(s.width * 5 / 8 + (i * 37) % (s.width / 4), s.height / 8 + (i * 23) % (s.height * 3 / 4)); };
  subject.watch = [](ScreenSize s, int x, int y) { return Watch { { s.width / 4, s.height / 4, x, y }, std::nullopt }; };
  subject.tap = [](ScreenSize s) { return std::make_pair(s.width / 4, s.height / 4); };
  subject.first_watch = [](ScreenSize s) { return Watch { { s.width / 4, s.height / 4, s.width * 3 / 4, s.height / 2 }, std::nullopt }; };
  return subject;
}

struct Result {
  Samples program, xzoom;
  Samples probe;
};
std::map<std::string, Result>& results()
{
  static std::map<std::string, Result> all;
  return all;
}

}

void paint_coordinates(const std::string& display)
{
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  int width = screen->width_in_pixels, height = screen->height_in_pixels;
  // The root's background: what a window that goes uncovers is the same
  // picture again.
  xcb_pixmap_t picture = xcb_generate_id(c);
  xcb_create_pixmap(c, screen->root_depth, picture, screen->root, uint16_t(width), uint16_t(height));
  xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, picture, 0, nullptr);
  size_t room = size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
  int band = std::max(1, int(room / (size_t(width) * 4)));
  std::vector<uint32_t> rows;
  for (int top = 0; top < height; top += band) {
    int count = std::min(band, height - top);
    rows.resize(size_t(width) * size_t(count));
    for (int y = 0; y < count; ++y)
      for (int x = 0; x < width; ++x)
        rows[size_t(y) * size_t(width) + size_t(x)] = coordinate_pixel(x, top + y);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, picture, gc, uint16_t(width), uint16_t(count), 0, int16_t(top), 0, screen->root_depth,
        uint32_t(rows.size() * 4), reinterpret_cast<const uint8_t*>(rows.data()));
  }
  xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &picture);
  xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
  xcb_free_gc(c, gc);
  xcb_free_pixmap(c, picture);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

void register_end_to_end(const std::string& program, const std::string& probe, const std::string& (*display_of)(ScreenSize))
{
  for (ScreenSize s : { ScreenSize { 1920, 1080 }, ScreenSize { 3840, 2160 } }) {
    auto run = [=](benchmark::State& state) {
      const std::string& display = display_of(s);
      paint_coordinates(display);
      Observer observer(display);
      if (!observer.usable()) {
        state.SkipWithError("the X server has no XDamage");
        return;
      }
      Subject ours = program_subject(program), theirs = xzoom_subject();
      Result& result = results()[name_of(s)];
      for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
          run_round(observer, ours, s, display, round, result.program);
          run_round(observer, theirs, s, display, round, result.xzoom);
          probe_round(observer, ours, s, display, probe, result.probe);
        }
        state.SetIterationTime(percentile(result.program.motion_ms, 50) / 1000.0);
      }
      if (result.program.lost || result.xzoom.lost)
        state.SkipWithError("motions or frames went missing");
      state.counters["median_ms"] = percentile(result.program.motion_ms, 50);
      state.counters["xzoom_median_ms"] = percentile(result.xzoom.motion_ms, 50);
    };
    benchmark::RegisterBenchmark(("end_to_end/" + name_of(s)).c_str(), run)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
}

void print_end_to_end_summary()
{
  std::printf("\nEnd to end (%d rounds each of the program, xzoom and the probe on the program, taking turns; motions one at a time, times in ms; memory in MB of 10^6 "
              "bytes; drawn: median pixels the server drew per motion, in magnified pictures)\n", ROUNDS);
  std::printf("%-10s %-8s %8s %8s %8s %8s %8s %6s %8s\n", "screen", "who", "median", "p99", "launch", "peak MB", "budget", "lost", "drawn");
  for (auto& [name, r] : results()) {
    ScreenSize s {};
    std::sscanf(name.c_str(), "%dx%d", &s.width, &s.height);
    double budget = 1.25 * 2.0 * double(s.width) * double(s.height) * 4 / 1e6;
    for (const auto* samples : { &r.program, &r.xzoom })
      std::printf("%-10s %-8s %8.2f %8.2f %8.1f %8.1f %8.1f %6d %8.2f\n", name.c_str(), samples == &r.program ? "vitrelo" : "xzoom",
          percentile(samples->motion_ms, 50), percentile(samples->motion_ms, 99), percentile(samples->launch_ms, 50),
          percentile(samples->peak_bytes, 100) / 1e6, budget, samples->lost, percentile(samples->drawn_per_picture, 50));
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%-10s %-8s %8.2f %8.2f %8.2f %8.2f %8s   (vitrelo / xzoom; peak / budget)\n", name.c_str(), "ratio",
        ratio(percentile(r.program.motion_ms, 50), percentile(r.xzoom.motion_ms, 50)), ratio(percentile(r.program.motion_ms, 99), percentile(r.xzoom.motion_ms, 99)),
        ratio(percentile(r.program.launch_ms, 50), percentile(r.xzoom.launch_ms, 50)), ratio(percentile(r.program.peak_bytes, 100) / 1e6, budget), "");
    double probe_median = percentile(r.probe.motion_ms, 50), probe_p99 = percentile(r.probe.motion_ms, 99);
    std::printf("%-10s %-8s %8.2f %8.2f %35d   (outside probe on vitrelo; bench / probe %.2f, %.2f)\n", name.c_str(), "probe", probe_median, probe_p99,
        r.probe.lost, ratio(percentile(r.program.motion_ms, 50), probe_median), ratio(percentile(r.program.motion_ms, 99), probe_p99));
  }
}

}
