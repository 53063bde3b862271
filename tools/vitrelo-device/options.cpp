/*
 * Turns the command line into an Options record, or into one message saying why it cannot.
 * parse_options walks the arguments in order, handles the plain flags itself and looks up options
 * with a value in a table of names and apply functions. An apply function either stores its value
 * and returns nothing, or returns the error text, which ends the walk. Rules between options are
 * checked only after the walk, so they hold whatever order the options came in. Nothing is opened
 * or read here; file names are stored as given.
 */
#include "tools/vitrelo-device/options.h"

#include <charconv>

namespace device_tool {
namespace {

// The smallest screen holds the task bar, the input-panel button and a
// program window below the task bar.
constexpr int MIN_SCREEN_SIDE = 64;
constexpr int MAX_SCREEN_SIDE = 8192;

// Gives one side of the screen, or nothing when the text is not a plain whole number within the
// limits.
std::optional<int> parse_side(std::string_view text)
{
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so `end` must reach the end of the
  // text: "240px" reads 240 but stops at 'p' and is refused. A number too large for an int comes
  // back as an error, not as a wrapped value.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < MIN_SCREEN_SIDE
      || value > MAX_SCREEN_SIDE)
    return std::nullopt;
  return value;
}

std::optional<std::string> apply_size(const std::string& value, Options& options)
{
  // The first x splits the value: "240x320" gives "240" and "320", while "240x320x2" leaves
  // "320x2" for the height, which parse_side refuses. With no x both sides stay empty and the same
  // message covers it.
  size_t x = value.find_first_of("xX");
  std::optional<int> width = x == std::string::npos ? std::nullopt : parse_side(std::string_view(value).substr(0, x));
  std::optional<int> height = x == std::string::npos ? std::nullopt : parse_side(std::string_view(value).substr(x + 1));
  if (!width || !height)
    return "--size takes WIDTHxHEIGHT, each from " + std::to_string(MIN_SCREEN_SIDE) + " to "
        + std::to_string(MAX_SCREEN_SIDE) + ", not '" + value + "'";
  // Written only once both sides are good, so a bad height does not leave a new width behind.
  options.device.width = *width;
  options.device.height = *height;
  return std::nullopt;
}

// Compares the text itself, so "016" is refused although it is the same number.
std::optional<std::string> apply_depth(const std::string& value, Options& options)
{
  if (value == "16")
    options.device.format = device::ScreenFormat::Rgb565;
  else if (value == "32")
    options.device.format = device::ScreenFormat::Xrgb8888;
  else
    return "--depth takes 16 or 32, not '" + value + "'";
  return std::nullopt;
}

std::optional<std::string> apply_screen(const std::string& value, Options& options)
{
  options.device.screen_image = value;
  return std::nullopt;
}

std::optional<std::string> apply_folder(const std::string& value, Options& options)
{
  options.device.folder = value;
  return std::nullopt;
}

std::optional<std::string> apply_script(const std::string& value, Options& options)
{
  options.script = value;
  return std::nullopt;
}

std::optional<std::string> apply_log(const std::string& value, Options& options)
{
  options.log = value;
  return std::nullopt;
}

// Like parse_side, needs the whole value to be the number: "2.5" stops at the point and is
// refused, as are "0" and "9".
std::optional<std::string> apply_scale(const std::string& value, Options& options)
{
  int scale = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || scale < 1 || scale > 8)
    return "--scale takes a whole number from 1 to 8, not '" + value + "'";
  options.scale = scale;
  return std::nullopt;
}

// The two names are matched exactly, in lower case.
std::optional<std::string> apply_backend(const std::string& value, Options& options)
{
  if (value != "wayland" && value != "x11")
    return "--backend takes wayland or x11, not '" + value + "'";
  options.backend = value;
  return std::nullopt;
}

// An option that needs a value. With one signature for every apply function, parse_options can
// treat them alike; a returned string is the error to show, an empty optional means the value was
// stored.
struct ValueOption {
  std::string_view name;
  std::optional<std::string> (*apply)(const std::string& value, Options& options);
};

// A new option with a value needs a row here and its own lines in usage(), which is separate text.
constexpr ValueOption VALUE_OPTIONS[] = {
  { "--size", apply_size },     { "--depth", apply_depth }, { "--screen", apply_screen },
  { "--device", apply_folder }, { "--script", apply_script }, { "--log", apply_log },
  { "--scale", apply_scale },   { "--backend", apply_backend },
};

// Names match whole and with their case, so a shortened name such as "--scr" is not found. The
// pointer leads into the constant table and stays valid.
const ValueOption* find_value_option(std::string_view name)
{
  for (const ValueOption& option : VALUE_OPTIONS) {
    if (option.name == name)
      return &option;
  }
  return nullptr;
}

}

