/*
 * Shows one HTML page at a time in a single window and lets stylus and keys scroll it and follow
 * its links. show_help_window finds or creates the window, loads the page into its record and
 * brings it to the front; a tapped link comes back to the same load_page through follow_link. The
 * record holds the painter, the laid-out document and the scroll position, and painting, hit
 * testing and topic jumps all convert between page and window rows with that position. Window
 * messages and show_help_window both run under AsViewerProcess.
 */
#include "platform/shell/help_window.h"

#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/core/utf.h"
#include "platform/device/device.h"
#include "platform/device/event_log.h"
#include "platform/device/printable.h"
#include "platform/shell/dialog_caption.h"
#include "platform/shell/help_links.h"
#include "platform/shell/html_painter.h"
#include "platform/shell/layout.h"
#include "platform/user/input.h"
#include "platform/user/message_decode.h"
#include "platform/win32.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace shell {
namespace {

constexpr const WCHAR* VIEWER_CLASS = u"HelpViewer";
constexpr DWORD MAX_PAGE_BYTES = 1 << 20; // a longer page is cut there
constexpr int LINE_STEP = 18;
constexpr int DRAG_THRESHOLD = 5; // a stylus that moves further scrolls instead of tapping
constexpr int SCROLL_MARK_WIDTH = 3;
constexpr COLORREF SCROLL_MARK_COLOR = RGB(0x80, 0x80, 0x80);

// The viewer's code runs as the viewer's process, which alone may destroy
// its windows.
struct AsViewerProcess : user::AsProcess {
  AsViewerProcess()
      : user::AsProcess(HELP_VIEWER_PROCESS)
  {
  }
};

// The viewer window's record: gone with the window.
struct Viewer : user::WindowRecord {
  // Declared before the document so that it is destroyed after it: the document calls its
  // container, for instance to delete fonts, while it goes.
  std::unique_ptr<HtmlPainter> painter { std::make_unique<HtmlPainter>() };
  litehtml::document::ptr document;
  // The page row at the window's top. Changes go through scroll_to, which keeps it in range,
  // except for the reset in load_page.
  int scroll { 0 };
  bool stylus_down { false };
  bool dragging { false };
  int down_x { 0 }, down_y { 0 }, down_scroll { 0 };
};

SIZE client_size(HWND window)
{
  RECT client {};
  GetClientRect(window, &client);
  return { client.right - client.left, client.bottom - client.top };
}

int page_height(const Viewer& state) { return state.document ? state.document->height() : 0; }

int largest_scroll(HWND window, const Viewer& state)
{
  // A page of 1000 rows in a window of 250 scrolls to 750 at most; a page that fits, or no page,
  // gives 0.
  return std::max(0, page_height(state) - int(client_size(window).cy));
}

void scroll_to(HWND window, Viewer& state, int position)
{
  position = std::clamp(position, 0, largest_scroll(window, state));
  if (position == state.scroll)
    return;
  state.scroll = position;
  // No erase is asked for, because paint fills the background itself.
  InvalidateRect(window, nullptr, FALSE);
}

// None only when the file can't be opened. An empty file gives an empty string, and a read that
// fails midway gives what was read before it.
std::optional<std::string> read_page(const std::u16string& path)
{
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
      nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return std::nullopt;
  std::string text;
  char block[8192];
  DWORD got = 0;
  // Ends at the size limit, on a failed read, or at the end of the file, where a read succeeds
  // with 0 bytes.
  while (text.size() < MAX_PAGE_BYTES && ReadFile(file, block, sizeof block, &got, nullptr) && got > 0)
    text.append(block, std::min<size_t>(got, MAX_PAGE_BYTES - text.size()));
  CloseHandle(file);
  return text;
}

// The element's top in the page, or none when the page has no such topic.
std::optional<int> topic_top(const Viewer& state, const std::string& fragment)
{
  litehtml::element::ptr root = state.document ? state.document->root() : nullptr;
  // The topic is pasted into a quoted CSS selector below; a quote or backslash in it would end or
  // alter the string, so such a topic counts as not found.
  if (fragment.empty() || !root || fragment.find_first_of("\"\\") != std::string::npos)
    return std::nullopt;
  // An element's id is preferred; the older named anchor is tried after it.
  litehtml::element::ptr element = root->select_one("[id=\"" + fragment + "\"]");
  if (!element)
    element = root->select_one("a[name=\"" + fragment + "\"]");
  if (!element)
    return std::nullopt;
  return element->get_placement().y;
}

void go_to_topic(HWND window, Viewer& state, const std::string& fragment)
{
  if (std::optional<int> top = topic_top(state, fragment))
    scroll_to(window, state, *top);
}

void set_title(HWND window, const Viewer& state)
{
  // A title that is missing or not valid UTF-8 falls back to the fixed one.
  std::u16string title = platform::utf8_to_utf16(state.painter->title()).value_or(u"");
  if (title.empty())
    title = u"Help";
  SetWindowTextW(window, title.c_str());
  attach_dialog_caption(window);
}

void load_page(HWND window, Viewer& state, const kernel::HelpPage& page)
{
  // A file that can't be read is loaded as an empty page, so the previous page doesn't stay behind
  // under a new request.
  std::string html = read_page(page.device_path).value_or(std::string());
  SIZE size = client_size(window);
  // The old document is let go before the painter lays out the next one, so two documents never
  // share the painter through this record.
  state.document.reset();
  state.document = state.painter->load(html, size.cx, size.cy);
  if (!state.painter->refusal().empty())
    device::log_note("help viewer: " + platform::utf16_to_utf8(page.device_path) + " cannot be shown: "
        + state.painter->refusal());
  // Back to the top before looking for the topic: when the page lacks it, go_to_topic does nothing
  // and the page stays at its start.
  state.scroll = 0;
  set_title(window, state);
  go_to_topic(window, state, page.fragment);
  // Needed even after a topic jump, since scroll_to repaints only when the position changes, and
  // here the content has.
  InvalidateRect(window, nullptr, FALSE);
}

void follow_link(HWND window, Viewer& state, const std::string& href)
{
  HelpLink link = resolve_help_link(href);
  // For the log only; the link is resolved from the unchanged text.
  std::string shown = device::loggable(platform::utf8_to_utf16(href).value_or(u"?"));
  if (link.kind == HelpLink::Kind::SamePage) {
    go_to_topic(window, state, link.fragment);
    return;
  }
  if (link.kind == HelpLink::Kind::Outside) {
    device::log_note("help viewer: refuses the link \"" + shown + "\": it leads outside \\Windows");
    return;
  }
  std::string problem;
  std::optional<kernel::HelpPage> page = kernel::find_help_page(link.page, problem);
  if (!page) {
    device::log_note("help viewer: refuses the link \"" + shown + "\": " + problem);
    return;
  }
  device::log_note("help viewer: shows " + platform::utf16_to_utf8(page->device_path) + " on the device's screen");
  load_page(window, state, *page);
}

void paint(HWND window, const Viewer& state)
{
  PAINTSTRUCT paint {};
  HDC dc = BeginPaint(window, &paint);
  controls::fill(dc, paint.rcPaint, RGB(0xFF, 0xFF, 0xFF));
  SIZE size = client_size(window);
  if (state.document) {
    litehtml::position clip(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
        paint.rcPaint.bottom - paint.rcPaint.top);
    // Page row r lands on window row r - scroll, so with scroll 300 the page's row 300 is drawn at
    // the top.
    state.document->draw(reinterpret_cast<litehtml::uint_ptr>(dc), 0, -state.scroll, &clip);
  }
  // Where the window's view lies in a longer page.
  int height = page_height(state);
  if (height > size.cy) {
    // For a page of 1000, a window of 250 and scroll 500, the mark starts at 125 and is 62 long.
    // The products are taken in 64 bits because a long page could overflow an int.
    int top = int(int64_t(state.scroll) * size.cy / height);
    int length = std::max(LINE_STEP, int(int64_t(size.cy) * size.cy / height));
    controls::fill(dc, { size.cx - SCROLL_MARK_WIDTH, top, size.cx, std::min(int(size.cy), top + length) },
        SCROLL_MARK_COLOR);
  }
  EndPaint(window, &paint);
}

// Whether a touch is a tap or a drag is settled only at the lift: a link is followed if the stylus
// never left the threshold around its starting point.
void on_stylus(HWND window, Viewer& state, user::Stylus stylus, POINT position)
{
  int x = position.x, y = position.y;
  if (stylus == user::Stylus::Down) {
    state.stylus_down = true;
    state.dragging = false;
    state.down_x = x;
    state.down_y = y;
    state.down_scroll = state.scroll;
    SetCapture(window);
    return;
  }
  // Moves and lifts without a preceding touch in this window are ignored.
  if (!state.stylus_down)
    return;
  // Five pixels still make a tap, six a drag. Once set, the flag stays until the next touch, so
  // returning to the start doesn't open a link.
  if (std::abs(y - state.down_y) > DRAG_THRESHOLD || std::abs(x - state.down_x) > DRAG_THRESHOLD)
    state.dragging = true;
  // The page follows the stylus: moving from row 200 up to 160 scrolls 40 further than at the
  // touch.
  if (state.dragging)
    scroll_to(window, state, state.down_scroll + state.down_y - y);
  if (stylus != user::Stylus::Up)
    return;
  state.stylus_down = false;
  if (GetCapture() == window)
    ReleaseCapture();
  if (state.dragging || !state.document)
    return;
  litehtml::position::vector redraw;
  // The engine wants the point twice, in page rows and in window rows. It gets press and release
  // together here, so a drag never reaches it as a click.
  state.document->on_lbutton_down(x, y + state.scroll, x, y, redraw);
  state.document->on_lbutton_up(x, y + state.scroll, x, y, redraw);
  // The link is fetched after the engine's calls have returned, because following it may replace
  // the document they run in.
  std::string href = state.painter->take_clicked_link();
  if (!href.empty())
    follow_link(window, state, href);
}

bool on_key(HWND window, Viewer& state, WPARAM key)
{
  // One line of the old view stays visible: a window of 250 moves by 232.
  int page = std::max(LINE_STEP, int(client_size(window).cy) - LINE_STEP);
  switch (key) {
  case VK_UP: scroll_to(window, state, state.scroll - LINE_STEP); return true;
  case VK_DOWN: scroll_to(window, state, state.scroll + LINE_STEP); return true;
  case VK_PRIOR: scroll_to(window, state, state.scroll - page); return true;
  case VK_NEXT: scroll_to(window, state, state.scroll + page); return true;
  case VK_HOME: scroll_to(window, state, 0); return true;
  case VK_END: scroll_to(window, state, largest_scroll(window, state)); return true;
  default: return false;
  }
}

LRESULT handle_viewer(HWND window, Viewer& state, UINT message, WPARAM wParam, LPARAM lParam)
{
  AsViewerProcess as_viewer;
  switch (message) {
  case WM_PAINT:
    paint(window, state);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
    on_stylus(window, state, *user::stylus_of(message), user::point_of(lParam));
    return 0;
  case WM_KEYDOWN:
    return on_key(window, state, wParam) ? 0 : DefWindowProcW(window, message, wParam, lParam);
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK)
      DestroyWindow(window);
    return 0;
  case WM_CLOSE:
    // The record goes with the window, so state must not be used after this.
    DestroyWindow(window);
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND create_viewer_window()
{
  controls::register_class(VIEWER_CLASS, controls::record_procedure<Viewer, handle_viewer>, user::make_record<Viewer>);
  const device::DeviceConfig& config = device::config();
  // Created without WS_VISIBLE, so nothing shows until show_help_window has loaded a page.
  HWND window = CreateWindowExW(WS_EX_CAPTIONOKBTN, VIEWER_CLASS, u"", WS_POPUP, 0, TASK_BAR_HEIGHT, config.width,
      config.height - TASK_BAR_HEIGHT, nullptr, nullptr, nullptr, nullptr);
  return window;
}

// The viewer's one window, shown or not; none before the first page.
HWND viewer_window()
{
  HWND window = FindWindowW(VIEWER_CLASS, nullptr);
  // The class name alone doesn't decide: a window without a Viewer record is not taken for the
  // viewer.
  return user::record_of<Viewer>(window) ? window : nullptr;
}

}

void show_help_window(const kernel::HelpPage& page)
{
  AsViewerProcess as_viewer;
  HWND window = viewer_window();
  if (!window)
    window = create_viewer_window();
  Viewer* state = user::record_of<Viewer>(window);
  if (!state)
    return;
  // Loaded before the window is shown, so a new window first appears with its page already laid
  // out.
  load_page(window, *state, page);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(window);
  UpdateWindow(window);
}

HWND help_window() { return viewer_window(); }

int help_scroll_position()
{
  const Viewer* state = user::record_of<Viewer>(viewer_window());
  return state ? state->scroll : 0;
}

}
