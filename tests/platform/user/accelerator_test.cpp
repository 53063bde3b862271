// Key presses that match the program's accelerator table become WM_COMMAND.
#include "user_fixture.h"

#include "platform/kernel/module.h"
#include "platform/win32/resources.h"
#include "res/embedded.h"

namespace usertest {
namespace {

// Each row presses its modifier keys, lets settle() process them, passes a hand-built key message
// to TranslateAcceleratorW and counts the WM_COMMAND entries in the window's log. The count is
// exact, so each row also releases its keys and settles again before the next one starts.
constexpr WORD ABOUT_COMMAND = 40003;
constexpr WORD END_COMMAND = 1;

TEST_F(UserTest, AcceleratorsMatchTheKeyWithExactlyItsModifiers)
{
  // A function-local static, so the module is registered once per process even when the test is
  // repeated.
  static HINSTANCE instance = kernel::register_program_module(vitrelo_resource_data(), vitrelo_resource_size());
  HACCEL table = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(3));
  ASSERT_NE(table, nullptr);
  HWND window = make_window({ 0, 0, 100, 100 });
  struct {
    std::vector<UINT> held;
    UINT message;
    UINT key;
    int command; // 0: not translated
  } cases[] = {
    { { VK_CONTROL }, WM_KEYDOWN, 'A', ABOUT_COMMAND },
    { { VK_CONTROL }, WM_KEYDOWN, 'Q', END_COMMAND },
    { {}, WM_KEYDOWN, 'A', 0 },
    { { VK_CONTROL, VK_SHIFT }, WM_KEYDOWN, 'A', 0 },
    { { VK_CONTROL }, WM_KEYUP, 'A', 0 },
  };
  for (const auto& c : cases) {
    for (UINT key : c.held)
      user::inject_key(key, true);
    settle(); // the key state follows the retrieved messages
    MSG msg { window, c.message, c.key, 1, 0, {} };
    EXPECT_EQ(TranslateAcceleratorW(window, table, &msg), c.command ? 1 : 0) << c.key;
    std::vector<Logged> commands;
    for (const Logged& entry : message_log()) {
      if (entry.message == WM_COMMAND)
        commands.push_back(entry);
    }
    ASSERT_EQ(commands.size(), c.command ? 1u : 0u);
    if (c.command) {
      // The high word 1 marks an accelerator as the source; for 40003 the whole value is
      // 0x00019C43.
      EXPECT_EQ(commands[0].wparam, MAKEWPARAM(c.command, 1));
    }
    for (UINT key : c.held)
      user::inject_key(key, false);
    settle();
  }
  // With a null table there is nothing to match, so the answer is 0.
  MSG msg { window, WM_KEYDOWN, 'A', 1, 0, {} };
  EXPECT_EQ(TranslateAcceleratorW(window, nullptr, &msg), 0);
}

}
}
