// The X11 display on a server of the test's own: what it pushes is read
// back from the server, input is injected through XTest.
#include "platform/device/x11/window_marks.h"
#include "platform/device/x11/x11_display.h"
#include "tests/support/x11_client.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace {

using namespace device;
using namespace device::x11;

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test's body,
// ahead of the first server. In a helper it would leave only the helper.
#define REQUIRE_XVFB()                                  \
  if (!testenv::Xvfb::installed())                      \
  GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)"

using Client = testenv::XClient;

// Keeps the events in the order of delivery, so the tests can check both their number and their
// sequence.
struct Recorder : InputSink {
  std::vector<InputEvent> events;
  void deliver(const InputEvent& event) override { events.push_back(event); }
};

// The server handles one connection's requests in order, so the reply to this harmless question
// proves that the display's earlier requests are done. A client on another connection can then see
// their effect. The reply belongs to the caller, and free accepts the null of a failed request.
void sync(X11Display& display) { std::free(xcb_get_input_focus_reply(display.connection().get(), xcb_get_input_focus(display.connection().get()), nullptr)); }

// Runs the display's input until `done` holds or a second passes.
template<typename Done>
void pump(X11Display& display, Recorder& sink, Done done)
{
  // Waits in slices of at most 20 ms, because done may depend on something that delivers no event,
  // such as the server's focus. Running out of time is not reported here, so callers have to check
  // what they were waiting for.
  Milliseconds until = display.now_ms() + 1000;
  while (!done() && display.now_ms() < until)
    if (display.wait_for_input(std::min(until, display.now_ms() + 20), sink) == WaitResult::Exhausted)
      break;
}

void wait_viewable(Client& client, xcb_window_t window)
{
  // Tries 200 times with 5 ms between, about a second, and then gives up without a word.
  for (int i = 0; i < 200 && !client.viewable(window); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void fill_random(Framebuffer& fb, uint32_t seed)
{
  // The same seed gives the same bytes as long as stride and height are equal, which lets a test
  // rebuild an earlier frame. The bytes between the end of a row's pixels and its stride take
  // numbers from the sequence too.
  std::mt19937 random(seed);
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.stride; ++x)
      fb.pixels[size_t(y) * size_t(fb.stride) + size_t(x)] = uint8_t(random());
}

uint32_t device_rgb(const Framebuffer& fb, int x, int y)
{
  const uint8_t* row = fb.pixels + size_t(y) * size_t(fb.stride);
  // Starts at zero because a 565 pixel fills only two of the four bytes.
  uint32_t v = 0;
  if (fb.format == ScreenFormat::Xrgb8888) {
    std::memcpy(&v, row + x * 4, 4);
    return v & 0xffffff;
  }
  std::memcpy(&v, row + x * 2, 2);
  // Widens each channel by repeating its top bits: 0xF800 has red 31, which becomes 255, and the
  // result is 0xff0000.
  uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

TEST(X11DisplayOpen, FaultsEndAtOnceWithTheirExitCodes)
{
  REQUIRE_XVFB();
  // Running but unusable, this server separates an unsupported display from a missing one, which
  // has a different exit code.
  testenv::Xvfb eight_bit("320x240x8");
  ASSERT_TRUE(eight_bit.running());
  struct Case {
    std::string name;
    // Removes DISPLAY for this case; the empty name then leaves the display to be found from the
    // environment.
    bool unset;
    int exit_code;
    const char* says;
  } cases[] = {
    { "", true, EXIT_NO_DISPLAY, "$DISPLAY is not set" },
    { testenv::unusedDisplay(), false, EXIT_NO_DISPLAY, "no X server answers" },
    { "no display here", false, EXIT_NO_DISPLAY, "cannot open" },
    { "nosuchhost.invalid:0", false, EXIT_NO_DISPLAY, "cannot resolve" },
    { eight_bit.display(), false, EXIT_UNSUPPORTED_DISPLAY, "depth is 8" },
  };
  const char* saved = std::getenv("DISPLAY");
  // Copied because the pointer from getenv may no longer hold once unsetenv has run.
  std::string saved_display = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unset)
      unsetenv("DISPLAY");
    auto start = std::chrono::steady_clock::now();
    OpenError error;
    X11Options options;
    options.display_name = c.name;
    EXPECT_EQ(X11Display::open(options, error), nullptr);
    // Opening has to fail promptly, also for the host name that does not resolve, and not sit in
    // retries.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(error.exit_code, c.exit_code);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    // Puts the variable back before the next case, and only if there was one to begin with.
    if (saved)
      setenv("DISPLAY", saved_display.c_str(), 1);
  }
  OpenError error;
  X11Options bad_scale;
  // One past the upper limit. No display is named, yet the message must be about the range and not
  // about a server.
  bad_scale.scale = 9;
  EXPECT_EQ(X11Display::open(bad_scale, error), nullptr);
  EXPECT_NE(error.message.find("1 to 8"), std::string::npos);
}

