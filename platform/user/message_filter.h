// Which messages a GetMessageW or PeekMessageW call asks for.
#pragma once

#include "platform/win32/user.h"

namespace user {

struct MessageFilter {
  HWND window { nullptr }; // none: any; (HWND)-1: messages posted to no window only
  UINT first { 0 };        // 0 and 0: every message
  UINT last { 0 };

  bool accepts_window(HWND target) const;
  bool accepts_message(UINT message) const { return (first == 0 && last == 0) || (message >= first && message <= last); }
  bool accepts(const MSG& msg) const { return accepts_window(msg.hwnd) && accepts_message(msg.message); }
};

enum class Removal { Keep, Remove };

}
