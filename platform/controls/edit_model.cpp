/*
 * Edits a line of UTF-16 text between two positions, the anchor and the caret; when they are equal
 * there is no selection. Typing and both deletes end in replace_selection, which changes the text
 * and puts both positions after the inserted part. A delete without a selection first moves the
 * caret one character with extend set, so that character becomes the selection. Moves end in
 * clamp, which keeps a position within the text and off the second half of a surrogate pair.
 */
#include "platform/controls/edit_model.h"

#include <algorithm>

namespace controls {
namespace {

bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}

size_t EditModel::clamp(size_t position) const
{
  position = std::min(position, m_text.size());
  if (position > 0 && position < m_text.size() && is_low_surrogate(m_text[position]))
    --position;
  return position;
}

void EditModel::set_text(std::u16string_view text)
{
  m_text = text;
  m_caret = m_anchor = 0;
}

bool EditModel::replace_selection(std::u16string_view insert, bool* cut)
{
  size_t start = selection_start(), end = selection_end();
  size_t kept = m_text.size() - (end - start);
  // With a limit of 5 and 6 units of which 2 are selected, kept is 4 and room is 1. Text already
  // past the limit gives 0, where a plain subtraction would wrap.
  size_t room = m_limit > kept ? m_limit - kept : 0;
  if (cut)
    *cut = insert.size() > room;
  if (insert.size() > room) {
    insert = insert.substr(0, room);
    if (!insert.empty() && insert.back() >= 0xD800 && insert.back() <= 0xDBFF)
      insert.remove_suffix(1); // half a pair is not typed
  }
  if (insert.empty() && start == end)
    return false;
  m_text.replace(start, end - start, insert);
  m_caret = m_anchor = start + insert.size();
  return true;
}

bool EditModel::delete_backward()
{
  if (!has_selection()) {
    if (m_caret == 0)
      return false;
    m_anchor = m_caret;
    move_left(true);
  }
  return replace_selection({});
}

bool EditModel::delete_forward()
{
  if (!has_selection()) {
    if (m_caret == m_text.size())
      return false;
    m_anchor = m_caret;
    move_right(true);
  }
  return replace_selection({});
}

void EditModel::move_to(size_t position, bool extend)
{
  m_caret = clamp(position);
  if (!extend)
    m_anchor = m_caret;
}

void EditModel::move_left(bool extend)
{
  if (!extend && has_selection()) {
    move_to(selection_start(), false);
    return;
  }
  size_t position = m_caret;
  if (position > 0)
    --position;
  // Landing on the second half of a pair takes one more step: from 4, with a pair at 2 and 3, the
  // caret goes to 2.
  if (position > 0 && is_low_surrogate(m_text[position]))
    --position;
  move_to(position, extend);
}

void EditModel::move_right(bool extend)
{
  if (!extend && has_selection()) {
    move_to(selection_end(), false);
    return;
  }
  size_t position = m_caret;
  if (position < m_text.size())
    ++position;
  if (position < m_text.size() && is_low_surrogate(m_text[position]))
    ++position;
  move_to(position, extend);
}

void EditModel::select(long start, long end)
{
  if (start < 0) {
    m_anchor = m_caret;
    return;
  }
  size_t last = end < 0 ? m_text.size() : size_t(end);
  m_anchor = clamp(size_t(start));
  m_caret = clamp(last);
}

}