struct RefusedSize {
  const char* label;
  Mode mode;
  int width, height, scale;
  const char* screen; // the server's
  int exit_code;
  const char* says;
};

// A window X cannot hold is refused before any memory is taken, naming the
// largest that fits; a desktop without room for the device's two bars is
// refused with the reason.
TEST(X11DisplayOpen, SizesTheDisplayCannotHoldAreRefused)
{
  REQUIRE_XVFB();
  const RefusedSize cases[] = {
    { "taller than an X window", Mode::DeviceWindow, 64, 4096, 8, "640x480x24", 2,
        "makes a window of 512x32768 pixels, and an X window is at most 32767 each way; the largest that fits is "
        "--scale 7 at this size, or --size 64x4095 at this scale" },
    { "16 GiB of window", Mode::DeviceWindow, 8192, 8192, 8, "640x480x24", 2, "--scale 3 at this size" },
    { "a screen lower than the two bars", Mode::Desktop, 0, 0, 1, "320x40x24", EXIT_UNSUPPORTED_DISPLAY,
        "the X screen is 320x40 pixels, and the device needs at least 64x64: room for its task bar and menu bar" },
  };
  for (const RefusedSize& c : cases) {
    SCOPED_TRACE(c.label);
    testenv::Xvfb server(c.screen);
    ASSERT_TRUE(server.running());
    X11Options options;
    options.display_name = server.display();
    options.mode = c.mode;
    options.width = c.width;
    options.height = c.height;
    options.scale = c.scale;
    OpenError error;
    EXPECT_EQ(X11Display::open(options, error), nullptr);
    EXPECT_EQ(error.exit_code, c.exit_code);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
  }
  // The largest that fits is taken.
  testenv::Xvfb server("640x480x24");
  X11Options largest;
  largest.display_name = server.display();
  largest.width = 64;
  largest.height = 4095;
  largest.scale = 8;
  OpenError error;
  EXPECT_NE(X11Display::open(largest, error), nullptr) << error.message;
}

