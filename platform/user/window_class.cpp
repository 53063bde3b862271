/*
 * Keeps registered classes in one list, searched from the front. Each class is allocated on its
 * own, so pointers from find, which windows hold, survive growth of the list and end only when
 * remove or clear drops the class. Atoms count upward and are not reused after a removal.
 */
#include "platform/user/window_class.h"

#include "platform/user/text.h"

#include <algorithm>

namespace user {

ClassTable& classes()
{
  static ClassTable table;
  return table;
}

ATOM ClassTable::add(const WNDCLASSW& description, RecordMaker make_record)
{
  // IS_INTRESOURCE comes before the name is dereferenced, since an atom in pointer form points at
  // no text.
  if (!description.lpszClassName || IS_INTRESOURCE(description.lpszClassName) || !*description.lpszClassName
      || !description.lpfnWndProc || description.cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (find(description.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // The 16-bit counter wraps to 0 after 0xFFFF and stays there, so the table gives out at most
  // 16384 atoms, from 0xC000 up.
  if (m_next_atom == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto window_class = std::make_unique<WindowClass>();
  window_class->atom = m_next_atom++;
  window_class->name = description.lpszClassName;
  window_class->style = description.style;
  window_class->procedure = description.lpfnWndProc;
  window_class->window_extra = description.cbWndExtra;
  window_class->instance = description.hInstance;
  window_class->background = description.hbrBackground;
  window_class->make_record = make_record;
  m_classes.push_back(std::move(window_class));
  return m_classes.back()->atom;
}

const WindowClass* ClassTable::find(LPCWSTR name_or_atom) const
{
  if (!name_or_atom)
    return nullptr;
  for (const auto& window_class : m_classes) {
    bool match = IS_INTRESOURCE(name_or_atom)
        ? window_class->atom == ATOM(uintptr_t(name_or_atom))
        : text::equal_ignoring_case(window_class->name, name_or_atom);
    if (match)
      return window_class.get();
  }
  return nullptr;
}

bool ClassTable::remove(const WindowClass* window_class)
{
  auto found = std::find_if(m_classes.begin(), m_classes.end(),
      [&](const auto& entry) { return entry.get() == window_class; });
  if (found == m_classes.end())
    return false;
  m_classes.erase(found);
  return true;
}

}
