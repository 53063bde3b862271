// Taking the next message in the platform's order: posted messages, then the
// quit request (whatever message range was asked for), then input, then
// WM_PAINT for a visible window with something to repaint (parents before
// children), then due timers. Sent messages never wait: SendMessageW calls
// the window procedure directly.
#pragma once

#include "platform/user/message_filter.h"

namespace user {

enum class QuitAndTimers { Include, Exclude };

bool retrieve(MSG* out, const MessageFilter& filter, Removal removal, QuitAndTimers extra = QuitAndTimers::Include);

// The first visible window in paint order whose update region is not empty.
HWND window_needing_paint(const MessageFilter& filter);

}
