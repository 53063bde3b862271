// Dialog boxes: creating them from templates, ending them, and the items.
#include "platform/core/api_boundary.h"
#include "platform/resources/resource_lookup.h"
#include "platform/user/dialog_manager.h"
#include "platform/user/window_tree.h"
#include "platform/win32/resources.h"

#include <limits>

namespace user {
namespace {

// A template passed by address has no size of its own: it is read as far as
// its fields reach, as on the platform. The handle that LoadResource gives
// stands for the resource's bytes and is read within them.
std::optional<DialogTemplate> template_at(const void* address)
{
  if (std::optional<resources::ResourceBytes> bytes = resources::loaded_resource_bytes(address))
    return parse_dialog_template(bytes->data, bytes->size);
  // No length is known, so the bound is one that real data does not reach. Half of the range
  // leaves room to add a length to an offset before the sum wraps.
  return parse_dialog_template(static_cast<const uint8_t*>(address), std::numeric_limits<size_t>::max() / 2);
}

// A null address and a template that does not parse end alike: an empty result and
// ERROR_INVALID_PARAMETER.
std::optional<DialogTemplate> template_or_fail(const void* address)
{
  std::optional<DialogTemplate> parsed = address ? template_at(address) : std::nullopt;
  if (!parsed)
    SetLastError(ERROR_INVALID_PARAMETER);
  return parsed;
}

// Creates the dialog and stays in run_modal until it is done. The last argument of create_dialog
// is true here and false in CreateDialogIndirectParamW, which returns without running a loop. -1
// stands for a dialog that could not be created.
INT_PTR run_template(HINSTANCE instance, const DialogTemplate& dialog_template, HWND owner, DLGPROC procedure,
    LPARAM init_param)
{
  HWND dialog = create_dialog(instance, dialog_template, owner, procedure, init_param, true);
  return dialog ? run_modal(dialog) : -1;
}

// An existing window is not enough: a handle without dialog state is also reported as an invalid
// window handle.
Dialog* dialog_or_fail(HWND dialog)
{
  Dialog* state = find_dialog(dialog);
  if (!state)
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return state;
}

}
}

using namespace user;

INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
    DLGPROC lpDialogFunc, LPARAM dwInitParam)
try {
  // The parsed template is held in this frame, so it outlives the whole modal run.
  std::optional<DialogTemplate> parsed = template_or_fail(hDialogTemplate);
  return parsed ? run_template(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam) : -1;
} catch (...) {
  // No exception may cross into the API's caller. The value is -1 and not 0, because 0 can be a
  // dialog's own result.
  return platform::api_failure<INT_PTR>(-1);
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
    LPARAM dwInitParam)
try {
  std::optional<resources::FoundResource> found = resources::find_resource(hInstance, RT_DIALOG, lpTemplateName);
  if (!found)
    return -1;
  // A resource brings its size, so parsing is bounded by it, unlike a template passed by address.
  std::optional<DialogTemplate> parsed = parse_dialog_template(found->entry->data, found->entry->size);
  if (!parsed) {
    // The resource exists but does not parse; this error tells the case from a bad template
    // address, which gives ERROR_INVALID_PARAMETER.
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return -1;
  }
  return run_template(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam);
} catch (...) {
  return platform::api_failure<INT_PTR>(-1);
}

HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
    DLGPROC lpDialogFunc, LPARAM dwInitParam)
try {
  std::optional<DialogTemplate> parsed = template_or_fail(lpTemplate);
  return parsed ? create_dialog(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam, false) : nullptr;
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult)
try {
  // Checked first so that a window that is no dialog leaves an error code behind and end_dialog is
  // not reached.
  if (!dialog_or_fail(hDlg))
    return FALSE;
  return end_dialog(hDlg, nResult);
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

// The dialog class's procedure: the dialog procedure first, then the
// manager's default handling.
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
try {
  return dialog_window_procedure(hDlg, Msg, wParam, lParam);
} catch (...) {
  return platform::api_failure<LRESULT>(0);
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect)
try {
  // The conversion uses this dialog's own units, which may differ from those that
  // GetDialogBaseUnits reports.
  Dialog* state = dialog_or_fail(hDlg);
  if (!state || !lpRect)
    return FALSE;
  *lpRect = dialog_units_to_pixels(state->units, *lpRect);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

LONG GetDialogBaseUnits()
{
  BaseUnits units = base_units_for(u"System", 8);
  // The horizontal unit goes into the low word and the vertical one into the high word: units of 8
  // and 16 would give 0x00100008.
  return MAKELONG(units.x, units.y);
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
try {
  // Any window will do here, not just a dialog, since its dialog state is not asked for.
  Window* window = find_or_fail(hDlg);
  if (!window)
    return nullptr;
  for (HWND control : dialog_controls(hDlg)) {
    Window* child = tree().find(control);
    // Only the low 16 bits count, so an item asked for as -1 matches a control whose id is 0xFFFF,
    // and 0x10005 matches 5. When several controls share an id, the first in the order of
    // dialog_controls wins.
    if (child && WORD(child->id) == WORD(nIDDlgItem))
      return control;
  }
  return nullptr;
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}

int GetDlgCtrlID(HWND hWnd)
try {
  Window* window = find_or_fail(hWnd);
  // A window that is not a child gives 0 even if an id was stored in it with GWLP_ID.
  return window && window->is_child() ? int(window->id) : 0;
} catch (...) {
  return platform::api_failure<int>(0);
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
try {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  // A missing control gives 0, which the caller cannot tell from a control that answered 0.
  return control ? SendMessageW(control, Msg, wParam, lParam) : 0;
} catch (...) {
  return platform::api_failure<LRESULT>(0);
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
try {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control ? BOOL(SendMessageW(control, WM_SETTEXT, 0, LPARAM(lpString))) : FALSE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
try {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  if (!control) {
    // Without a control the buffer is still made an empty string, so a caller that ignores the
    // result does not read leftover characters. A count of 0 or less leaves no room even for the
    // terminator.
    if (lpString && cchMax > 0)
      lpString[0] = 0;
    return 0;
  }
  return UINT(SendMessageW(control, WM_GETTEXT, WPARAM(cchMax), LPARAM(lpString)));
} catch (...) {
  return platform::api_failure<UINT>(0);
}
