/*
 * Runs a modal dialog that lets the user pick a path to save to and hands that path back in the
 * caller's OPENFILENAMEW. GetSaveFileNameW checks the request, builds a template in memory and
 * gives a SaveDialog record to the new dialog; the dialog procedure and the file list's callbacks
 * then work on that one record. Taps and commands change the shown folder, filter or name, and
 * on_save tests the typed name step by step until finish writes the result and ends the dialog.
 * Failures are kept in one static error value, which CommDlgExtendedError reads afterwards.
 */
#include "platform/common_dialogs/save_dialog.h"

#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/controls/row_list.h"
#include "platform/core/api_boundary.h"
#include "platform/common_dialogs/save_paths.h"
#include "platform/user/dialog_manager.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message_decode.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace common_dialogs {
namespace {

constexpr const WCHAR* FILE_LIST_CLASS = u"SaveDialogFiles";
constexpr const WCHAR* DEFAULT_FOLDER = u"\\My Documents";
constexpr int GAP = 4;
constexpr int LABEL_WIDTH = 44;
constexpr int BUTTON_WIDTH = 60;

// One value for the whole process, not one per thread. It is cleared at the start of
// GetSaveFileNameW, so after a cancelled dialog it reads 0.
DWORD& extended_error()
{
  static DWORD error = 0;
  return error;
}

// The save dialog's part of its dialog's record.
struct SaveDialog : user::WindowRecord {
  // The caller's structure, borrowed for as long as the modal loop runs. Only finish writes to it.
  OPENFILENAMEW* request { nullptr };
  std::vector<FileFilter> filters;
  // Counts from 0, while nFilterIndex in the request counts from 1: a request of 2 is kept as 1
  // here and written back as 2.
  size_t filter { 0 };
  std::u16string folder;
  // Row n of the list shows entries[n], so a change here needs the list repainted; open_folder
  // does both.
  std::vector<SaveEntry> entries;
  std::u16string confirmed;     // an existing file the user chose to replace
  // Null until on_init runs, which is how save_of tells that the dialog has not come up yet.
  HWND dialog { nullptr };
};

bool is_folder(const std::u16string& path)
{
  // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit among them, so a missing path
  // would pass for a folder without the first test.
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::u16string patterns_of(const SaveDialog& save)
{
  // A request without filters shows all files.
  return save.filter < save.filters.size() ? save.filters[save.filter].patterns : u"*";
}

std::vector<SaveEntry> list_folder(const SaveDialog& save)
{
  std::vector<SaveEntry> folders, files;
  // The root is already a backslash, so it is dropped before the pattern is joined: "\" gives
  // "\*", and "\My Documents" gives "\My Documents\*".
  std::u16string pattern = (save.folder == u"\\" ? u"" : save.folder) + u"\\*";
  WIN32_FIND_DATAW found {};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  // When the search fails both lists stay empty, but below the root the ".." row is still added,
  // so the user can get out of the folder.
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

void lay_out(HWND dialog);

// The message line grows to the lines its text needs, the list giving way.
void show_message(const SaveDialog& save, const std::u16string& text)
{
  // The text must be set before the layout, because message_height reads it back from the control.
  SetDlgItemTextW(save.dialog, SAVE_MESSAGE, text.c_str());
  lay_out(save.dialog);
}

// Also called with the folder already shown, to list it again through another filter. Forgetting
// the confirmed file means a replacement has to be asked for again after either change.
void open_folder(SaveDialog& save, const std::u16string& folder)
{
  save.folder = folder;
  save.entries = list_folder(save);
  save.confirmed.clear();
  SetDlgItemTextW(save.dialog, SAVE_FOLDER, folder.c_str());
  HWND list = GetDlgItem(save.dialog, SAVE_FILES);
  controls::row_list_scroll_to(list, 0);
  InvalidateRect(list, nullptr, FALSE);
}

// --- The file list -------------------------------------------------------

// The dialog of the file list, once it has come up.
SaveDialog* save_of(HWND dialog)
{
  SaveDialog* save = user::dialog_extension<SaveDialog>(dialog);
  return save && save->dialog ? save : nullptr;
}

int row_height(HWND list)
{
  // The list's parent is the dialog, so rows are measured in the dialog's font. A font 13 high
  // gives rows of 17.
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
    // A dark box with a white one inset by a pixel leaves a one-pixel outline.
    controls::fill(dc, { x + 1, y, x + size - 1, y + size }, RGB(90, 90, 90));
    controls::fill(dc, { x + 2, y + 1, x + size - 2, y + size - 1 }, RGB(255, 255, 255));
  }
}

void paint_entry(HDC dc, const SaveEntry& entry, const RECT& row)
{
  // Leaves 4 pixels above and below the mark: a row 17 high gets a mark of 9.
  int mark = row.bottom - row.top - 8;
  int left = row.left + GAP - 1;
  draw_entry_mark(dc, left, row.top + 4, mark, entry.folder);
  SetTextColor(dc, controls::COLORS.text);
  RECT text { left + mark + GAP, row.top, row.right + 1 - GAP, row.bottom };
  DrawTextW(dc, entry.name.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void choose_entry(SaveDialog& save, size_t index)
{
  // The index comes from the list window, so it is checked against the entries as they are now.
  if (index >= save.entries.size())
    return;
  // This refers into save.entries, which open_folder replaces, so it must not be read after that
  // call.
  const SaveEntry& entry = save.entries[index];
  if (entry.folder)
    open_folder(save, resolve_path(save.folder, entry.name));
  else
    SetDlgItemTextW(save.dialog, SAVE_NAME, entry.name.c_str());
  show_message(save, u"");
}

// The list's rows are the folder's entries; a tap chooses one, a drag scrolls.
const controls::RowListTable ENTRY_ROWS {
  [](HWND dialog) {
    // Answers 0 rows as long as the record is not ready.
    const SaveDialog* save = save_of(dialog);
    return save ? int(save->entries.size()) : 0;
  },
  [](HWND dialog, int) { return row_height(GetDlgItem(dialog, SAVE_FILES)); },
  nullptr,
  [](HWND dialog) { return reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)); },
  [](HWND dialog, HDC dc, int row, const RECT& rect, bool) {
    // Takes the row to be below the count given above, which is 0 while save_of gives null.
    paint_entry(dc, save_of(dialog)->entries[size_t(row)], rect);
  },
  [](HWND dialog, int row) {
    if (SaveDialog* save = save_of(dialog))
      choose_entry(*save, size_t(row));
  },
  [](HWND) {},
};

std::unique_ptr<user::WindowRecord> make_file_list()
{
  return controls::make_row_list_record(ENTRY_ROWS, { .drop_down = false });
}

// --- The dialog ----------------------------------------------------------

user::DialogItem item(const std::u16string& class_name, const std::u16string& text, int id, DWORD style)
{
  // No position is set here; lay_out places the controls once the dialog has its real size.
  user::DialogItem made;
  made.style = WS_CHILD | WS_VISIBLE | style;
  made.id = DWORD(id);
  made.class_name.text = class_name;
  made.title.text = text;
  return made;
}

std::vector<uint8_t> dialog_bytes(const std::u16string& title)
{
  user::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  dialog.title = title;
  dialog.has_font = true;
  dialog.point_size = 8;
  dialog.font_face = u"System";
  // SS_NOTIFY makes the filter text report taps, which next_filter depends on. SS_NOPREFIX keeps
  // an '&' in a folder or file name from being taken as an underline mark.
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
  // On a very low window the space left for the list can come out negative, so sizes stop at 0.
  MoveWindow(GetDlgItem(dialog, id), x, y, std::max(width, 0), std::max(height, 0), TRUE);
}

// A row, or the height of the message's text wrapped at that width and the
// row's margin below it.
int message_height(HWND dialog, int width, int row)
{
  HWND message = GetDlgItem(dialog, SAVE_MESSAGE);
  WCHAR text[512] {};
  if (!GetWindowTextW(message, text, 512))
    return row;
  HDC dc = GetDC(message);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, controls::font_or_system(font));
  TEXTMETRICW metrics {};
  GetTextMetricsW(dc, &metrics);
  RECT box { 0, 0, width, 0 };
  // DT_CALCRECT draws nothing; it only extends the box down to the height of the wrapped text.
  DrawTextW(dc, text, -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
  SelectObject(dc, old);
  ReleaseDC(message, dc);
  // With a font 13 high and a row of 21, one line gives 13 + 21 - 13 = 21 and two lines give 26 +
  // 21 - 13 = 34.
  return std::max(row, int(box.bottom) + row - int(metrics.tmHeight));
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
  // Worked up from the bottom edge, so a taller message takes its space from the list and the
  // buttons stay put. At height 294 and row 21, the buttons are at 269; a message of 21 starts at
  // 244 and leaves the list 161, while one of 34 starts at 231 and leaves 148.
  int buttons_y = height - row - GAP;
  int message = message_height(dialog, width - 2 * GAP, row);
  int message_y = buttons_y - message - GAP;
  place(dialog, SAVE_FILES, GAP, y, width - 2 * GAP, message_y - GAP - y);
  place(dialog, SAVE_MESSAGE, GAP, message_y, width - 2 * GAP, message);
  // At width 240, Save starts at 112 and Cancel at 176, 4 pixels apart and 4 from the right edge.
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
  // With fewer than two filters there is nothing to change to, and the modulo below would divide
  // by zero for none.
  if (save.filters.size() < 2)
    return;
  save.filter = (save.filter + 1) % save.filters.size();
  show_filter(save);
  open_folder(save, save.folder);
}

std::u16string starting_folder(const OPENFILENAMEW& request)
{
  if (request.lpstrInitialDir) {
    // Resolved against the root, so "Temp" means "\Temp". A folder that does not exist falls
    // through to the defaults.
    std::u16string folder = resolve_path(u"\\", request.lpstrInitialDir);
    if (is_folder(folder))
      return folder;
  }
  return is_folder(DEFAULT_FOLDER) ? DEFAULT_FOLDER : u"\\";
}

void on_init(HWND dialog, SaveDialog& save)
{
  // Set first, since the calls below reach the controls through it and the list has no rows
  // without it.
  save.dialog = dialog;
  SHINITDLGINFO info { SHIDIM_FLAGS, dialog, SHIDIF_FULLSCREENNOMENUBAR | SHIDIF_SIPDOWN };
  // Sizes the dialog to the screen, so it has to come before lay_out reads the client area.
  SHInitDialog(&info);
  lay_out(dialog);
  show_filter(save);
  if (save.request->lpstrFile[0])
    SetDlgItemTextW(dialog, SAVE_NAME, save.request->lpstrFile);
  open_folder(save, starting_folder(*save.request));
  SetForegroundWindow(dialog);
}

std::u16string typed_name(HWND dialog)
{
  // Twice MAX_PATH, so that a name somewhat too long arrives uncut and on_save can refuse it
  // instead of saving under a shortened one.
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
  // The extra one is for the closing null: a path of 20 characters needs nMaxFile of at least 21.
  if (path.size() + 1 > request.nMaxFile) {
    extended_error() = FNERR_BUFFERTOOSMALL;
    // The size has to fit one 16-bit character, hence the cap.
    if (request.nMaxFile > 0)
      request.lpstrFile[0] = WCHAR(std::min<size_t>(path.size() + 1, 0xFFFF));
    EndDialog(save.dialog, FALSE);
    return;
  }
  std::copy(path.begin(), path.end(), request.lpstrFile);
  request.lpstrFile[path.size()] = 0;
  // The offsets fit a WORD because on_save lets through only paths shorter than MAX_PATH.
  request.nFileOffset = WORD(file_name_offset(path));
  size_t extension = extension_offset(path);
  // An extension offset equal to the path's length means there is none, which the caller sees as
  // 0.
  request.nFileExtension = WORD(extension == path.size() ? 0 : extension);
  request.nFilterIndex = DWORD(save.filter + 1);
  EndDialog(save.dialog, TRUE);
}

std::u16string decimal(int value)
{
  std::string digits = std::to_string(value);
  // Digits are ASCII, so widening each char gives the same character in UTF-16.
  return std::u16string(digits.begin(), digits.end());
}

// A name the device's file system cannot hold is refused, saying why.
bool refuse_unusable_name(const SaveDialog& save, const std::u16string& typed)
{
  std::u16string part;
  switch (typed_name_problem(typed, &part)) {
  case NameProblem::ReservedCharacter:
    show_message(save, u"A file name cannot contain any of these characters: \\ / : * ? \" < > |");
    return true;
  case NameProblem::OnlyDotsOrBlanks:
    show_message(save, u"\"" + part + u"\" is not a file name: it has only dots and blanks.");
    return true;
  case NameProblem::None:
    break;
  }
  return false;
}

// Each test that fails shows its reason and returns with the dialog still open; finish is reached
// only when all have passed.
void on_save(SaveDialog& save)
{
  std::u16string typed = typed_name(save.dialog);
  if (typed.empty()) {
    show_message(save, u"Type a name for the file.");
    return;
  }
  if (refuse_unusable_name(save, typed))
    return;
  std::u16string path = resolve_path(save.folder, typed);
  // Tested before the default extension is added, so that typing "Temp" opens an existing folder
  // "\Temp" and only otherwise becomes a file such as "\Temp.bmp".
  if (is_folder(path)) {
    open_folder(save, path);
    SetDlgItemTextW(save.dialog, SAVE_NAME, u"");
    show_message(save, u"");
    return;
  }
  const OPENFILENAMEW& request = *save.request;
  path = with_default_extension(path, request.lpstrDefExt ? request.lpstrDefExt : u"");
  // Measured after the extension is added, as that can push a path over the limit.
  if (path.size() >= MAX_PATH) {
    show_message(save, u"The name is too long: a path holds at most " + decimal(MAX_PATH - 1) + u" characters.");
    return;
  }
  std::u16string folder = parent_folder(path);
  if ((request.Flags & OFN_PATHMUSTEXIST) && !is_folder(folder)) {
    show_message(save, u"The folder " + folder + u" does not exist.");
    return;
  }
  // The first tap on Save records the path and asks; a second tap with the same path goes on to
  // finish. A changed name gives another path and is asked about anew. The comparison heeds case,
  // so the same name in other capitals asks again too.
  if ((request.Flags & OFN_OVERWRITEPROMPT) && exists(path) && save.confirmed != path) {
    save.confirmed = path;
    show_message(save, path.substr(file_name_offset(path)) + u" exists. Tap Save again to replace it.");
    return;
  }
  finish(save, path);
}

INT_PTR CALLBACK save_dialog_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
  // Can be null for messages that arrive without a record; those get FALSE, as unhandled.
  SaveDialog* save = user::dialog_extension<SaveDialog>(dialog);
  if (save && message == WM_INITDIALOG) {
    on_init(dialog, *save);
    return TRUE;
  }
  if (!save || message != WM_COMMAND)
    return FALSE;
  switch (LOWORD(wParam)) {
  case IDOK:
    on_save(*save);
    return TRUE;
  case IDCANCEL:
    // Ends with 0 and leaves the extended error at 0, which tells a cancel from a failure.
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
  // Must come before the dialog is created, since its template names this class.
  controls::register_row_list_class(FILE_LIST_CLASS, make_file_list);
  auto save = std::make_unique<SaveDialog>();
  save->request = lpofn;
  save->filters = parse_filters(lpofn->lpstrFilter);
  // An index of 0 or past the end of the list selects the first filter.
  save->filter = lpofn->nFilterIndex > 0 && lpofn->nFilterIndex <= save->filters.size() ? lpofn->nFilterIndex - 1 : 0;
  std::vector<uint8_t> bytes = dialog_bytes(lpofn->lpstrTitle ? lpofn->lpstrTitle : u"Save As");
  std::optional<user::DialogTemplate> parsed = user::parse_dialog_template(bytes.data(), bytes.size());
  // The record moves into the dialog here, so save must not be used below.
  HWND dialog = parsed ? user::create_dialog(nullptr, *parsed, lpofn->hwndOwner, save_dialog_procedure, 0, true,
                    std::move(save))
                       : nullptr;
  INT_PTR result = dialog ? user::run_modal(dialog) : -1;
  // Fills in a general error only when none was recorded. A path that did not fit ends the dialog
  // with 0, not a negative result, so its own code is kept.
  if (result < 0 && !extended_error())
    extended_error() = CDERR_INITIALIZATION;
  return result > 0;
} catch (...) {
  // Stops exceptions here, so that none reaches a caller of the C-style API.
  return platform::api_failure<BOOL>(FALSE);
}

// Reading does not clear the value; it stays until the next GetSaveFileNameW.
DWORD CommDlgExtendedError() { return common_dialogs::extended_error(); }
