/*
 * Shows one line of text with an optional underlined link and opens the linked document when it is
 * tapped. The sentence is parsed once, when the window is created, and its parts are kept in the
 * record attached to the window. Painting and hit testing both take their rectangles from
 * layout_of with the record's font, so the area that answers a tap is the area laid out for the
 * link. The window procedure offers a message to the push tracking first and handles only what
 * that leaves.
 */
#include "platform/shell/sheet_link.h"

#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/controls/push_tracker.h"
#include "platform/controls/shapes.h"
#include "platform/kernel/help_viewer.h"
#include "platform/win32.h"

#include <utility>

namespace shell {
namespace {

constexpr const WCHAR* LINK_CLASS = u"SheetLinkText";
constexpr COLORREF LINK_COLOR = RGB(0, 0, 255);
constexpr int LEFT_MARGIN = 4;
constexpr std::u16string_view FILE_SCHEME = u"file:";

// The font is borrowed: it is stored as given and not deleted here, so it must outlive its use by
// the window.
struct Link : user::WindowRecord {
  HFONT font { nullptr };
  LinkSentence sentence;
  controls::PushTracker push;
};

struct Layout {
  RECT before, link, after;
};

int width_of(HDC dc, const std::u16string& text) { return text.empty() ? 0 : controls::text_size(dc, text.c_str()).cx; }

// Sets the parts side by side on one line, each as tall as the client area. With the client at 0
// and widths 30, 40 and 10 they span 4 to 34, 34 to 74 and 74 to 84; an empty part is 0 wide.
Layout layout_of(HDC dc, const RECT& client, const LinkSentence& sentence)
{
  int left = client.left + LEFT_MARGIN;
  Layout layout {};
  int widths[3] = { width_of(dc, sentence.before), width_of(dc, sentence.link), width_of(dc, sentence.after) };
  RECT* parts[3] = { &layout.before, &layout.link, &layout.after };
  for (int i = 0; i < 3; ++i) {
    *parts[i] = { left, client.top, left + widths[i], client.bottom };
    left += widths[i];
  }
  return layout;
}

void draw_part(HDC dc, const std::u16string& text, RECT rect, COLORREF color)
{
  if (text.empty())
    return;
  SetTextColor(dc, color);
  DrawTextW(dc, text.c_str(), int(text.size()), &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void paint(HWND window, const Link& link)
{
  controls::ControlPaint painting(window, link.font);
  HDC dc = painting.dc();
  RECT client = painting.client();
  controls::fill(dc, client, controls::COLORS.window);
  Layout layout = layout_of(dc, client, link.sentence);
  draw_part(dc, link.sentence.before, layout.before, controls::COLORS.text);
  draw_part(dc, link.sentence.link, layout.link, LINK_COLOR);
  draw_part(dc, link.sentence.after, layout.after, controls::COLORS.text);
  if (!link.sentence.link.empty()) {
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    // Follows the centring of DT_VCENTER. With a client 20 high, tmHeight 12 and tmAscent 10, the
    // text starts at row 4, its ascent ends at row 13 and the line goes in row 15, with one row
    // free between.
    int baseline = client.top + (client.bottom - client.top - metrics.tmHeight) / 2 + metrics.tmAscent + 1;
    controls::fill(dc, { layout.link.left, baseline, layout.link.right, baseline + 1 }, LINK_COLOR);
  }
}

bool on_link(HWND window, const Link& link, POINT point)
{
  if (link.sentence.link.empty())
    return false;
  controls::MeasuringContext measuring(window, link.font);
  RECT client {};
  GetClientRect(window, &client);
  Layout layout = layout_of(measuring.dc(), client, link.sentence);
  return point.x >= layout.link.left && point.x < layout.link.right && point.y >= client.top
      && point.y < client.bottom;
}

// The viewer names the pages of \Windows by their file names alone. It may
// write into its command line, so it gets a copy.
void open_document(const std::u16string& target)
{
  constexpr std::u16string_view WINDOWS_FOLDER = u"\\Windows\\";
  std::u16string name = target;
  // Only a longer path is cut, in any letter case: \Windows\a.htm becomes a.htm, while the bare
  // folder stays whole. lstrcmpiW needs terminated strings, hence the copies.
  if (name.size() > WINDOWS_FOLDER.size() && lstrcmpiW(name.substr(0, WINDOWS_FOLDER.size()).c_str(), std::u16string(WINDOWS_FOLDER).c_str()) == 0)
    name = name.substr(WINDOWS_FOLDER.size());
  std::u16string command_line = std::u16string(FILE_SCHEME) + name;
  CreateProcessW(kernel::HELP_VIEWER_PATH, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
      nullptr, nullptr);
}

LRESULT CALLBACK link_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  Link* link = user::record_of<Link>(window);
  if (!link)
    return DefWindowProcW(window, message, wParam, lParam);
  auto hits = [&](POINT point) { return on_link(window, *link, point); };
  controls::PushResult pushed = controls::handle_push(window, link->push, message, wParam, lParam, { hits });
  if (pushed == controls::PushResult::Clicked)
    open_document(link->sentence.target);
  if (pushed != controls::PushResult::NotTaken)
    return 0;
  switch (message) {
  case WM_PAINT:
    paint(window, *link);
    return 0;
  case WM_ERASEBKGND:
    // Claims the erase, as paint fills the whole client area itself.
    return 1;
  case WM_SETFONT:
    link->font = reinterpret_cast<HFONT>(wParam);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_STATIC;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

}

LinkSentence parse_link_sentence(const std::u16string& sentence)
{
  LinkSentence parts { sentence, u"", u"", u"" };
  size_t open = sentence.find(u'<');
  if (open == std::u16string::npos || sentence.compare(open + 1, FILE_SCHEME.size(), FILE_SCHEME) != 0)
    return parts;
  size_t brace = sentence.find(u'{', open);
  // A missing mark carries npos on to close. The check below then returns early, since npos + 1
  // wraps to 0 and differs from npos, so no partial markup gets through; empty braces are turned
  // down as well.
  size_t closing_brace = brace == std::u16string::npos ? brace : sentence.find(u'}', brace);
  size_t close = closing_brace == std::u16string::npos ? closing_brace : sentence.find(u'>', closing_brace);
  if (close != closing_brace + 1 || closing_brace == brace + 1)
    return parts;
  parts.before = sentence.substr(0, open);
  // With open at 4 and brace at 15, the path starts at 10 and is 15 - 4 - 1 - 5 = 5 characters
  // long.
  parts.target = sentence.substr(open + 1 + FILE_SCHEME.size(), brace - open - 1 - FILE_SCHEME.size());
  parts.link = sentence.substr(brace + 1, closing_brace - brace - 1);
  parts.after = sentence.substr(close + 1);
  return parts;
}

HWND create_link_window(HWND parent, const std::u16string& sentence, HFONT font)
{
  controls::register_class(LINK_CLASS, link_procedure, user::make_record<Link>);
  // Made 1 by 1 at the origin; the caller has to move and size it.
  HWND window = CreateWindowExW(0, LINK_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr);
  if (Link* link = user::record_of<Link>(window)) {
    link->sentence = parse_link_sentence(sentence);
    link->font = font;
  }
  return window;
}

}
