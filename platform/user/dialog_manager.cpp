/*
 * Builds dialog windows from templates, answers the messages their procedures leave alone, and
 * runs the modal loop. create_dialog hands a Dialog record to the new window, makes the controls,
 * sends WM_INITDIALOG, places the focus and shows the result; run_modal then pumps messages until
 * end_dialog sets the ended flag. The record is shared by all these steps and goes away with the
 * window. Any message sent may destroy the dialog, so code that runs after one looks the record up
 * again with find_dialog instead of keeping its pointer.
 */
#include "platform/user/dialog_manager.h"

#include "platform/device/device.h"
#include "platform/user/window_class.h"
#include "platform/user/window_tree.h"
#include "platform/win32/gdi.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace user {
namespace {

// DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER.
constexpr int DIALOG_EXTRA_BYTES = DWLP_USER + int(sizeof(LONG_PTR));

// Messages whose dialog-procedure result is the message's result itself;
// for the others a handled message answers DWL_MSGRESULT.
bool returns_directly(UINT message)
{
  return message == WM_INITDIALOG || message == WM_CTLCOLORSTATIC;
}

bool is_push_button(HWND control)
{
  return SendMessageW(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

// The default look belongs to the focused push button, else to the dialog's
// default one.
void update_default_look(HWND dialog, const Dialog& state, HWND focus)
{
  // Only a push button that is a direct child of this dialog takes the look from the default
  // button. Any other focus leaves owner null, and default_id decides below.
  HWND owner = focus && tree().find(focus) && GetParent(focus) == dialog && is_push_button(focus) ? focus : nullptr;
  for (HWND control : dialog_controls(dialog)) {
    if (!is_push_button(control))
      continue;
    bool wanted = owner ? control == owner : GetDlgCtrlID(control) == state.default_id;
    DWORD style = GetWindowLongW(control, GWL_STYLE);
    // Buttons that already look right get no BM_SETSTYLE, so a focus move restyles just those that
    // change.
    if (((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) == wanted)
      continue;
    style = (style & ~DWORD(BS_TYPEMASK)) | (wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    SendMessageW(control, BM_SETSTYLE, style, TRUE);
  }
}

void set_default_id(HWND dialog, Dialog& state, WORD id)
{
  state.default_id = id;
  update_default_look(dialog, state, focused_control(dialog));
}

// The focus goes back where it was when the dialog lost the activation, or
// to the first control that takes it.
void restore_focus(HWND dialog, Dialog& state)
{
  HWND target = state.saved_focus;
  // The remembered control may have been destroyed, moved elsewhere or disabled since it was
  // saved.
  if (!target || !tree().is_within(target, dialog) || !IsWindowEnabled(target)) {
    place_dialog_focus(dialog, first_focus_control(dialog));
    return;
  }
  SetFocus(target);
}

// WM_NEXTDLGCTL: the next or previous control that takes the focus, or
// the one given when lParam's low word is set.
void next_control(HWND dialog, WPARAM wParam, LPARAM lParam)
{
  // With a nonzero low word in lParam, wParam is the control's handle; otherwise a nonzero wParam
  // asks for the previous control.
  HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                               : GetNextDlgTabItem(dialog, focused_control(dialog), wParam != 0);
  if (target && tree().is_within(target, dialog))
    place_dialog_focus(dialog, target);
}

void on_close(HWND dialog)
{
  // Closing acts like Cancel: a disabled Cancel button blocks it, while a dialog without one still
  // gets IDCANCEL, with a null control handle.
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (!cancel || IsWindowEnabled(cancel))
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
}

LRESULT default_dialog_message(HWND dialog, Dialog* state, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_CLOSE:
    on_close(dialog);
    return 0;
  // Without a record the answer is 0, whose high word lacks DC_HASDEFID, so Enter in press_default
  // clicks nothing.
  case DM_GETDEFID:
    // Without a default push button, Enter means IDOK.
    return state ? MAKELONG(state->default_id ? state->default_id : IDOK, DC_HASDEFID) : 0;
  case DM_SETDEFID:
    if (state)
      set_default_id(dialog, *state, WORD(wParam));
    return TRUE;
  case WM_ACTIVATE:
    if (!state)
      break;
    // On deactivation, a focus outside the dialog or on the dialog window itself is stored as
    // null. A later WM_SETFOCUS then falls back to the first control.
    if (LOWORD(wParam) == WA_INACTIVE) {
      HWND focus = GetFocus();
      state->saved_focus = tree().is_within(focus, dialog) && focus != dialog ? focus : nullptr;
    } else if (state->saved_focus && tree().is_within(state->saved_focus, dialog)
        && IsWindowEnabled(state->saved_focus)) {
      // Without a saved focus the dialog's own WM_SETFOCUS places it, unless
      // the activation comes from a SetFocus that places it itself.
      SetFocus(state->saved_focus);
    }
    return 0;
  case WM_SETFOCUS:
    if (state)
      restore_focus(dialog, *state);
    return 0;
  case WM_GETFONT:
    return state ? LRESULT(state->font) : 0;
  case WM_NEXTDLGCTL:
    next_control(dialog, wParam, lParam);
    return 0;
  // end_dialog clears disabled_owner, so this enables an owner only when the dialog goes away
  // without having been ended.
  case WM_NCDESTROY:
    // A modal dialog destroyed without EndDialog still gives its owner back.
    if (state && state->disabled_owner && IsWindow(state->disabled_owner))
      EnableWindow(state->disabled_owner, TRUE);
    return 0;
  default:
    break;
  }
  return DefWindowProcW(dialog, message, wParam, lParam);
}

}

// The dialog's own procedure sees a message first, and a zero answer passes it on to the default
// handling. WM_CREATE and WM_NCDESTROY never reach that procedure.
LRESULT CALLBACK dialog_window_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_CREATE)
    return 0;
  Dialog* state = find_dialog(dialog);
  if (state && state->procedure && message != WM_NCDESTROY) {
    // Each message starts with no result, so that one handled without
    // setting it does not answer what an earlier message left.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    INT_PTR handled = state->procedure(dialog, message, wParam, lParam);
    // The procedure may have destroyed the dialog while handling the message, and then there are
    // no extra bytes left to read the result from.
    if (handled)
      return returns_directly(message) ? handled : (IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0);
    state = find_dialog(dialog);
  }
  return default_dialog_message(dialog, state, message, wParam, lParam);
}

namespace {

void ensure_dialog_class()
{
  if (classes().find(DIALOG_CLASS))
    return;
  WNDCLASSW description {};
  description.lpfnWndProc = dialog_window_procedure;
  description.cbWndExtra = DIALOG_EXTRA_BYTES;
  description.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  description.lpszClassName = DIALOG_CLASS;
  RegisterClassW(&description);
}

// Scales the edges rather than the size, so controls that touch in dialog units also touch in
// pixels. With units.x 6, x 1 and cx 1, the edges 1 and 2 become 2 and 3: one pixel wide, though
// cx scaled alone would give 2.
RECT to_pixels(const BaseUnits& units, short x, short y, short cx, short cy)
{
  RECT rect { x, y, x + cx, y + cy };
  return dialog_units_to_pixels(units, rect);
}

// Where a dialog lies: relative to its owner unless DS_ABSALIGN, centred on
// the screen with DS_CENTER; a child dialog (a page) in its parent's
// coordinates.
RECT dialog_rect(const DialogTemplate& dialog_template, const BaseUnits& units, HWND owner)
{
  RECT rect = to_pixels(units, dialog_template.x, dialog_template.y, dialog_template.cx, dialog_template.cy);
  LONG dx = 0, dy = 0;
  if (dialog_template.style & WS_CHILD) {
    // already in the parent's coordinates
  } else if (dialog_template.style & DS_CENTER) {
    RECT screen { 0, 0, device::config().width, device::config().height };
    // The offset is the centred position less the present one: on a screen 240 wide, a dialog from
    // 10 to 110 gets dx = 70 - 10 = 60 and lies from 70 to 170.
    dx = (screen.right - (rect.right - rect.left)) / 2 - rect.left;
    dy = (screen.bottom - (rect.bottom - rect.top)) / 2 - rect.top;
  } else if (owner && !(dialog_template.style & DS_ABSALIGN)) {
    RECT owner_rect {};
    GetWindowRect(owner, &owner_rect);
    dx = owner_rect.left;
    dy = owner_rect.top;
  }
  return RECT { rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy };
}

// A title given by number reaches the control as 0xFFFF and the number, as
// the platform passes it (a static control with SS_ICON loads that icon).
std::u16string item_title(const TemplateName& title)
{
  if (title.ordinal)
    return std::u16string { char16_t(0xFFFF), char16_t(*title.ordinal) };
  return title.text;
}

// Returns false when a control cannot be made or the dialog disappears on the way; cleaning up is
// left to create_dialog.
bool create_controls(HWND dialog, HINSTANCE instance, const DialogTemplate& dialog_template, Dialog& state)
{
  for (const DialogItem& item : dialog_template.items) {
    std::u16string class_name = item_class_name(item.class_name);
    std::u16string title = item_title(item.title);
    RECT rect = to_pixels(state.units, item.x, item.y, item.cx, item.cy);
    void* creation_data = item.creation_data.empty() ? nullptr : const_cast<uint8_t*>(item.creation_data.data());
    HWND control = CreateWindowExW(item.ex_style, class_name.c_str(), title.c_str(), item.style | WS_CHILD, rect.left,
        rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
        reinterpret_cast<HMENU>(uintptr_t(WORD(item.id))), instance, creation_data);
    // Creating a control can run code that destroys the dialog. The state goes with it, so this
    // test must come before any further use of state.
    if (!IsWindow(dialog))
      return false;
    if (!control) {
      if (dialog_template.style & DS_NOFAILCREATE)
        continue;
      return false;
    }
    if (state.font)
      SendMessageW(control, WM_SETFONT, WPARAM(state.font), FALSE);
    // The first BS_DEFPUSHBUTTON in the template becomes the default; later ones do not replace
    // it.
    if (!state.default_id && item_class_name(item.class_name) == u"BUTTON"
        && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      state.default_id = WORD(item.id);
  }
  return true;
}

}

// As the platform's MulDiv: rounded to the nearest pixel, halves away from zero.
LONG scale(LONG value, int numerator, int denominator)
{
  // The product is formed in 64 bits so that it cannot overflow a LONG. For -3 * 6 / 4 the
  // negative branch computes -((18 + 2) / 4) = -5, the rounding of -4.5.
  int64_t product = int64_t(value) * numerator;
  int64_t half = denominator / 2;
  return LONG(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

RECT dialog_units_to_pixels(const BaseUnits& units, const RECT& rect)
{
  return RECT { scale(rect.left, units.x, 4), scale(rect.top, units.y, 8), scale(rect.right, units.x, 4),
    scale(rect.bottom, units.y, 8) };
}

// The record owns the font that the controls were given through WM_SETFONT, so it is deleted only
// when the dialog's record goes.
Dialog::~Dialog()
{
  if (font)
    DeleteObject(font);
}

Dialog* find_dialog(HWND window)
{
  return record_of<Dialog>(window);
}

std::vector<HWND> dialog_controls(HWND dialog)
{
  std::vector<HWND> controls;
  Window* window = tree().find(dialog);
  if (!window)
    return controls;
  // Sorts a copy, which leaves the tree's own child order untouched and lets callers send messages
  // while they walk the list.
  controls = window->children;
  std::sort(controls.begin(), controls.end(), [](HWND a, HWND b) {
    Window* first = tree().find(a);
    Window* second = tree().find(b);
    return first && second && first->serial < second->serial;
  });
  return controls;
}

HWND create_dialog(HINSTANCE instance, const DialogTemplate& dialog_template, HWND owner, DLGPROC procedure,
    LPARAM init_param, bool modal, std::unique_ptr<WindowRecord> extension)
{
  ensure_dialog_class();
  auto state = std::make_unique<Dialog>();
  state->extension = std::move(extension);
  state->procedure = procedure;
  state->init_param = init_param;
  state->modal = modal;
  int points = dialog_template.has_font ? dialog_template.point_size : 0;
  state->units = base_units_for(dialog_template.font_face, points);
  // Without DS_SETFONT the controls keep the system font and WM_GETFONT answers none.
  if (dialog_template.has_font)
    state->font = create_dialog_font(dialog_template.font_face, points);
  RECT rect = dialog_rect(dialog_template, state->units, owner);
  std::u16string class_name = dialog_template.class_name.empty() ? std::u16string(DIALOG_CLASS)
                                                                 : item_class_name(dialog_template.class_name);
  // The window stays hidden while the controls are made and WM_INITDIALOG runs; the template's
  // WS_VISIBLE is honoured at the end.
  DWORD style = dialog_template.style & ~DWORD(WS_VISIBLE);
  HWND top_owner = owner ? tree().top_level_of(owner) : nullptr;
  // An owner that is already disabled is not recorded, so ending this dialog does not enable a
  // window that something else had disabled.
  if (modal && top_owner && IsWindowEnabled(top_owner)) {
    EnableWindow(top_owner, FALSE);
    state->disabled_owner = top_owner;
  }
  // Copied out because the record is moved into the window below and may already be gone when the
  // failure path needs the owner.
  HWND disabled_owner = state->disabled_owner;
  Dialog* made = state.get();
  HWND dialog = create_window_with_record(std::move(state), dialog_template.ex_style, class_name.c_str(),
      dialog_template.title.c_str(), style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
      (style & WS_CHILD) ? owner : top_owner, nullptr, instance, nullptr);
  // The window must still carry the very record made here. Comparing the pointers does not touch
  // the record, which matters if it has been freed.
  if (!dialog || find_dialog(dialog) != made) {
    if (dialog)
      DestroyWindow(dialog);
    if (disabled_owner)
      EnableWindow(disabled_owner, TRUE);
    return nullptr;
  }
  if (!create_controls(dialog, instance, dialog_template, *made)) {
    // Ending the dialog first enables the owner before the window is destroyed; if the dialog is
    // already gone, end_dialog does nothing.
    end_dialog(dialog, -1);
    DestroyWindow(dialog);
    return nullptr;
  }
  HWND first = first_focus_control(dialog);
  LRESULT focus_default = SendMessageW(dialog, WM_INITDIALOG, WPARAM(first), init_param);
  if (!IsWindow(dialog))
    return nullptr;
  // A nonzero answer leaves the focus to the dialog manager; zero means the procedure has placed
  // it. The first control is looked up again because WM_INITDIALOG may have hidden, disabled or
  // added controls.
  if (focus_default) {
    HWND target = first_focus_control(dialog);
    if (target)
      place_dialog_focus(dialog, target);
    else
      SetFocus(dialog);
  }
  // What has the focus now (placed above or by WM_INITDIALOG itself) keeps
  // it when the dialog is shown and activated.
  if (Dialog* placed = find_dialog(dialog); placed && tree().is_within(GetFocus(), dialog) && GetFocus() != dialog)
    placed->saved_focus = GetFocus();
  Dialog* after = find_dialog(dialog);
  // A dialog ended during WM_INITDIALOG is not shown, but its handle is still returned; run_modal
  // then skips its loop, takes the result and destroys it.
  if (after && (modal || (dialog_template.style & WS_VISIBLE)) && !after->ended)
    ShowWindow(dialog, SW_SHOW);
  return IsWindow(dialog) ? dialog : nullptr;
}

INT_PTR run_modal(HWND dialog)
{
  Dialog* state = find_dialog(dialog);
  while (state && !state->ended) {
    MSG msg;
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // GetMessageW has consumed the quit message, so it is posted again for the outer loop to end
      // as well.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (got < 0)
      break;
    // Messages for windows outside the dialog are dispatched here, so the thread's other windows
    // keep working while the dialog runs.
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    state = find_dialog(dialog);
  }
  // Read before DestroyWindow, which takes the record with it. A dialog that was destroyed inside
  // the loop yields -1.
  INT_PTR result = state ? state->result : -1;
  if (state && !state->ended)
    end_dialog(dialog, result);
  if (IsWindow(dialog))
    DestroyWindow(dialog);
  return result;
}

HWND focused_control(HWND dialog)
{
  HWND focus = GetFocus();
  // Climbs from the focused window to the ancestor that is a direct child of the dialog: with the
  // focus in an edit inside a combo box, the combo box is returned.
  while (focus && GetParent(focus) != dialog && tree().is_within(focus, dialog))
    focus = GetParent(focus);
  return focus && focus != dialog && tree().is_within(focus, dialog) ? focus : nullptr;
}

HWND first_focus_control(HWND dialog)
{
  if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE))
    return first;
  for (HWND control : dialog_controls(dialog)) {
    Window* window = tree().find(control);
    if (window && window->has_visible_style() && window->is_enabled())
      return control;
  }
  return nullptr;
}

void place_dialog_focus(HWND dialog, HWND target)
{
  Dialog* state = find_dialog(dialog);
  if (!state || !target)
    return;
  SetFocus(target);
  // The range 0 to -1 selects the whole text, so typing replaces it.
  if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessageW(target, EM_SETSEL, 0, -1);
  // Moving the focus sends notifications that may destroy the dialog, hence the second lookup.
  if ((state = find_dialog(dialog)))
    update_default_look(dialog, *state, focused_control(dialog));
}

bool end_dialog(HWND dialog, INT_PTR result)
{
  Dialog* state = find_dialog(dialog);
  if (!state)
    return false;
  state->result = result;
  state->ended = true;
  // The owner is enabled before the dialog is hidden, since a disabled window could not take the
  // activation. Clearing the field keeps WM_NCDESTROY from enabling it a second time.
  if (HWND owner = std::exchange(state->disabled_owner, nullptr); owner && IsWindow(owner))
    EnableWindow(owner, TRUE);
  ShowWindow(dialog, SW_HIDE);
  return true;
}

}
