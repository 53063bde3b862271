/*
 * Feeds a modal loop from a queue of actions: each wait takes one action and runs it, and the
 * built-in actions inject key, character or stylus events.
 */
#include "tests/support/scripted_input.h"

#include "platform/user/input.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

namespace testenv {
namespace {

void press(UINT virtualKey)
{
  user::inject_key(virtualKey, true);
  user::inject_key(virtualKey, false);
}

}

ScriptedInput::ScriptedInput() : ScriptedInput([] { press(VK_ESCAPE); }) {}

ScriptedInput::ScriptedInput(std::function<void()> fallback) : m_fallback(std::move(fallback)) {}

void ScriptedInput::type(const std::u16string& text)
{
  for (char16_t ch : text)
    add([ch] { user::inject_char(ch); });
}

void ScriptedInput::key(UINT virtualKey)
{
  add([virtualKey] { press(virtualKey); });
}

void ScriptedInput::tap(int x, int y)
{
  add([x, y] {
    user::inject_stylus(user::StylusAction::Down, x, y);
    user::inject_stylus(user::StylusAction::Up, x, y);
  });
}

std::optional<bool> ScriptedInput::run_until_input(std::optional<device::Milliseconds>)
{
  if (m_actions.empty()) {
    ADD_FAILURE() << "a dialog is still open after the test's input";
    m_fallback();
    return true;
  }
  std::function<void()> action = std::move(m_actions.front());
  // Removed before it runs, so that a nested modal loop opened by the action goes on with the next
  // one instead of repeating this one.
  m_actions.pop_front();
  action();
  return true;
}

}
