// Registered window classes, found by name (case-insensitively) or by atom.
#pragma once

#include "platform/user/window_record.h"
#include "platform/win32/user.h"

#include <memory>
#include <string>
#include <vector>

namespace user {

struct WindowClass {
  ATOM atom { 0 };
  std::u16string name;
  UINT style { 0 };
  WNDPROC procedure { nullptr };
  int window_extra { 0 };
  HINSTANCE instance { nullptr };
  HBRUSH background { nullptr };
  RecordMaker make_record { nullptr }; // each window's record, for the platform's own classes
};

class ClassTable {
public:
  // Returns the new class's atom, or 0 with the last error set.
  ATOM add(const WNDCLASSW& description, RecordMaker make_record = nullptr);
  // The class named by a string or by MAKEINTRESOURCEW(atom); null if none.
  const WindowClass* find(LPCWSTR name_or_atom) const;
  bool remove(const WindowClass* window_class);
  void clear() { m_classes.clear(); }

private:
  std::vector<std::unique_ptr<WindowClass>> m_classes;
  ATOM m_next_atom { 0xC000 };
};

ClassTable& classes();

}
