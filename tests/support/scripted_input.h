// Input for a program's modal loops in a test: one action each time the
// loop waits. When the actions run out the test fails and the fallback runs
// (closing the dialog), so a test never hangs on an open dialog.
#pragma once

#include "platform/device/device.h"
#include "platform/win32/types.h"

#include <deque>
#include <functional>
#include <string>

namespace testenv {

class ScriptedInput final : public device::InputSource {
public:
  // Default fallback: the Escape key.
  ScriptedInput();
  explicit ScriptedInput(std::function<void()> fallback);

  void add(std::function<void()> action) { m_actions.push_back(std::move(action)); }
  // One action per character typed.
  void type(const std::u16string& text);
  // A key pressed and released.
  void key(UINT virtualKey);
  // The stylus down and up at a screen point.
  void tap(int x, int y);

  size_t left() const { return m_actions.size(); }

  std::optional<bool> run_until_input(std::optional<device::Milliseconds> deadline_ms) override;

private:
  std::deque<std::function<void()>> m_actions;
  std::function<void()> m_fallback;
};

// Installs an input source for one scope.
class InputScope {
public:
  explicit InputScope(device::InputSource& source) { device::set_input_source(&source); }
  ~InputScope() { device::set_input_source(nullptr); }
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;
};

}