// Only the rectangle presented reaches the window, enlarged by the scale,
// through shared memory or through plain puts in pieces (the server has no
// big requests, so a full screen at scale 2 is several requests).
TEST(X11DisplayPresent, PushesOnlyTheWrittenRectangleScaled)
{
  REQUIRE_XVFB();
  testenv::Xvfb server("640x700x24", { "-extension", "BIG-REQUESTS" });
  testenv::Xvfb no_shm("640x700x24", { "-extension", "MIT-SHM" });
  ASSERT_TRUE(server.running() && no_shm.running());
  struct Case {
    const testenv::Xvfb* on;
    Transport ask;
    Transport get;
    ScreenFormat format;
    int scale;
  } cases[] = {
    { &server, Transport::SharedMemory, Transport::SharedMemory, ScreenFormat::Rgb565, 1 },
    { &server, Transport::SharedMemory, Transport::SharedMemory, ScreenFormat::Xrgb8888, 1 },
    { &server, Transport::SharedMemory, Transport::SharedMemory, ScreenFormat::Rgb565, 2 },
    { &server, Transport::PlainPuts, Transport::PlainPuts, ScreenFormat::Rgb565, 2 },
    { &server, Transport::PlainPuts, Transport::PlainPuts, ScreenFormat::Xrgb8888, 1 },
    { &no_shm, Transport::SharedMemory, Transport::PlainPuts, ScreenFormat::Rgb565, 2 },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " scale " << c.scale << " transport " << int(c.ask));
    OpenError error;
    X11Options options;
    options.display_name = c.on->display();
    options.format = c.format;
    options.scale = c.scale;
    options.transport = c.ask;
    std::unique_ptr<X11Display> display = X11Display::open(options, error);
    ASSERT_NE(display, nullptr) << error.message;
    EXPECT_EQ(display->transport(), c.get);
    Client client(c.on->display());
    wait_viewable(client, display->device_window());
    Framebuffer& fb = display->framebuffer();
    ASSERT_EQ(fb.width, 240);
    ASSERT_EQ(fb.format, c.format);
    fill_random(fb, 11);
    ScreenRect rects[] = { { 0, 0, 240, 320 } };
    display->present(rects);
    // Drawing asks for the screen again: the server has then taken the frame.
    fill_random(display->framebuffer(), 12);
    ScreenRect partial[] = { { 30, 40, 101, 77 }, { 200, 300, 400, 400 } }; // the second runs past the screen
    display->present(partial);
    sync(*display);
    int w = 240 * c.scale, h = 320 * c.scale;
    std::vector<uint32_t> shown = client.read(display->device_window(), w, h);
    ASSERT_EQ(shown.size(), size_t(w) * size_t(h));
    // Re-create the first frame's pixels to compare the untouched parts.
    std::vector<uint8_t> first(size_t(fb.stride) * size_t(fb.height));
    Framebuffer old = fb;
    old.pixels = first.data();
    fill_random(old, 11);
    int mismatches = 0;
    for (int y = 0; y < h && mismatches < 5; ++y)
      for (int x = 0; x < w && mismatches < 5; ++x) {
        int dx = x / c.scale, dy = y / c.scale;
        bool second = (dx >= 30 && dx < 101 && dy >= 40 && dy < 77) || (dx >= 200 && dy >= 300);
        uint32_t want = device_rgb(second ? fb : old, dx, dy);
        if (shown[size_t(y) * size_t(w) + size_t(x)] != want) {
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << shown[size_t(y) * size_t(w) + size_t(x)] << " not " << want;
          ++mismatches;
        }
      }
    uint64_t device_bytes = uint64_t(240 * 320 + 71 * 37 + 40 * 20) * (c.format == ScreenFormat::Rgb565 ? 2 : 4);
    EXPECT_EQ(display->stats().bytes_written, device_bytes);
    uint64_t pushed = uint64_t(240 * 320 + 71 * 37 + 40 * 20) * uint64_t(c.scale * c.scale) * 4;
    if (c.get == Transport::SharedMemory)
      EXPECT_EQ(display->stats().bytes_pushed, pushed);
    else
      EXPECT_LE(display->stats().bytes_pushed, pushed + pushed / 10);
  }
}

