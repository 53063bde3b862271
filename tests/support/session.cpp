/*
 * Runs the device tool as a child process in the session's own folder and gathers its exit code,
 * peak memory, log and error text. Only the constructor empties the folder, so a second run of the
 * same Session meets the device files the first one left.
 */
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

Session::Session(const std::string& name)
    : m_folder(std::filesystem::path(VITRELO_TEST_TMP) / "sessions" / (name + "-" + std::to_string(getpid())))
{
  std::filesystem::remove_all(m_folder);
  std::filesystem::create_directories(m_folder);
}

SessionResult Session::run(const std::string& script, const std::vector<std::string>& options) const
{
  std::filesystem::path scriptPath = m_folder / "session.script";
  std::ofstream(scriptPath) << script;
  std::filesystem::path logPath = m_folder / "device.log";
  std::filesystem::path errorPath = m_folder / "stderr.txt";

  std::vector<std::string> arguments { VITRELO_DEVICE_EXE, "--device", deviceFolder().string(), "--script",
    scriptPath.string(), "--log", logPath.string() };
  arguments.insert(arguments.end(), options.begin(), options.end());

  pid_t child = fork();
  if (child == 0) {
    // Relative names in the script then land in the folder where shot looks for them.
    if (chdir(m_folder.c_str()) != 0)
      _exit(127);
    FILE* errors = std::freopen(errorPath.c_str(), "w", stderr);
    (void)errors;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 also returns the resource usage of this one child; Linux gives ru_maxrss in kilobytes.
  wait4(child, &status, 0, &usage);
  SessionResult result;
  result.maxResidentKb = usage.ru_maxrss;
  // Death by a signal is reported as 128 plus its number: SIGKILL, 9, gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.log = readText(logPath);
  result.errors = readText(errorPath);
  return result;
}

device::Image Session::shot(const std::string& name) const
{
  device::ImageReadResult read = device::read_image_file(m_folder / name);
  EXPECT_TRUE(read) << name << ": " << read.error;
  return read.image;
}

std::string readText(const std::filesystem::path& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}
