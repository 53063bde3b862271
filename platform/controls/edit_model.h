// The text of a single-line edit control with its caret and selection,
// apart from any window: what typing, Backspace, Delete and the arrow keys
// do to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace controls {

class EditModel {
public:
  const std::u16string& text() const { return m_text; }
  size_t caret() const { return m_caret; }
  size_t anchor() const { return m_anchor; }
  size_t selection_start() const { return m_caret < m_anchor ? m_caret : m_anchor; }
  size_t selection_end() const { return m_caret < m_anchor ? m_anchor : m_caret; }
  bool has_selection() const { return m_caret != m_anchor; }
  size_t limit() const { return m_limit; }

  // The whole text, the caret at its start.
  void set_text(std::u16string_view text);
  void set_limit(size_t limit) { m_limit = limit; }

  // Typing: the selection is replaced; what would pass the limit is left
  // out (and `cut` set). True when the text changed.
  bool replace_selection(std::u16string_view insert, bool* cut = nullptr);
  // Backspace and Delete: the selection, else the character before or
  // after the caret (a surrogate pair as one).
  bool delete_backward();
  bool delete_forward();

  // The caret to a position (clamped, never inside a surrogate pair); with
  // `extend` the selection's other end stays.
  void move_to(size_t position, bool extend);
  void move_left(bool extend);
  void move_right(bool extend);
  // EM_SETSEL: an end of -1 is the text's end; a start of -1 removes the
  // selection and leaves the caret.
  void select(long start, long end);

private:
  size_t clamp(size_t position) const;

  std::u16string m_text;
  size_t m_caret { 0 };
  size_t m_anchor { 0 };
  size_t m_limit { 30000 };
};

}