// Stops at the first error, and the options stored before it remain in the result, so a caller has
// to look at `error` first. An option given twice keeps the later value. --help does not end the
// walk: a bad argument after it still gives an error.
ParsedOptions parse_options(const std::vector<std::string>& arguments)
{
  ParsedOptions parsed;
  for (size_t i = 0; i < arguments.size() && !parsed.error; ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      parsed.options.help = true;
      continue;
    }
    if (argument == "--no-shell") {
      parsed.options.device.shell = false;
      continue;
    }
    if (argument == "--display") {
      parsed.options.display = true;
      continue;
    }
    if (argument == "--browser") {
      parsed.options.device.host_browser = true;
      continue;
    }
    // Both "--log=FILE" and "--log FILE" work. Only the first '=' splits, so "--log=a=b" gives the
    // value "a=b". Without one, `equals` is npos and the name is the whole argument.
    size_t equals = argument.find('=');
    std::string name = argument.substr(0, equals);
    const ValueOption* option = find_value_option(name);
    if (!option) {
      // A lone "-" is no option name, so it is reported as an unexpected argument.
      bool looks_like_option = argument.size() > 1 && argument[0] == '-';
      parsed.error = (looks_like_option ? "unknown option '" : "unexpected argument '") + argument + "'";
    } else if (equals != std::string::npos) {
      parsed.error = option->apply(argument.substr(equals + 1), parsed.options);
    } else if (i + 1 < arguments.size()) {
      // Takes the next argument whatever it looks like, which lets "--script -" name standard
      // input; the increment keeps the loop from reading the value as an option.
      parsed.error = option->apply(arguments[++i], parsed.options);
    } else {
      parsed.error = name + " needs a value";
    }
  }
  // These checks wait for the end of the loop because --display may follow the option that depends
  // on it: "--scale 2 --display" is as good as the reverse. Each one runs only when no error is
  // set, so the first message stands.
  if (!parsed.error && parsed.options.scale && !parsed.options.display)
    parsed.error = "--scale enlarges the window of --display; without it there is no window";
  if (!parsed.error && parsed.options.backend && !parsed.options.display)
    parsed.error = "--backend chooses the display of --display; without it there is none";
  if (!parsed.error && parsed.options.script && parsed.options.display)
    parsed.error = "--display takes its input from the display's mouse and keyboard, not from a script";
  return parsed;
}

// The limits, defaults and exit codes are spelled out in this text, so a change to a constant such
// as MAX_SCREEN_SIDE has to be repeated here.
std::string usage()
{
  return "Usage: vitrelo-device [OPTIONS]\n"
         "Runs Vitrelo on a headless device and replays a session script.\n"
         "\n"
         "Options:\n"
         "  --size WxH       screen size in pixels, 64 to 8192 each way (default 240x320)\n"
         "  --depth 16|32    screen pixel format: 16-bit 565 or 32-bit XRGB (default 16)\n"
         "  --screen IMAGE   PNG or BMP of the screen's size, shown as the home screen's background\n"
         "  --no-shell       no task bar, input-panel button or Today page: only the image\n"
         "                   (or a test pattern) fills the screen\n"
         "  --device DIR     the device folder (default $VITRELO_DEVICE, else\n"
         "                   $XDG_DATA_HOME/vitrelo/device or ~/.local/share/vitrelo/device)\n"
         "  --script FILE    the session script; - for standard input (the default)\n"
         "  --log FILE       the device log (default standard error)\n"
         "  --display        show the device in a window on the Wayland compositor\n"
         "                   ($WAYLAND_DISPLAY) when one answers, else the X display ($DISPLAY), and\n"
         "                   take its input from there, in real time, instead of a script:\n"
         "                   left button = stylus, keys = the device's keys, F1-F5 = the\n"
         "                   hardware buttons; closing the window switches the device off\n"
         "  --scale N        with --display: each device pixel is N x N screen pixels (1-8)\n"
         "  --backend wayland|x11  with --display: that display, not the one found\n"
         "  --browser        help pages the device's help viewer shows on the screen are\n"
         "                   also opened in the host's browser (xdg-open)\n"
         "  --help           this text\n"
         "\n"
         "Script lines (# starts a comment):\n"
         "  launch              start the program (once; lines before it act on the home screen)\n"
         "  down X Y | move X Y | up    the stylus touches, moves, lifts (pixels on the screen)\n"
         "  hold MS             the stylus stays still MS milliseconds\n"
         "  key [ctrl+]NAME     RETURN LEFT UP RIGHT DOWN TAB ESCAPE, a letter or digit, or a code\n"
         "  type TEXT           characters for the focus window (the rest of the line)\n"
         "  button N            hardware application button N (1 to 5)\n"
         "  command ID          WM_COMMAND ID posted to the program's main window\n"
         "  wait MS             device time passes\n"
         "  deactivate          the home screen takes the activation\n"
         "  help                the shell's Help: WM_HELP to the program's main window\n"
         "  shot FILE           the screen is written to FILE (.png or .bmp)\n"
         "\n"
         "Exit status: the program's exit code; 2 for a bad option or script line,\n"
         "or a log that cannot be written; 3 when the script ends while the program\n"
         "still runs; with --display, 0 when the window is closed, 4 when no display\n"
         "can be reached, 5 for a display depth other than 16, 24 or 32 (or a compositor\n"
         "without what the device needs), 6 when the X server or the compositor goes away.\n";
}

}
