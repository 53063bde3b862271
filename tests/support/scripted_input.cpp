#include "tests/support/scripted_input.h"

#include "platform/user/input.h"

namespace testenv {

std::optional<bool> ScriptedInput::run_until_input(std::optional<device::Milliseconds> deadline_ms)
{
  if (m_steps.empty()) {
    if (!deadline_ms)
      return std::nullopt;
    device::advance_time_to(*deadline_ms);
    return false;
  }
  auto step = std::move(m_steps.front());
  m_steps.pop_front();
  step();
  return true;
}

void stylusDown(int x, int y) { user::inject_stylus(user::StylusAction::Down, x, y); }
void stylusMove(int x, int y) { user::inject_stylus(user::StylusAction::Move, x, y); }
void stylusUp(int x, int y) { user::inject_stylus(user::StylusAction::Up, x, y); }

void tapAt(int x, int y)
{
  stylusDown(x, y);
  stylusUp(x, y);
}

void pressKey(unsigned virtualKey)
{
  user::inject_key(virtualKey, true);
  user::inject_key(virtualKey, false);
}

}
