// The device's display: where the screen's pixels are shown and where the
// user's input and the clock come from. The headless display keeps the
// screen in memory and takes its input and time from an input source (a
// script); the X11 display shows the screen on a real X server. Nothing
// above the device knows which one runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace device {

enum class ScreenFormat { Rgb565, Xrgb8888 };

// The screen's pixels: rows top-down, `stride` bytes apart.
struct Framebuffer {
  int width { 0 };
  int height { 0 };
  ScreenFormat format { ScreenFormat::Rgb565 };
  int stride { 0 };
  uint8_t* pixels { nullptr };
  // Another process reads the pixels after each present (an X server,
  // from shared memory): they are seldom in this process's caches.
  bool shared { false };
};

using Milliseconds = uint64_t;

// A rectangle of screen pixels, right and bottom exclusive.
struct ScreenRect {
  int left { 0 };
  int top { 0 };
  int right { 0 };
  int bottom { 0 };
  bool empty() const { return right <= left || bottom <= top; }
  bool operator==(const ScreenRect&) const = default;
};

// One piece of user input, in screen pixels and the platform's key codes.
enum class InputKind {
  StylusDown,
  StylusMove,
  StylusUp,
  KeyDown,        // code: virtual key
  KeyUp,          // code: virtual key
  Character,      // code: one UTF-16 unit
  HardwareButton, // code: 1 to 5
  FocusLost,      // another window of the host took the focus
  PowerOff,       // the display was closed: the device is switched off
};

struct InputEvent {
  InputKind kind { InputKind::StylusMove };
  int x { 0 };
  int y { 0 };
  uint32_t code { 0 };
};

// Where a display hands the input it reads (the window system implements it).
class InputSink {
public:
  virtual ~InputSink() = default;
  virtual void deliver(const InputEvent& event) = 0;
};

enum class WaitResult {
  InputDelivered, // at least one event went to the sink
  TimedOut,       // the deadline passed with no input
  Exhausted,      // no more input will ever come (the script ended, the display went away)
};

// A top-level window of the platform as a display with real windows of its
// own may show it (the X11 display marks its X windows with class and title).
struct TopLevelWindow {
  uintptr_t id { 0 };
  std::u16string class_name;
  std::u16string title;
  ScreenRect rect;
  bool visible { false };
};

class Display {
public:
  virtual ~Display() = default;

  // The screen's memory, which the graphics engine draws into; valid for
  // the display's life.
  virtual Framebuffer& framebuffer() = 0;
  // The same without waiting for its first contents: for its size, format
  // and place alone. A desktop's screen may still be on its way from the
  // display server then; framebuffer() waits for it.
  virtual const Framebuffer& layout() { return framebuffer(); }

  // Shows the pixels written in these rectangles since the last present.
  virtual void present(std::span<const ScreenRect> written) = 0;

  // Device time in milliseconds: virtual on the headless display, the real
  // clock on a live one.
  virtual Milliseconds now_ms() const = 0;

  // Gives the sink whatever input arrives, until some was delivered or
  // device time reaches the deadline (none: wait for input however long).
  virtual WaitResult wait_for_input(std::optional<Milliseconds> deadline_ms, InputSink& sink) = 0;

  // Why the input was exhausted, for the message of whoever ends the run.
  virtual std::string exhausted_message() const { return "device: the input ended while the program was still running"; }

  // Top-level windows of this process, as they come, change and go; a
  // display without windows of its own ignores them.
  virtual void window_changed(const TopLevelWindow&) {}
  virtual void window_destroyed(uintptr_t) {}

  // Top-level windows of other processes that share this display (FindWindowW
  // looks there when the process has no match of its own): an id for
  // activate_foreign_window, or none. A null pointer matches any class or
  // title. A display of one process has none.
  virtual std::optional<uintptr_t> find_foreign_window(const std::u16string*, const std::u16string*) { return std::nullopt; }
  // Brings that window forward and gives it the focus.
  virtual bool activate_foreign_window(uintptr_t) { return false; }
};

}
