// EDIT, single line: typing, Backspace and Delete, the arrow keys (with
// Shift to select), selection by the stylus, a caret while it has the focus,
// and ES_AUTOHSCROLL scrolling the text to keep the caret in view (without
// it, typing stops at the control's edge).
#include "platform/controls/controls.h"
#include "platform/controls/edit_model.h"
#include "platform/controls/look.h"
#include "platform/core/unique_handle.h"
#include "platform/gdi/text.h"
#include "platform/user/message_decode.h"

#include <algorithm>

namespace controls {
namespace {

// Keeps the text, caret and selection of each edit window in an EditModel, turns keys, stylus and
// messages into calls on it, and paints the result. edit_procedure hands each message to a
// handler; one that alters the text ends in changed, one that moves only the caret or the
// selection in moved. Both just mark the caret as moved and ask for a repaint. The scroll is then
// brought up to date by fit_scroll, which must run before anything reads it, as paint and
// position_at do.
constexpr int MARGIN = 2; // between the frame and the text

struct Edit : user::WindowRecord {
  EditModel model;
  HFONT font { nullptr };
  bool focused { false };
  // True from a touch until the stylus lifts, the capture goes elsewhere or the focus is lost;
  // moves count only while it is set.
  bool selecting { false };
  int scroll { 0 }; // pixels of text left of the visible area
  // The caret moved since the scroll was last fitted to it. The fitting
  // measures the text up to the caret, so it waits for the next paint or
  // stylus touch: typing a long text measures it once, not once a character.
  bool caret_moved { false };
};

DWORD style_of(HWND window) { return DWORD(GetWindowLongW(window, GWL_STYLE)); }

// Measures with the control's font through a memory context.
class Measure {
public:
  explicit Measure(HFONT font)
      : m_memory(CreateCompatibleDC(nullptr))
      , m_dc(m_memory.get())
      , m_font(m_dc, font_or_system(font))
  {
    // The font is in the context by now, since members are set up before this body runs. Where no
    // face is found, all the measurements below are 0.
    m_face = gdi::text::face_of(m_dc);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  // The distance in pixels from the start of the text to the caret position before unit `units`;
  // position_at goes the other way.
  int x_of(std::u16string_view text, size_t units) const
  {
    return m_face ? gdi::text::caret_x(*m_face, text, units) : 0;
  }
  size_t position_at(std::u16string_view text, int x) const
  {
    return m_face ? gdi::text::caret_at(*m_face, text, x) : 0;
  }
  int height() const { return m_face ? m_face->metrics().height : 0; }

private:
  // The order of these fields matters: the context must exist before the font is selected into it,
  // and on destruction the selection goes first and the context last.
  platform::UniqueHandle<HDC, DeleteDC> m_memory;
  HDC m_dc;
  Selection m_font;
  gdi::text::Face* m_face { nullptr };
};

int text_width_available(HWND window)
{
  RECT client {};
  GetClientRect(window, &client);
  // A client 100 wide leaves 96; one narrower than its margins leaves 0, not a negative width.
  return std::max<int>(0, client.right - 2 * MARGIN);
}

// Scrolls just far enough that the caret is in view.
void keep_caret_in_view(HWND window, Edit& edit)
{
  Measure measure(edit.font);
  int caret = measure.x_of(edit.model.text(), edit.model.caret());
  int width = text_width_available(window);
  // The caret takes one pixel itself, hence the - 1. With a width of 96 and the caret at 150, a
  // scroll of 0 becomes 55, which puts the caret at 95, the last visible column. Going back to 40
  // then sets the scroll to 40. The left check comes second, so it wins where the width is 0.
  if (caret - edit.scroll > width - 1)
    edit.scroll = caret - width + 1;
  if (caret < edit.scroll)
    edit.scroll = caret;
  edit.scroll = std::max(edit.scroll, 0);
}

// The scroll as the caret needs it, fitted once for all the moves since.
void fit_scroll(HWND window, Edit& edit)
{
  if (!edit.caret_moved)
    return;
  edit.caret_moved = false;
  keep_caret_in_view(window, edit);
}

void moved(HWND window, Edit& edit)
{
  edit.caret_moved = true;
  InvalidateRect(window, nullptr, FALSE);
}

void changed(HWND window, Edit& edit)
{
  // The mark and the repaint come before EN_CHANGE, so a parent that reads or sets the text in its
  // handler finds the control up to date.
  moved(window, edit);
  notify_parent(window, EN_CHANGE);
}

// Without ES_AUTOHSCROLL the text must fit the control: what would not fit
// is not typed.
bool fits(HWND window, const Edit& edit, const EditModel& model)
{
  // The model is passed separately because insert asks about a trial copy, not about the text now
  // in the control.
  if (style_of(window) & ES_AUTOHSCROLL)
    return true;
  Measure measure(edit.font);
  return measure.x_of(model.text(), model.text().size()) <= text_width_available(window);
}

// What passes the limit or, without ES_AUTOHSCROLL, the width is left out
// and the parent told with EN_MAXTEXT.
void insert(HWND window, Edit& edit, std::u16string_view text)
{
  if (style_of(window) & ES_AUTOHSCROLL) {
    // No width to check: typed straight into the model, with no copy of it.
    bool cut = false;
    bool altered = edit.model.replace_selection(text, &cut);
    // `cut` and `altered` are independent: a paste may be taken in part, and then the parent gets
    // EN_MAXTEXT first and EN_CHANGE after it.
    if (cut)
      notify_parent(window, EN_MAXTEXT);
    if (altered)
      changed(window, edit);
    return;
  }
  // The width is known only once the text is in place, so the replacement is tried on a copy and
  // the real model stays untouched if it is refused.
  EditModel attempt = edit.model;
  bool cut = false;
  bool altered = attempt.replace_selection(text, &cut);
  // Too wide refuses the whole insertion, selection included; it is not shortened until it fits.
  if (altered && !fits(window, edit, attempt)) {
    altered = false;
    cut = true;
  }
  if (cut)
    notify_parent(window, EN_MAXTEXT);
  if (!altered)
    return;
  edit.model = attempt;
  changed(window, edit);
}

void on_char(HWND window, Edit& edit, WCHAR ch)
{
  if (style_of(window) & ES_READONLY)
    return;
  // Backspace comes as a character with the same value as VK_BACK, 8, so it must be caught before
  // the control characters are dropped.
  if (ch == VK_BACK) {
    if (edit.model.delete_backward())
      changed(window, edit);
    return;
  }
  if (ch < 0x20 || ch == 0x7F)
    return;
  insert(window, edit, std::u16string_view(&ch, 1));
}

void on_key_down(HWND window, Edit& edit, UINT key)
{
  // A negative state means that the key is down.
  bool extend = GetKeyState(VK_SHIFT) < 0;
  switch (key) {
  case VK_DELETE:
    // Delete produces no WM_CHAR, so it is handled here. A read-only control refuses it but still
    // lets the caret move and select.
    if (!(style_of(window) & ES_READONLY) && edit.model.delete_forward())
      changed(window, edit);
    return;
  case VK_LEFT:
    edit.model.move_left(extend);
    break;
  case VK_RIGHT:
    edit.model.move_right(extend);
    break;
  case VK_HOME:
    edit.model.move_to(0, extend);
    break;
  case VK_END:
    edit.model.move_to(edit.model.text().size(), extend);
    break;
  default:
    return;
  }
  moved(window, edit);
}

size_t position_at(HWND window, Edit& edit, POINT position)
{
  // The touch refers to the scroll as the caret needs it, so moves still waiting are fitted first.
  fit_scroll(window, edit);
  Measure measure(edit.font);
  // From window to text coordinates: with a scroll of 55, a touch at x = 42 is 95 pixels into the
  // text.
  return measure.position_at(edit.model.text(), position.x - MARGIN + edit.scroll);
}

void on_stylus(HWND window, Edit& edit, user::Stylus stylus, POINT position)
{
  if (stylus == user::Stylus::Down) {
    if (GetFocus() != window)
      SetFocus(window);
    edit.model.move_to(position_at(window, edit, position), GetKeyState(VK_SHIFT) < 0);
    edit.selecting = true;
    // With the capture, moves and the lift still arrive when the stylus leaves the control.
    SetCapture(window);
  } else if (stylus == user::Stylus::Move && edit.selecting) {
    edit.model.move_to(position_at(window, edit, position), true);
  } else if (stylus == user::Stylus::Up && edit.selecting) {
    // Cleared before the capture is released, as ReleaseCapture itself brings a WM_CAPTURECHANGED.
    edit.selecting = false;
    if (GetCapture() == window)
      ReleaseCapture();
  } else {
    // A move without a touch before it changes nothing and causes no repaint.
    return;
  }
  moved(window, edit);
}

void draw_run(HDC dc, int x, int y, std::u16string_view text, const RECT& clip)
{
  // The length is passed because a run is a piece of the text with no null at its end. The
  // clipping keeps scrolled text off the frame.
  if (!text.empty())
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text.data(), UINT(text.size()), nullptr);
}

void paint(HWND window, Edit& edit)
{
  // Must come before `origin` is worked out from the scroll below.
  fit_scroll(window, edit);
  ControlPaint painting(window, edit.font);
  HDC dc = painting.dc();
  RECT client = painting.client();
  fill(dc, client, COLORS.window);
  frame(dc, client, COLORS.frame, 1);
  RECT inner { client.left + MARGIN, client.top + 1, client.right - MARGIN, client.bottom - 1 };
  Measure measure(edit.font);
  const std::u16string& text = edit.model.text();
  int y = (client.bottom - measure.height()) / 2;
  int origin = MARGIN - edit.scroll;
  size_t start = edit.model.selection_start(), end = edit.model.selection_end();
  // The selection is kept without the focus but not shown.
  bool show_selection = edit.focused && start != end;
  std::u16string_view all(text);
  SetTextColor(dc, IsWindowEnabled(window) ? COLORS.text : COLORS.disabled_text);
  if (!show_selection) {
    draw_run(dc, origin, y, all, inner);
  } else {
    // Both edges are measured from the start of the whole text, so the three runs stand where the
    // undivided text would.
    int left = origin + measure.x_of(all, start), right = origin + measure.x_of(all, end);
    draw_run(dc, origin, y, all.substr(0, start), inner);
    draw_run(dc, right, y, all.substr(end), inner);
    // Cut to the inner area, so that a selection running out of view does not paint over the
    // frame.
    RECT band { std::max(left, inner.left), y, std::min(right, inner.right), y + measure.height() };
    fill(dc, band, COLORS.selection);
    SetTextColor(dc, COLORS.selected_text);
    draw_run(dc, left, y, all.substr(start, end - start), band);
  }
  if (edit.focused) {
    int caret = origin + measure.x_of(all, edit.model.caret());
    // One pixel of leeway on each side lets the caret stand in the margin; further out it is not
    // drawn.
    if (caret >= inner.left - 1 && caret < inner.right + 1)
      fill(dc, { caret, y, caret + 1, y + measure.height() }, COLORS.text);
  }
}

LRESULT on_get_text(const Edit& edit, size_t capacity, LPWSTR target)
{
  if (!target || capacity == 0)
    return 0;
  // One unit is kept for the null: with a capacity of 5, at most 4 units are copied and 4 is
  // returned. A capacity of 0 was turned away above, as the subtraction would wrap.
  size_t count = std::min<size_t>(edit.model.text().size(), capacity - 1);
  std::copy_n(edit.model.text().begin(), count, target);
  target[count] = 0;
  return LRESULT(count);
}

LRESULT on_get_selection(const Edit& edit, DWORD* start, DWORD* end)
{
  if (start)
    *start = DWORD(edit.model.selection_start());
  if (end)
    *end = DWORD(edit.model.selection_end());
  // The return value has 16 bits for each end, so larger positions are held at 0xFFFF; the full
  // ones go through the pointers, either of which may be null.
  return MAKELONG(std::min<size_t>(edit.model.selection_start(), 0xFFFF),
      std::min<size_t>(edit.model.selection_end(), 0xFFFF));
}

std::u16string_view view_of(LPCWSTR units)
{
  // A view must not be built from a null pointer; null counts as empty text.
  return units ? std::u16string_view(units) : std::u16string_view();
}

LRESULT on_text_message(HWND window, Edit& edit, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_SETTEXT:
    // The limit binds only what the user types.
    edit.model.set_text(view_of(reinterpret_cast<LPCWSTR>(lParam)));
    // Starts from the left again; changed marks the caret as moved, so the next paint scrolls only
    // if the caret needs it.
    edit.scroll = 0;
    DefWindowProcW(window, WM_SETTEXT, 0, LPARAM(edit.model.text().c_str()));
    changed(window, edit);
    return TRUE;
  case WM_GETTEXT:
    return on_get_text(edit, size_t(wParam), reinterpret_cast<LPWSTR>(lParam));
  case WM_GETTEXTLENGTH:
    return LRESULT(edit.model.text().size());
  case EM_GETSEL:
    return on_get_selection(edit, reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
  case EM_SETSEL:
    // Going through int keeps a -1 negative, whatever the width of the message parameters.
    edit.model.select(long(int(wParam)), long(int(lParam)));
    moved(window, edit);
    return 0;
  case EM_REPLACESEL:
    // Takes the same way as typing, so the limit and the width apply here too.
    insert(window, edit, view_of(reinterpret_cast<LPCWSTR>(lParam)));
    return 0;
  case EM_LIMITTEXT:
    // 0 asks for no particular limit and gets 0x7FFFFFFE.
    edit.model.set_limit(wParam ? size_t(wParam) : size_t(0x7FFFFFFE));
    return 0;
  case EM_GETLIMITTEXT:
    return LRESULT(edit.model.limit());
  default:
    return 0;
  }
}

void on_focus(HWND window, Edit& edit, bool focused)
{
  edit.focused = focused;
  // Losing the focus in the middle of a drag ends the drag, so that later moves do not change the
  // selection.
  if (!focused && edit.selecting) {
    edit.selecting = false;
    if (GetCapture() == window)
      ReleaseCapture();
  }
  InvalidateRect(window, nullptr, FALSE);
  notify_parent(window, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

LRESULT CALLBACK edit_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  Edit* edit = user::record_of<Edit>(window);
  if (!edit)
    return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_CREATE) {
    // The window's title becomes the first text. It goes straight into the model, so the parent
    // gets no EN_CHANGE during creation.
    edit->model.set_text(view_of(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpszName));
    return 0;
  }
  switch (message) {
  case WM_PAINT:
    paint(window, *edit);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_CHAR:
    on_char(window, *edit, WCHAR(wParam));
    return 0;
  case WM_KEYDOWN:
    on_key_down(window, *edit, UINT(wParam));
    return 0;
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
    // stylus_of is dereferenced unchecked, so only stylus messages may be listed in the cases
    // above.
    on_stylus(window, *edit, *user::stylus_of(message), user::point_of(lParam));
    return 0;
  case WM_CAPTURECHANGED:
    // Another window took the capture: the stylus no longer selects.
    if (reinterpret_cast<HWND>(lParam) != window)
      edit->selecting = false;
    return 0;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    on_focus(window, *edit, message == WM_SETFOCUS);
    return 0;
  case WM_SETTEXT:
  case WM_GETTEXT:
  case WM_GETTEXTLENGTH:
  case EM_GETSEL:
  case EM_SETSEL:
  case EM_REPLACESEL:
  case EM_LIMITTEXT:
  case EM_GETLIMITTEXT:
    return on_text_message(window, *edit, message, wParam, lParam);
  case WM_GETDLGCODE:
    // DLGC_HASSETSEL lets the dialog select the whole text by EM_SETSEL when Tab reaches the
    // control.
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  case WM_SETFONT:
    edit->font = reinterpret_cast<HFONT>(wParam);
    if (lParam)
      InvalidateRect(window, nullptr, FALSE);
    return 0;
  case WM_GETFONT:
    return LRESULT(edit->font);
  case WM_ENABLE:
    InvalidateRect(window, nullptr, FALSE);
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

}

ControlClass edit_class() { return { edit_procedure, user::make_record<Edit> }; }

}
