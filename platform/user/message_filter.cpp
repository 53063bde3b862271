/*
 * Tests a message's target window against the filter; a specific filter window never matches a
 * message posted to none.
 */
#include "platform/user/message_filter.h"

#include "platform/user/window_tree.h"

namespace user {

bool MessageFilter::accepts_window(HWND target) const
{
  if (!window)
    return true;
  if (window == reinterpret_cast<HWND>(intptr_t(-1)))
    return target == nullptr;
  return target && tree().is_within(target, window);
}

}
