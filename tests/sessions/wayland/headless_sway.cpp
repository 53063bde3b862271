/*
 * Starts a private sway for a test and takes it down again. The constructor builds a runtime
 * folder with a cursor theme and a config, hands it to an unprivileged user, launches sway there
 * and waits for its socket to appear. That socket's name is the sign of success: each early return
 * leaves it empty, so running() is false and callers must check it before connecting. Clients and
 * grim reach the compositor through the same folder and socket name. The destructor kills the
 * process, then deletes the folder.
 */
#include "tests/sessions/wayland/headless_sway.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

namespace testenv {
namespace {

// The setpriv arguments below spell out the same number; the two must agree, or sway could not use
// its 0700 folder.
constexpr uid_t NOBODY = 65534;

void put32(std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); }

// An Xcursor file of one transparent pixel: the pixman renderer draws the
// pointer into the frames, and the comparisons must not see it.
void write_invisible_cursor(const std::filesystem::path& path)
{
  std::ofstream out(path, std::ios::binary);
  out.write("Xcur", 4);
  // The header takes 16 bytes and the single table entry 12, which gives the image offset of 28
  // written below.
  put32(out, 16);
  put32(out, 0x10000);
  put32(out, 1); // one table entry
  put32(out, 0xfffd0002);
  // The nominal size matches the 24 in the config's xcursor_theme line.
  put32(out, 24);
  put32(out, 28); // the image chunk follows the table
  // Nine values make up the 36-byte chunk header, with width and height 1; the tenth is the pixel,
  // zero in alpha and colour.
  for (uint32_t v : { 36u, 0xfffd0002u, 24u, 1u, 1u, 1u, 0u, 0u, 0u, 0u })
    put32(out, v);
}

}

bool HeadlessSway::installed() { return access("/usr/bin/sway", X_OK) == 0 && access("/usr/bin/grim", X_OK) == 0; }

HeadlessSway::HeadlessSway(int width, int height, int scale, const std::vector<std::string>& extra_config, int outputs)
{
  // mkdtemp() replaces the X's in place, so this has to be a writable array.
  char pattern[] = "/tmp/vitrelo-sway-XXXXXX";
  if (!mkdtemp(pattern))
    return;
  // Stored as soon as the folder exists, so the destructor removes it even when a later step
  // returns early.
  m_runtime_dir = pattern;
  std::filesystem::path root(m_runtime_dir);
  for (const char* name : { "default", "left_ptr" }) {
    std::filesystem::create_directories(root / "icons/invisible/cursors");
    write_invisible_cursor(root / "icons/invisible/cursors" / name);
  }
  std::ofstream config(root / "config");
  config << "xwayland disable\n"
         << "output HEADLESS-1 mode " << width << "x" << height << " scale " << scale << "\n"
         << "seat seat0 xcursor_theme invisible 24\n";
  if (outputs > 1)
    config << "output HEADLESS-1 pos 0 0\n";
  // Positions are in scaled units: with width 640 the second output starts at 640 for scale 1, but
  // at 320 for scale 2.
  for (int output = 2; output <= outputs; ++output)
    config << "output HEADLESS-" << output << " mode " << width << "x" << height << " scale " << scale << " pos " << (output - 1) * width / scale
           << " 0\n";
  for (const std::string& line : extra_config)
    config << line << "\n";
  // Closing flushes the config to disk before sway reads it.
  config.close();
  // The iterator visits what is inside the folder but not the folder itself, which is why that
  // gets its own chown next.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (chown(entry.path().c_str(), NOBODY, NOBODY) != 0)
      return;
  if (chown(m_runtime_dir.c_str(), NOBODY, NOBODY) != 0 || chmod(m_runtime_dir.c_str(), 0700) != 0)
    return;
  m_process = std::make_unique<ChildProcess>(
      std::vector<std::string> { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sway", "-c", (root / "config").string() }, "",
      std::vector<std::string> { "XDG_RUNTIME_DIR=" + m_runtime_dir, "HOME=" + m_runtime_dir, "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
        "WLR_LIBINPUT_NO_DEVICES=1", "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs), "WAYLAND_DISPLAY=", "DISPLAY=", "XCURSOR_PATH=" + (root / "icons").string() },
      (root / "sway.log").string());
  // Gives up after about 10 seconds of sleeping, or at once when sway has exited.
  for (int waited = 0; waited < 10000 && m_process->running(); waited += 20) {
    // The is_socket() test skips the lock file that sits beside the socket under a similar name.
    for (const auto& entry : std::filesystem::directory_iterator(root))
      if (entry.path().filename().string().rfind("wayland-", 0) == 0 && entry.is_socket())
        m_socket = entry.path().filename().string();
    if (!m_socket.empty())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

HeadlessSway::~HeadlessSway()
{
  kill_now();
  if (!m_runtime_dir.empty()) {
    // With an error code remove_all() reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_runtime_dir, ignored);
  }
}

void HeadlessSway::kill_now()
{
  // There is no process if the constructor returned early. A test may also have called this before
  // the destructor does.
  if (m_process)
    m_process->kill_now();
}

std::vector<std::string> HeadlessSway::client_environment() const
{
  return { "XDG_RUNTIME_DIR=" + m_runtime_dir, "WAYLAND_DISPLAY=" + m_socket, "DISPLAY=", "XCURSOR_PATH=" + m_runtime_dir + "/icons",
    "XCURSOR_THEME=invisible" };
}

bool HeadlessSway::grab(const std::string& png, const std::string& output) const
{
  // With an output given, the command becomes `grim -o HEADLESS-2 out.png`; the options go in
  // ahead of the file name.
  std::vector<std::string> argv { "grim", png };
  if (!output.empty())
    argv.insert(argv.begin() + 1, { "-o", output });
  ChildProcess grim(argv, "", client_environment());
  return grim.wait(10000) == 0;
}

}
