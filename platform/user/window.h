// The record behind a window handle.
#pragma once

#include "platform/core/geometry.h"
#include "platform/gdi/region.h"
#include "platform/user/window_record.h"
#include "platform/win32/user.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace user {

struct WindowClass;

struct Window {
  HWND handle { nullptr };
  const WindowClass* window_class { nullptr };
  WNDPROC procedure { nullptr };
  std::u16string title;
  DWORD style { 0 };
  DWORD ex_style { 0 };
  HWND parent { nullptr };         // set for child windows only
  HWND owner { nullptr };          // top-level windows only
  std::vector<HWND> children;      // z-order, topmost first
  platform::IntRect rect;          // in the parent's client coordinates (screen for top-level)
  HINSTANCE instance { nullptr };
  LONG_PTR id { 0 };               // a child's identifier (the hMenu argument)
  LONG_PTR user_data { 0 };
  std::vector<uint8_t> extra;      // the class's cbWndExtra bytes
  int process { 0 };
  uint64_t serial { 0 };           // creation order
  bool destroying { false };
  std::unique_ptr<WindowRecord> record; // the platform class's state of this window

  gdi::Region update;              // window coordinates
  bool erase_pending { false };

  gdi::Region visible;             // screen coordinates, valid while visible_generation is current
  uint64_t visible_generation { 0 };

  bool is_child() const { return style & WS_CHILD; }
  bool has_visible_style() const { return style & WS_VISIBLE; }
  bool is_enabled() const { return !(style & WS_DISABLED); }
  // 64 bits: a window may span the whole 32-bit plane.
  int64_t width() const { return rect.width(); }
  int64_t height() const { return rect.height(); }
  platform::IntRect client_rect() const { return { 0, 0, platform::saturate(width()), platform::saturate(height()) }; }
};

inline RECT to_rect(const platform::IntRect& r) { return RECT { r.left, r.top, r.right, r.bottom }; }
inline platform::IntRect from_rect(const RECT& r) { return platform::IntRect { r.left, r.top, r.right, r.bottom }; }

}
