/*
 * Passes stylus and key steps straight to the input injection calls, with no queue of its own, in
 * the order the test makes them.
 */
#include "tests/support/stylus_input.h"

#include "platform/user/input.h"

namespace testenv {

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
