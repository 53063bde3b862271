/*
 * Starts X servers and other programs as child processes and kills those still running when their
 * owner object ends. spawn prepares the child's descriptors and environment, wait_for polls for
 * its exit, and both classes build on the two. Xvfb tries display numbers until a server reports
 * that it is ready.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace testenv {
namespace {

// Returns the child's pid, or -1 when fork fails. Of the descriptors from 3 to 255 only keep_fd
// stays open in the child, and -1 keeps none.
pid_t spawn(const std::vector<std::string>& argv, const std::string& display, int keep_fd, const std::vector<std::string>& environment = {},
    const std::string& error_file = "")
{
  pid_t pid = fork();
  if (pid != 0)
    return pid;
  if (!display.empty())
    setenv("DISPLAY", display.c_str(), 1);
  // putenv stores the pointer itself, so the strings must live until execvp replaces the process.
  for (const std::string& variable : environment)
    putenv(const_cast<char*>(variable.c_str()));
  int devnull = open("/dev/null", O_RDWR);
  dup2(devnull, 0);
  dup2(devnull, 1);
  if (!error_file.empty())
    dup2(open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
  else if (!std::getenv("VITRELO_TEST_X_VERBOSE"))
    dup2(devnull, 2);
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keep_fd)
      close(fd);
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only when execvp fails; _exit skips the exit handlers and the buffered output copied
  // from the test process.
  _exit(127);
}

// Checks at least once, even with a timeout of 0. Gives -1, leaving status untouched, on a timeout
// or when waitpid fails.
int wait_for(pid_t pid, int timeout_ms, int& status)
{
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int raw = 0;
    pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid) {
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return status;
    }
    if (done < 0 || std::chrono::steady_clock::now() >= until)
      return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& display, const std::vector<std::string>& environment,
    const std::string& error_file)
    : m_pid(spawn(argv, display, -1, environment, error_file))
{
}

bool ChildProcess::running() { return wait(0) < 0; }

ChildProcess::~ChildProcess() { kill_now(); }

// Once a status is stored neither waitpid nor kill is called again, because the system may give a
// reaped pid to another process.
int ChildProcess::wait(int timeout_ms)
{
  if (m_pid > 0 && m_status < 0 && wait_for(m_pid, timeout_ms, m_status) >= 0)
    return m_status;
  return m_status;
}

void ChildProcess::kill_now()
{
  if (m_pid > 0 && m_status < 0) {
    ::kill(m_pid, SIGKILL);
    wait_for(m_pid, 5000, m_status);
  }
}

// Display numbers are chosen at random from a high range and the server
// listens only on its socket file: other servers on the machine (another
// user's, or a test run of another checkout) may hold the low numbers or
// an abstract socket of the same number.
Xvfb::Xvfb(const std::string& screen, const std::vector<std::string>& extra)
{
  static std::mt19937 random(uint32_t(getpid()) * 2654435761u + uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 20 && m_display.empty(); ++attempt) {
    // Draws from 200 to 9199, below the range unusedDisplay searches.
    int number = 200 + int(random() % 9000);
    if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
      continue;
    int ready[2];
    if (pipe(ready) != 0)
      return;
    std::vector<std::string> argv { "Xvfb", ":" + std::to_string(number), "-displayfd", std::to_string(ready[1]), "-screen", "0", screen, "-nolisten", "tcp",
      "-nolisten", "local", "-noreset" };
    argv.insert(argv.end(), extra.begin(), extra.end());
    m_pid = spawn(argv, "", ready[1]);
    // Without closing the parent's copy of the write end, read would not see the end of file when
    // the server dies before writing.
    close(ready[1]);
    // Xvfb writes its display number on the descriptor once it accepts
    // clients, and closes it without a word when it cannot start.
    std::string written;
    pollfd wait { ready[0], POLLIN, 0 };
    char buffer[16];
    while (poll(&wait, 1, 10000) == 1) {
      ssize_t got = read(ready[0], buffer, sizeof buffer);
      if (got <= 0)
        break;
      written.append(buffer, size_t(got));
      if (written.find('\n') != std::string::npos)
        break;
    }
    close(ready[0]);
    if (written.find('\n') != std::string::npos) {
      m_number = number;
      m_display = ":" + std::to_string(number);
    } else {
      // m_number is assigned only on success, so a failed attempt does not remove lock or socket
      // files that another server may hold.
      kill_now();
    }
  }
}

Xvfb::~Xvfb() { kill_now(); }

void Xvfb::kill_now()
{
  if (m_pid <= 0)
    return;
  ::kill(m_pid, SIGKILL);
  int status = 0;
  wait_for(m_pid, 5000, status);
  // Makes a second call, such as the destructor's, return at once.
  m_pid = -1;
  // Killed, the server leaves its lock and socket behind.
  if (m_number >= 0) {
    // The error_code overloads report a missing file without throwing, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove("/tmp/.X" + std::to_string(m_number) + "-lock", ignored);
    std::filesystem::remove("/tmp/.X11-unix/X" + std::to_string(m_number), ignored);
  }
}

bool Xvfb::installed()
{
  for (const char* dir : { "/usr/bin", "/usr/local/bin" })
    if (std::filesystem::exists(std::filesystem::path(dir) / "Xvfb"))
      return true;
  return false;
}

std::string unusedDisplay()
{
  for (int number = 9500; number < 9999; ++number)
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) && !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
      return ":" + std::to_string(number);
  return ":9999";
}

}
