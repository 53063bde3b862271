// Input for the loops a test runs into (pop-up menus, dialogs): each time a
// loop waits, the next step runs; it should deliver some input. With no
// step left, a wait with a deadline lets time reach it and one without ends
// the test's device with a message.
#pragma once

#include "platform/device/device.h"

#include <deque>
#include <optional>
#include <functional>

namespace testenv {

class ScriptedInput final : public device::InputSource {
public:
  ScriptedInput() { device::set_input_source(this); }
  ~ScriptedInput() override { device::set_input_source(nullptr); }
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  void then(std::function<void()> step) { m_steps.push_back(std::move(step)); }
  bool finished() const { return m_steps.empty(); }

  std::optional<bool> run_until_input(std::optional<device::Milliseconds> deadline_ms) override;

private:
  std::deque<std::function<void()>> m_steps;
};

// A tap (down and up) at a screen point, and the stylus alone.
void tapAt(int x, int y);
void stylusDown(int x, int y);
void stylusMove(int x, int y);
void stylusUp(int x, int y);
// A key pressed and released.
void pressKey(unsigned virtualKey);

}
