// The check that lines appear in a log in a given order, each after the one
// before it; the failure names the missing line and shows the log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace testenv {

inline void expectLinesInOrder(const std::string& log, const std::vector<std::string_view>& lines)
{
  size_t at = 0;
  for (std::string_view line : lines) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing, in order: " << line << "\nlog:\n" << log;
    at = found + line.size();
  }
}

}
