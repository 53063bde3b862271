// The dialog manager: dialog windows made from templates, their state, the
// default dialog procedure and the modal loop.
#pragma once

#include "platform/user/dialog_template.h"
#include "platform/user/window_record.h"
#include "platform/win32/dialogs.h"

#include <memory>
#include <vector>

namespace user {

// Pixels per four horizontal and eight vertical dialog units.
struct BaseUnits {
  int x { 0 };
  int y { 0 };
};

// A dialog window's record.
struct Dialog : WindowRecord {
  Dialog() = default;
  ~Dialog() override;

  DLGPROC procedure { nullptr };
  LPARAM init_param { 0 };
  BaseUnits units;
  HFONT font { nullptr };
  WORD default_id { 0 };     // 0: no default push button
  HWND saved_focus { nullptr };
  HWND disabled_owner { nullptr }; // a modal dialog's owner, disabled while it runs
  bool modal { false };
  bool ended { false };
  INT_PTR result { 0 };
  // Told before a control of the dialog takes the focus, whoever gives it
  // (a scrolled dialog brings the control into view).
  void (*on_control_focus)(HWND control) { nullptr };
  // The state of what the dialog is (a property sheet, the save dialog),
  // kept by the layer that made it.
  std::unique_ptr<WindowRecord> extension;
};

// The dialog behind a window; null for any other window.
Dialog* find_dialog(HWND window);

// The extension of the dialog behind a window, when it is a Record.
template <typename Record>
Record* dialog_extension(HWND window)
{
  Dialog* dialog = find_dialog(window);
  return dialog ? dynamic_cast<Record*>(dialog->extension.get()) : nullptr;
}

// Dialog units in pixels, rounded as MapDialogRect rounds them.
RECT dialog_units_to_pixels(const BaseUnits& units, const RECT& rect);

// Base units of a dialog font (the system font when the template names none).
BaseUnits base_units_for(const std::u16string& face, int points);
// The font itself, for the dialog's controls.
HFONT create_dialog_font(const std::u16string& face, int points);

// Creates the dialog and its controls, sends WM_INITDIALOG and sets the
// default focus; shows it when it is modal or the template says so. None when
// the dialog or a control cannot be made. A modal dialog disables its owner
// (before WM_INITDIALOG) until EndDialog.
// The extension is in place before the dialog's first message.
HWND create_dialog(HINSTANCE instance, const DialogTemplate& dialog_template, HWND owner, DLGPROC procedure,
    LPARAM init_param, bool modal, std::unique_ptr<WindowRecord> extension = nullptr);

// Runs a modal dialog until EndDialog ends it (or a quit message arrives,
// which is left for the loop outside), then destroys it.
INT_PTR run_modal(HWND dialog);

// Marks the dialog ended with its result, enables the owner again and hides
// the dialog, so that the owner takes the activation back.
bool end_dialog(HWND dialog, INT_PTR result);

// The dialog's controls in creation order, which is the tab order.
std::vector<HWND> dialog_controls(HWND dialog);

// The dialog class's window procedure.
LRESULT CALLBACK dialog_window_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog's child that holds the focus (itself or through a child of its
// own); none when the focus lies elsewhere.
HWND focused_control(HWND dialog);

// The control the dialog manager focuses first: the first that takes Tab,
// else the first visible, enabled one.
HWND first_focus_control(HWND dialog);

// The dialog manager's own focus move (the initial focus, Tab, the arrows,
// WM_NEXTDLGCTL): an edit control's text is selected, and the default look
// goes to the focused push button, or back to the default one.
void place_dialog_focus(HWND dialog, HWND target);

// The class name of dialog windows.
inline constexpr const WCHAR* DIALOG_CLASS = u"#32770";

}