// The mouse is the stylus in device pixels (the window is enlarged by 2):
// a press and its release arrive, the motions between them as one, at the
// last position; the keyboard's keys become virtual keys, characters and
// hardware buttons.
TEST(X11DisplayInput, StylusAndKeysFromTheServer)
{
  REQUIRE_XVFB();
  testenv::Xvfb server("640x700x24");
  ASSERT_TRUE(server.running());
  OpenError error;
  X11Options options;
  options.display_name = server.display();
  options.scale = 2;
  std::unique_ptr<X11Display> display = X11Display::open(options, error);
  ASSERT_NE(display, nullptr) << error.message;
  Client client(server.display());
  wait_viewable(client, display->device_window());

  // Root coordinates are halved and rounded down, so 21, 31 becomes 10, 15. The motion comes
  // before the press and must deliver nothing itself; it only sets where the stylus goes down.
  client.fake(XCB_MOTION_NOTIFY, 0, 21, 31);
  client.fake(XCB_BUTTON_PRESS, 1);
  // The last motion is at 221, 231, which is 110, 115 in device pixels, the one position expected
  // for the whole run.
  for (int i = 0; i < 200; ++i)
    client.fake(XCB_MOTION_NOTIFY, 0, 22 + i, 32 + i);
  client.fake(XCB_BUTTON_RELEASE, 1);
  client.fake(XCB_MOTION_NOTIFY, 0, 400, 400); // no stylus: hovering is nothing
  client.key('a', true);
  client.key('a', false);
  // A hardware button is one event: the press delivers it and the release adds nothing.
  client.key(0xffc0, true); // F3
  client.key(0xffc0, false);
  client.key('.', true);
  client.key('.', false);
  // First the server finishes the injected input, then the display's round trip brings the
  // resulting events to its connection. With the motions already waiting, they can collapse into
  // one.
  client.sync();
  sync(*display);
  Recorder sink;
  pump(*display, sink, [&] { return sink.events.size() >= 7; });
  std::vector<InputEvent> want {
    { InputKind::StylusDown, 10, 15, 0 }, { InputKind::StylusMove, 110, 115, 0 }, { InputKind::StylusUp, 110, 115, 0 },
    { InputKind::KeyDown, 0, 0, 'A' }, { InputKind::KeyUp, 0, 0, 'A' }, { InputKind::HardwareButton, 0, 0, 3 }, { InputKind::Character, 0, 0, '.' },
  };
  // An exact count also catches extra events, such as one from hovering or from the release of the
  // full stop.
  ASSERT_EQ(sink.events.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(sink.events[i].kind, want[i].kind) << i;
    EXPECT_EQ(sink.events[i].x, want[i].x) << i;
    EXPECT_EQ(sink.events[i].y, want[i].y) << i;
    EXPECT_EQ(sink.events[i].code, want[i].code) << i;
  }
}

// Closing the window (the window manager's WM_DELETE_WINDOW), another
// client destroying it, and losing the server all switch the device off: the program loses the activation,
// one PowerOff, then no more input.
TEST(X11DisplayInput, ClosingTheWindowOrLosingTheServerSwitchesOff)
{
  REQUIRE_XVFB();
  enum class End { Closed, Destroyed, ClientKilled, ServerKilled };
  for (End end : { End::Closed, End::Destroyed, End::ClientKilled, End::ServerKilled }) {
    bool kill_server = end == End::ServerKilled;
    SCOPED_TRACE(int(end));
    testenv::Xvfb server("640x700x24");
    ASSERT_TRUE(server.running());
    OpenError error;
    X11Options options;
    options.display_name = server.display();
    std::unique_ptr<X11Display> display = X11Display::open(options, error);
    ASSERT_NE(display, nullptr) << error.message;
    if (kill_server) {
      server.kill_now();
    } else if (end == End::ClientKilled) {
      Client client(server.display()); // as xkill does: the server ends our connection
      xcb_kill_client(client.c, display->device_window());
      client.sync();
    } else if (end == End::Destroyed) {
      Client client(server.display()); // as xkill or a forced close does
      xcb_destroy_window(client.c, display->device_window());
      client.sync();
    } else {
      Client client(server.display());
      xcb_client_message_event_t message {};
      message.response_type = XCB_CLIENT_MESSAGE;
      message.format = 32;
      message.window = display->device_window();
      message.type = display->connection().atom("WM_PROTOCOLS");
      message.data.data32[0] = display->connection().atom("WM_DELETE_WINDOW");
      xcb_send_event(client.c, 0, display->device_window(), 0, reinterpret_cast<const char*>(&message));
      client.sync();
    }
    Recorder sink;
    pump(*display, sink, [&] { return !sink.events.empty(); });
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].kind, InputKind::FocusLost) << "the program loses the activation first";
    EXPECT_EQ(sink.events[1].kind, InputKind::PowerOff);
    EXPECT_EQ(display->wait_for_input(std::nullopt, sink), WaitResult::Exhausted);
    EXPECT_EQ(display->display_lost(), kill_server);
    EXPECT_EQ(display->connection_killed(), end == End::ClientKilled);
    const char* says = kill_server ? "went away" : end == End::ClientKilled ? "at another client's request" : "closed";
    EXPECT_NE(display->exhausted_message().find(says), std::string::npos) << display->exhausted_message();
    ScreenRect all[] = { { 0, 0, 240, 320 } };
    display->present(all); // nothing there to show it: no crash, no hang
  }
}

