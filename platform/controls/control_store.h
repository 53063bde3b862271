// Each control's own record, found by its window. A record whose window has
// gone (also without its last messages, as at a process's end) is dropped
// the next time a control of that kind is made.
#pragma once

#include "platform/win32/user.h"

#include <map>

namespace controls {

template <typename Record>
class ControlStore {
public:
  Record& create(HWND window)
  {
    std::erase_if(m_records, [](const auto& entry) { return !IsWindow(entry.first); });
    return m_records[window] = Record {};
  }
  Record* find(HWND window)
  {
    auto found = m_records.find(window);
    return found == m_records.end() ? nullptr : &found->second;
  }
  void forget(HWND window) { m_records.erase(window); }

private:
  std::map<HWND, Record> m_records;
};

}
