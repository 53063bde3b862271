// The record of a BUTTON window, whichever kind its style makes it.
#pragma once

#include "platform/controls/push_tracker.h"
#include "platform/user/window_record.h"
#include "platform/win32/commctrl.h"

namespace controls {

struct ButtonState : user::WindowRecord {
  HFONT font { nullptr };
  PushTracker push;
  bool highlighted { false }; // BM_SETSTATE
  UINT check { BST_UNCHECKED };
};

}