// Desktop mode: the device's screen is the X screen, its first contents the
// desktop; a top-level window becomes a marked X window over the desktop
// that shows the device's pixels, and when it goes the desktop is back.
// The desktop's image comes while the program starts; the screen's first
// use waits for it, however large the screen (the rows the server writes
// last are checked).
TEST(X11DisplayDesktop, TheScreenHoldsTheDesktopAtItsFirstUse)
{
  REQUIRE_XVFB();
  testenv::Xvfb server("3840x2160x24");
  ASSERT_TRUE(server.running());
  Client client(server.display());
  uint32_t colour = 0x5a3c1e;
  xcb_change_window_attributes(client.c, client.screen->root, XCB_CW_BACK_PIXEL, &colour);
  xcb_clear_area(client.c, 0, client.screen->root, 0, 0, 0, 0);
  client.sync();
  for (int run = 0; run < 3; ++run) {
    OpenError error;
    X11Options options;
    options.mode = Mode::Desktop;
    options.display_name = server.display();
    std::unique_ptr<X11Display> display = X11Display::open(options, error);
    ASSERT_NE(display, nullptr) << error.message;
    EXPECT_EQ(display->layout().width, 3840);
    Framebuffer& fb = display->framebuffer();
    for (int y : { 0, 2159 })
      for (int x : { 0, 1920, 3839 }) {
        uint32_t v = 0;
        std::memcpy(&v, fb.pixels + size_t(y) * size_t(fb.stride) + size_t(x) * 4, 4);
        ASSERT_EQ(v & 0xffffff, colour) << "at " << x << ", " << y << " in run " << run;
      }
  }
}

