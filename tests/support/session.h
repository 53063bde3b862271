// Runs the device tool on a script, in a folder of its own, and reads what
// it wrote.
#pragma once

#include "platform/device/image_file.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testenv {

struct SessionResult {
  int exitCode { -1 };
  std::string log;    // the device log (--log)
  std::string errors; // standard error
  long maxResidentKb { 0 }; // the run's peak memory
};

class Session {
public:
  // A new empty folder for this session under the tests' temporary folder.
  explicit Session(const std::string& name);

  const std::filesystem::path& folder() const { return m_folder; }
  std::filesystem::path deviceFolder() const { return m_folder / "device"; }
  std::filesystem::path file(const std::string& name) const { return m_folder / name; }

  // Runs vitrelo-device with these options and script. Shots named in the
  // script are relative to the session's folder.
  SessionResult run(const std::string& script, const std::vector<std::string>& options = {}) const;

  // A screenshot the script wrote.
  device::Image shot(const std::string& name) const;

private:
  std::filesystem::path m_folder;
};

// Reads a whole text file ("" when missing).
std::string readText(const std::filesystem::path& path);

}
