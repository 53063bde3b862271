/*
 * Runs the modal save dialog and writes the accepted path into the caller's OPENFILENAMEW.
 * GetSaveFileNameW checks the request, builds a template in memory and hands a SaveDialog record
 * to the dialog; from then on the dialog and list procedures share that record. Tapped folders,
 * filter changes and typed folder names go through open_folder, which refreshes the rows, while
 * Save goes through on_save to finish. EndDialog carries TRUE for a path and FALSE for a cancel or
 * a buffer too small, and extended_error tells those two apart.
 */
#include "platform/common_dialogs/save_dialog.h"

#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/core/api_boundary.h"
#include "platform/common_dialogs/save_paths.h"
#include "platform/user/dialog_manager.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message_decode.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace common_dialogs {
namespace {

constexpr const WCHAR* FILE_LIST_CLASS = u"SaveDialogFiles";
constexpr const WCHAR* DEFAULT_FOLDER = u"\\My Documents";
constexpr int GAP = 4;
constexpr int LABEL_WIDTH = 44;
constexpr int BUTTON_WIDTH = 60;
constexpr int DRAG_THRESHOLD = 4;

// One value for the whole process, reset at the start of each GetSaveFileNameW call, so a plain
// cancel leaves 0 for CommDlgExtendedError.
DWORD& extended_error()
{
  static DWORD error = 0;
  return error;
}

// The save dialog's part of its dialog's record.
struct SaveDialog : user::WindowRecord {
  // Borrowed from the caller for the length of the modal call; finish writes the results into it.
  OPENFILENAMEW* request { nullptr };
  std::vector<FileFilter> filters;
  // Counts from 0, while nFilterIndex in the request counts from 1.
  size_t filter { 0 };
  std::u16string folder;
  std::vector<SaveEntry> entries;
  int first_row { 0 };          // the list's scroll position
  std::u16string confirmed;     // an existing file the user chose to replace
  // Null until on_init sets it; until then save_of_list reports no dialog.
  HWND dialog { nullptr };
};

bool is_folder(const std::u16string& path)
{
  DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so the directory test alone would take a missing
  // path for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::u16string patterns_of(const SaveDialog& save)
{
  // With no filters from the caller, each file is listed.
  return save.filter < save.filters.size() ? save.filters[save.filter].patterns : u"*";
}

std::vector<SaveEntry> list_folder(const SaveDialog& save)
{
  std::vector<SaveEntry> folders, files;
  // The root already ends in a backslash, so it is dropped before one is added: "\" gives "\*" and
  // "\My Documents" gives "\My Documents\*".
  std::u16string pattern = (save.folder == u"\\" ? u"" : save.folder) + u"\\*";
  WIN32_FIND_DATAW found {};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::u16string name(found.cFileName);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        folders.push_back({ name, true });
      else if (matches_patterns(name, patterns_of(save)))
        files.push_back({ name, false });
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  std::vector<SaveEntry> entries;
  if (save.folder != u"\\")
    entries.push_back({ u"..", true });
  entries.insert(entries.end(), folders.begin(), folders.end());
  entries.insert(entries.end(), files.begin(), files.end());
  return entries;
}

void show_message(const SaveDialog& save, const std::u16string& text)
{
  SetDlgItemTextW(save.dialog, SAVE_MESSAGE, text.c_str());
}

// Shows a folder from its first row. Clearing the pending confirmation means that a replacement
// has to be asked for again after any change of folder or filter.
void open_folder(SaveDialog& save, const std::u16string& folder)
{
  save.folder = folder;
  // list_folder reads save.folder and the current filter, so both must be set before this call.
  save.entries = list_folder(save);
  save.first_row = 0;
  save.confirmed.clear();
  SetDlgItemTextW(save.dialog, SAVE_FOLDER, folder.c_str());
  InvalidateRect(GetDlgItem(save.dialog, SAVE_FILES), nullptr, FALSE);
}

// --- The file list -------------------------------------------------------

struct ListDrag {
  int start_y { 0 };
  int start_row { 0 };
  bool moved { false };
  bool active { false };
};

// The file list's record.
struct FileList : user::WindowRecord {
  ListDrag drag;
};

// The list's dialog, once it has come up.
SaveDialog* save_of_list(HWND list)
{
  SaveDialog* save = user::dialog_extension<SaveDialog>(GetParent(list));
  return save && save->dialog ? save : nullptr;
}

// The list's record holds no font, so the height comes from the dialog's font plus 4 pixels.
// Painting, scrolling and the hit test all use this value and must agree on it.
int row_height(HWND list)
{
  controls::MeasuringContext measuring(list, reinterpret_cast<HFONT>(SendMessageW(GetParent(list), WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics {};
  GetTextMetricsW(measuring.dc(), &metrics);
  return metrics.tmHeight + 4;
}

void draw_entry_mark(HDC dc, int x, int y, int size, bool folder)
{
  if (folder) {
    controls::fill(dc, { x, y + 2, x + size / 2, y + 4 }, RGB(200, 150, 40));
    controls::fill(dc, { x, y + 4, x + size, y + size }, RGB(240, 190, 60));
  } else {
    controls::fill(dc, { x + 1, y, x + size - 1, y + size }, RGB(90, 90, 90));
    controls::fill(dc, { x + 2, y + 1, x + size - 2, y + size - 1 }, RGB(255, 255, 255));
  }
}

void paint_list(HWND list, const SaveDialog& save)
{
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(save.dialog, WM_GETFONT, 0, 0));
  controls::ControlPaint painting(list, font);
  HDC dc = painting.dc();
  RECT client = painting.client();
  controls::fill(dc, client, controls::COLORS.window);
  controls::frame(dc, client, controls::COLORS.frame, 1);
  int height = row_height(list);
  // Leaves 4 pixels free above and below the mark within its row.
  int mark = height - 8;
  SetTextColor(dc, controls::COLORS.text);
  // Starts at the scroll position and stops at the first row that would begin on the bottom frame,
  // so the last row drawn may be cut off.
  for (size_t i = size_t(save.first_row), row = 0; i < save.entries.size(); ++i, ++row) {
    int top = 1 + int(row) * height;
    if (top >= client.bottom - 1)
      break;
    draw_entry_mark(dc, GAP, top + 4, mark, save.entries[i].folder);
    RECT text { GAP + mark + GAP, top, client.right - GAP, top + height };
    DrawTextW(dc, save.entries[i].name.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void choose_entry(SaveDialog& save, size_t index)
{
  if (index >= save.entries.size())
    return;
  const SaveEntry& entry = save.entries[index];
  // resolve_path builds a new string before open_folder replaces save.entries. The reference in
  // entry dangles after that and must not be used below.
  if (entry.folder)
    open_folder(save, resolve_path(save.folder, entry.name));
  else
    SetDlgItemTextW(save.dialog, SAVE_NAME, entry.name.c_str());
  show_message(save, u"");
}

void scroll_list(HWND list, SaveDialog& save, int row)
{
  RECT client {};
  GetClientRect(list, &client);
  // Counts whole rows inside the one-pixel frame: a client 102 high with rows of 20 shows 5, so 12
  // entries scroll to row 7 at most. The lower bound of 1 covers a list smaller than a row.
  int visible = std::max(1, int(client.bottom - 2) / row_height(list));
  int last = std::max(0, int(save.entries.size()) - visible);
  row = std::clamp(row, 0, last);
  if (row != save.first_row) {
    save.first_row = row;
    InvalidateRect(list, nullptr, FALSE);
  }
}

// A tap chooses the row under it; a drag scrolls the list.
void on_list_stylus(HWND list, SaveDialog& save, ListDrag& drag, user::Stylus stylus, POINT position)
{
  int y = position.y;
  if (stylus == user::Stylus::Down) {
    // Keeps the row and height where the stylus went down; the capture brings moves and the
    // release here even when they happen outside the list.
    drag = { y, save.first_row, false, true };
    SetCapture(list);
    return;
  }
  // A move or release without a press in this list is ignored.
  if (!drag.active)
    return;
  if (stylus == user::Stylus::Move) {
    // Once set, moved stays set until the next press, so a drag that returns to its start does not
    // turn into a tap.
    drag.moved = drag.moved || std::abs(y - drag.start_y) >= DRAG_THRESHOLD;
    // Measured from the start of the drag, so rounding does not add up over many moves. From row
    // 5, with rows of 20, a stylus 45 pixels higher gives 5 + 2 = row 7.
    if (drag.moved)
      scroll_list(list, save, drag.start_row - (y - drag.start_y) / row_height(list));
    return;
  }
  drag.active = false;
  ReleaseCapture();
  // Rows begin below the one-pixel frame. With first_row 3 and rows of 20, a tap at y = 45 gives 3
  // + 44 / 20 = entry 5. The test on y matters because a small negative value would round to the
  // first row; choose_entry drops an index past the end.
  if (!drag.moved && y >= 1)
    choose_entry(save, size_t(save.first_row + (y - 1) / row_height(list)));
}

LRESULT CALLBACK file_list_procedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
  SaveDialog* save = save_of_list(list);
  FileList* files = user::record_of<FileList>(list);
  // Messages that arrive before the dialog is initialised have no state to work on and get the
  // default handling.
  if (!save || !files)
    return DefWindowProcW(list, message, wParam, lParam);
  switch (message) {
  case WM_PAINT:
    paint_list(list, *save);
    return 0;
  case WM_ERASEBKGND:
    // paint_list fills the whole client area, so erasing first would just add flicker.
    return 1;
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
    on_list_stylus(list, *save, files->drag, *user::stylus_of(message), user::point_of(lParam));
    return 0;
  default:
    return DefWindowProcW(list, message, wParam, lParam);
  }
}

// --- The dialog ----------------------------------------------------------

user::DialogItem item(const std::u16string& class_name, const std::u16string& text, int id, DWORD style)
{
  user::DialogItem made;
  made.style = WS_CHILD | WS_VISIBLE | style;
  made.id = DWORD(id);
  made.class_name.text = class_name;
  made.title.text = text;
  return made;
}

// The items get no positions here: lay_out places them once the dialog has its final size.
std::vector<uint8_t> dialog_bytes(const std::u16string& title)
{
  user::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  dialog.title = title;
  dialog.has_font = true;
  dialog.point_size = 8;
  dialog.font_face = u"System";
  // SS_NOTIFY makes the type field send STN_CLICKED, on which the filter change depends.
  // SS_NOPREFIX keeps an ampersand in a folder or filter text from being taken as an underline
  // mark.
  dialog.items = {
    item(u"STATIC", u"Name:", SAVE_NAME_LABEL, SS_LEFT),
    item(u"EDIT", u"", SAVE_NAME, WS_TABSTOP | ES_AUTOHSCROLL),
    item(u"STATIC", u"Type:", SAVE_TYPE_LABEL, SS_LEFT),
    item(u"STATIC", u"", SAVE_TYPE, SS_LEFT | SS_NOPREFIX | SS_NOTIFY),
    item(u"STATIC", u"Folder:", SAVE_FOLDER_LABEL, SS_LEFT),
    item(u"STATIC", u"", SAVE_FOLDER, SS_LEFT | SS_NOPREFIX),
    item(FILE_LIST_CLASS, u"", SAVE_FILES, 0),
    item(u"STATIC", u"", SAVE_MESSAGE, SS_LEFT | SS_NOPREFIX),
    item(u"BUTTON", u"Save", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON),
    item(u"BUTTON", u"Cancel", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON),
  };
  return user::write_dialog_template(dialog);
}

void place(HWND dialog, int id, int x, int y, int width, int height)
{
  // On a very small screen the computed sizes can fall below zero, so they are held at 0.
  MoveWindow(GetDlgItem(dialog, id), x, y, std::max(width, 0), std::max(height, 0), TRUE);
}

// Rows of label and field, the list filling what is left, the message line
// and the buttons along the bottom.
void lay_out(HWND dialog)
{
  RECT client {};
  GetClientRect(dialog, &client);
  int width = client.right, height = client.bottom;
  int row = row_height(GetDlgItem(dialog, SAVE_FILES)) + 4;
  int field_x = GAP + LABEL_WIDTH, field_width = width - field_x - GAP;
  int y = GAP;
  for (auto [label, field] : { std::pair { SAVE_NAME_LABEL, SAVE_NAME }, std::pair { SAVE_TYPE_LABEL, SAVE_TYPE },
           std::pair { SAVE_FOLDER_LABEL, SAVE_FOLDER } }) {
    place(dialog, label, GAP, y + 2, LABEL_WIDTH, row - 2);
    place(dialog, field, field_x, y + (field == SAVE_NAME ? 0 : 2), field_width, row - (field == SAVE_NAME ? 0 : 2));
    y += row + GAP;
  }
  // The bottom is laid out upwards and the list takes the rest. With height 320 and row 20, the
  // buttons start at 296, the message at 272, and the list runs from 76 to 268.
  int buttons_y = height - row - GAP;
  int message_y = buttons_y - row - GAP;
  place(dialog, SAVE_FILES, GAP, y, width - 2 * GAP, message_y - GAP - y);
  place(dialog, SAVE_MESSAGE, GAP, message_y, width - 2 * GAP, row);
  place(dialog, IDOK, width - 2 * (BUTTON_WIDTH + GAP), buttons_y, BUTTON_WIDTH, row);
  place(dialog, IDCANCEL, width - BUTTON_WIDTH - GAP, buttons_y, BUTTON_WIDTH, row);
}

void show_filter(const SaveDialog& save)
{
  std::u16string filter = save.filter < save.filters.size() ? save.filters[save.filter].display : u"";
  SetDlgItemTextW(save.dialog, SAVE_TYPE, filter.c_str());
}

// A tap on the filter shows the next one and lists the folder through it.
void next_filter(SaveDialog& save)
{
  if (save.filters.size() < 2)
    return;
  save.filter = (save.filter + 1) % save.filters.size();
  show_filter(save);
  // Opening the same folder again rebuilds the rows with the new patterns.
  open_folder(save, save.folder);
}

// Takes the caller's folder if it exists, then the default folder, then the root. A relative
// folder from the caller is read from the root.
std::u16string starting_folder(const OPENFILENAMEW& request)
{
  if (request.lpstrInitialDir) {
    std::u16string folder = resolve_path(u"\\", request.lpstrInitialDir);
    if (is_folder(folder))
      return folder;
  }
  return is_folder(DEFAULT_FOLDER) ? DEFAULT_FOLDER : u"\\";
}

void on_init(HWND dialog, SaveDialog& save)
{
  // Must come first, since the helpers below reach the controls through save.dialog.
  save.dialog = dialog;
  // Brings the dialog to full screen before lay_out reads its client size.
  SHINITDLGINFO info { SHIDIM_FLAGS, dialog, SHIDIF_FULLSCREENNOMENUBAR | SHIDIF_SIPDOWN };
  SHInitDialog(&info);
  lay_out(dialog);
  show_filter(save);
  // On entry the caller's buffer may hold a suggested name; GetSaveFileNameW has already refused a
  // null buffer.
  if (save.request->lpstrFile[0])
    SetDlgItemTextW(dialog, SAVE_NAME, save.request->lpstrFile);
  open_folder(save, starting_folder(*save.request));
  SetForegroundWindow(dialog);
}

// Strips spaces at both ends, so a name made of spaces comes back empty and on_save asks for
// another.
std::u16string typed_name(HWND dialog)
{
  WCHAR text[MAX_PATH * 2] {};
  GetDlgItemTextW(dialog, SAVE_NAME, text, MAX_PATH * 2);
  std::u16string name(text);
  while (!name.empty() && name.back() == u' ')
    name.pop_back();
  while (!name.empty() && name.front() == u' ')
    name.erase(name.begin());
  return name;
}

// The chosen path goes to the caller's buffer whole, or not at all: a path
// that does not fit ends the dialog with FNERR_BUFFERTOOSMALL, and the
// buffer's first character holds the size needed.
void finish(SaveDialog& save, const std::u16string& path)
{
  OPENFILENAMEW& request = *save.request;
  // The extra unit is for the closing null: "\a.bmp" has 6 characters and needs nMaxFile of at
  // least 7.
  if (path.size() + 1 > request.nMaxFile) {
    extended_error() = FNERR_BUFFERTOOSMALL;
    if (request.nMaxFile > 0)
      request.lpstrFile[0] = WCHAR(std::min<size_t>(path.size() + 1, 0xFFFF));
    EndDialog(save.dialog, FALSE);
    return;
  }
  std::copy(path.begin(), path.end(), request.lpstrFile);
  request.lpstrFile[path.size()] = 0;
  // Both offsets count characters from the start of the path: "\My Documents\a.bmp" gives 14 for
  // the name and 16 for the extension.
  request.nFileOffset = WORD(file_name_offset(path));
  size_t extension = extension_offset(path);
  // extension_offset reports a missing extension as the path's length, while the caller is given
  // 0.
  request.nFileExtension = WORD(extension == path.size() ? 0 : extension);
  request.nFilterIndex = DWORD(save.filter + 1);
  EndDialog(save.dialog, TRUE);
}

// Each refusal leaves the dialog open with a message; finish is reached when all checks pass. The
// order matters: a typed folder is opened before an extension could be added to its name, and the
// extension is added before the file is looked up, so the check sees the final path.
void on_save(SaveDialog& save)
{
  std::u16string typed = typed_name(save.dialog);
  if (typed.empty()) {
    show_message(save, u"Type a name for the file.");
    return;
  }
  std::u16string path = resolve_path(save.folder, typed);
  if (is_folder(path)) {
    open_folder(save, path);
    SetDlgItemTextW(save.dialog, SAVE_NAME, u"");
    show_message(save, u"");
    return;
  }
  const OPENFILENAMEW& request = *save.request;
  path = with_default_extension(path, request.lpstrDefExt ? request.lpstrDefExt : u"");
  std::u16string folder = parent_folder(path);
  if ((request.Flags & OFN_PATHMUSTEXIST) && !is_folder(folder)) {
    show_message(save, u"The folder " + folder + u" does not exist.");
    return;
  }
  // The first Save on an existing file stores its path and asks; a second Save with the same path
  // passes. Another existing name differs from confirmed and is asked about in turn.
  if ((request.Flags & OFN_OVERWRITEPROMPT) && exists(path) && save.confirmed != path) {
    save.confirmed = path;
    show_message(save, path.substr(file_name_offset(path)) + u" exists. Tap Save again to replace it.");
    return;
  }
  finish(save, path);
}

INT_PTR CALLBACK save_dialog_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
  SaveDialog* save = user::dialog_extension<SaveDialog>(dialog);
  if (save && message == WM_INITDIALOG) {
    on_init(dialog, *save);
    return TRUE;
  }
  // Commands can arrive before the record is attached; FALSE leaves them to the dialog manager.
  if (!save || message != WM_COMMAND)
    return FALSE;
  switch (LOWORD(wParam)) {
  case IDOK:
    on_save(*save);
    return TRUE;
  case IDCANCEL:
    EndDialog(dialog, FALSE);
    return TRUE;
  case SAVE_TYPE:
    if (HIWORD(wParam) == STN_CLICKED)
      next_filter(*save);
    return TRUE;
  default:
    return FALSE;
  }
}

}
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn)
try {
  using namespace common_dialogs;
  extended_error() = 0;
  if (!lpofn || lpofn->lStructSize != sizeof(OPENFILENAMEW)) {
    extended_error() = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!lpofn->lpstrFile || lpofn->nMaxFile == 0) {
    extended_error() = CDERR_INITIALIZATION;
    return FALSE;
  }
  controls::register_class(FILE_LIST_CLASS, file_list_procedure, user::make_record<FileList>);
  auto save = std::make_unique<SaveDialog>();
  save->request = lpofn;
  save->filters = parse_filters(lpofn->lpstrFilter);
  // An index of 0 or past the end falls back to the first filter: with three filters, 2 selects
  // position 1 and 4 selects position 0.
  save->filter = lpofn->nFilterIndex > 0 && lpofn->nFilterIndex <= save->filters.size() ? lpofn->nFilterIndex - 1 : 0;
  std::vector<uint8_t> bytes = dialog_bytes(lpofn->lpstrTitle ? lpofn->lpstrTitle : u"Save As");
  std::optional<user::DialogTemplate> parsed = user::parse_dialog_template(bytes.data(), bytes.size());
  // The record moves into create_dialog, so save must not be used after this point.
  HWND dialog = parsed ? user::create_dialog(nullptr, *parsed, lpofn->hwndOwner, save_dialog_procedure, 0, true,
                    std::move(save))
                       : nullptr;
  // -1 stands for a dialog that could not be created, which keeps it distinct from the 0 of a
  // cancel.
  INT_PTR result = dialog ? user::run_modal(dialog) : -1;
  // An error code set earlier is more precise and is kept.
  if (result < 0 && !extended_error())
    extended_error() = CDERR_INITIALIZATION;
  return result > 0;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

DWORD CommDlgExtendedError() { return common_dialogs::extended_error(); }