// Desktop mode: the device's screen is the X screen, its first contents the
// desktop; a top-level window becomes a marked X window over the desktop
// that shows the device's pixels, and when it goes the desktop is back.
TEST(X11DisplayDesktop, WindowsOverTheDesktopMarkedForOtherProcesses)
{
  REQUIRE_XVFB();
  // The two depths lead to the two framebuffer formats, Xrgb8888 and Rgb565.
  for (const char* screen : { "320x240x24", "320x240x16" }) {
    SCOPED_TRACE(screen);
    testenv::Xvfb server(screen);
    ASSERT_TRUE(server.running());
    Client client(server.display());
    // A known desktop: the root's background is a pattern.
    bool deep = std::string(screen).ends_with("24");
    xcb_pixmap_t pattern = xcb_generate_id(client.c);
    xcb_create_pixmap(client.c, client.screen->root_depth, pattern, client.screen->root, 320, 240);
    xcb_gcontext_t gc = xcb_generate_id(client.c);
    xcb_create_gc(client.c, gc, pattern, 0, nullptr);
    for (int band = 0; band < 8; ++band) {
      // Eight bands of 40 pixels fill the 320 columns with different colours. The largest factors
      // still fit their depth: 0x102030 * 8 is 0x810180, and 0x0841 * 22 is 0xB596.
      uint32_t colour = deep ? 0x102030u * uint32_t(band + 1) : 0x0841u * uint32_t(band * 3 + 1);
      xcb_change_gc(client.c, gc, XCB_GC_FOREGROUND, &colour);
      xcb_rectangle_t r { int16_t(band * 40), 0, 40, 240 };
      xcb_poly_fill_rectangle(client.c, pattern, gc, 1, &r);
    }
    xcb_change_window_attributes(client.c, client.screen->root, XCB_CW_BACK_PIXMAP, &pattern);
    // Setting the background does not repaint the root by itself. Zero width and height extend the
    // clearing to the far edges.
    xcb_clear_area(client.c, 0, client.screen->root, 0, 0, 0, 0);
    client.sync();
    // Taken before the display opens, this is the reference for the device's first contents, for
    // the surroundings of the square and for the final state.
    std::vector<uint32_t> desktop = client.read(client.screen->root, 320, 240);

    OpenError error;
    X11Options options;
    options.mode = Mode::Desktop;
    options.display_name = server.display();
    std::unique_ptr<X11Display> display = X11Display::open(options, error);
    ASSERT_NE(display, nullptr) << error.message;
    Framebuffer& fb = display->framebuffer();
    ASSERT_EQ(fb.width, 320);
    ASSERT_EQ(fb.height, 240);
    EXPECT_EQ(fb.format, deep ? ScreenFormat::Xrgb8888 : ScreenFormat::Rgb565);
    EXPECT_EQ(display->transport(), Transport::SharedMemory);
    // Returns the pixel as stored, without widening 565, because the values read from a 16-bit
    // root are compared in that form too.
    auto pixel = [&](int x, int y) {
      uint32_t v = 0;
      std::memcpy(&v, fb.pixels + y * fb.stride + x * (deep ? 4 : 2), deep ? 4 : 2);
      return deep ? v & 0xffffff : v;
    };
    // Steps of 7 along one row land in each of the 40-pixel bands.
    for (int x = 0; x < 320; x += 7)
      ASSERT_EQ(pixel(x, 100), desktop[100 * 320 + size_t(x)]) << "the snapshot at " << x;

    // The 42 is the device's handle for the window, and the later calls use it to find and destroy
    // the matching X window.
    TopLevelWindow main { 42, u"Vitrelo", u"Vitrelo", { 0, 0, 320, 240 }, true };
    display->window_changed(main);
    xcb_window_t x_window = display->x_window_of(42);
    ASSERT_NE(x_window, 0u);
    wait_viewable(client, x_window);
    // The device draws a square; the X screen shows it over the desktop.
    for (int y = 50; y < 60; ++y)
      std::memset(fb.pixels + y * fb.stride + 100 * (deep ? 4 : 2), 0xff, 10 * (deep ? 4 : 2));
    ScreenRect square[] = { { 100, 50, 110, 60 } };
    display->present(square);
    sync(*display);
    std::vector<uint32_t> shown = client.read(client.screen->root, 320, 240);
    // Column 105 of row 55 lies inside the square, and column 99 is the first one outside its left
    // edge.
    EXPECT_EQ(shown[55 * 320 + 105], deep ? 0xffffffu : 0xffffu);
    EXPECT_EQ(shown[55 * 320 + 99], desktop[55 * 320 + 99]) << "the rest shows the desktop as it was at launch";

    // The pointer is hidden over the window while the stylus is down, as
    // the handheld shows none, and back after the lift.
    auto cursor_size = [&] {
      // XFixes expects a client to state its version before it uses other requests, so the reply
      // is fetched and dropped.
      xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(client.c, xcb_xfixes_query_version(client.c, 4, 0), nullptr);
      std::free(version);
      xcb_xfixes_get_cursor_image_reply_t* image = xcb_xfixes_get_cursor_image_reply(client.c, xcb_xfixes_get_cursor_image(client.c), nullptr);
      int pixels = image ? image->width * image->height : -1;
      bool blank = image && pixels == 1 && *xcb_xfixes_get_cursor_image_cursor_image(image) == 0;
      std::free(image);
      return blank ? 0 : pixels;
    };
    {
      // A recorder of its own keeps the stylus events out of the exact count in the focus check
      // further down.
      Recorder pointer;
      client.fake(XCB_MOTION_NOTIFY, 0, 150, 120);
      client.fake(XCB_BUTTON_PRESS, 1);
      client.sync();
      // The cursor can change only once the display has handled the press, and the sync after it
      // makes sure the server has applied the change before the client asks.
      pump(*display, pointer, [&] { return !pointer.events.empty(); });
      sync(*display);
      EXPECT_EQ(cursor_size(), 0) << "no pointer while the stylus is down";
      client.fake(XCB_BUTTON_RELEASE, 1);
      client.sync();
      pump(*display, pointer, [&] { return pointer.events.size() >= 2; });
      sync(*display);
      // More than one pixel rules out both the blank cursor and the -1 of a failed query.
      EXPECT_GT(cursor_size(), 1) << "the pointer is back after the lift";
    }

    // Another process finds it by class (any case) and title.
    Connection* other = nullptr;
    OpenError other_error;
    // A second connection plays the other process, finding the window through the server alone.
    std::unique_ptr<Connection> finder = Connection::open(server.display(), other_error);
    ASSERT_NE(finder, nullptr);
    other = finder.get();
    std::u16string klass = u"VITRELO", title = u"Vitrelo", wrong = u"Other";
    EXPECT_EQ(find_marked_window(*other, &klass, &title, 0), std::optional<xcb_window_t>(x_window));
    // A null title leaves only the class to match.
    EXPECT_EQ(find_marked_window(*other, &klass, nullptr, 0), std::optional<xcb_window_t>(x_window));
    EXPECT_EQ(find_marked_window(*other, &klass, &wrong, 0), std::nullopt);
    // The same class and title matched just above, so what rules the window out here is that it
    // belongs to this process.
    EXPECT_EQ(display->find_foreign_window(&klass, &title), std::nullopt) << "its own process's windows are not foreign";

    // Another client takes the focus: the program loses the activation.
    Recorder sink;
    // The window must hold the focus before it can lose it. Gaining it must record nothing, since
    // the sink is expected to hold a single event afterwards.
    pump(*display, sink, [&] { // handles the map: the window takes the focus
      xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(client.c, xcb_get_input_focus(client.c), nullptr);
      bool ours = focus && focus->focus == x_window;
      std::free(focus);
      return ours;
    });
    xcb_window_t intruder = xcb_generate_id(client.c);
    // Override-redirect maps the window without a window manager's say, so it is viewable when the
    // focus request behind it is handled. The server refuses the focus to a window that is not.
    uint32_t override_redirect = 1;
    xcb_create_window(client.c, XCB_COPY_FROM_PARENT, intruder, client.screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        client.screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &override_redirect);
    xcb_map_window(client.c, intruder);
    xcb_set_input_focus(client.c, XCB_INPUT_FOCUS_POINTER_ROOT, intruder, XCB_CURRENT_TIME);
    client.sync();
    pump(*display, sink, [&] { return !sink.events.empty(); });
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].kind, InputKind::FocusLost);
    // Has to go before the last comparison, as it covers 10 x 10 pixels in the corner of the root.
    xcb_destroy_window(client.c, intruder);

    display->window_destroyed(42);
    sync(*display);
    // Compares the whole screen, so a leftover window or an area that was not repainted would
    // show.
    EXPECT_EQ(client.read(client.screen->root, 320, 240), desktop) << "the desktop is as it was";
  }
}

}
