/*
 * Draws and measures for the HTML engine with GDI, and makes its documents. load first parses the
 * page on its own to measure its nesting, then lets the engine parse and lay it out; during that
 * the engine calls back for fonts, text widths and the page's size. When the document is drawn,
 * the paint's device context passes through the engine as a plain number and comes back to the
 * drawing calls. The title and a clicked link arrive by callback too and wait in members to be
 * fetched. A document must not outlive its painter.
 */
#include "platform/shell/html_painter.h"

#include "platform/core/utf.h"
#include "platform/win32.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace shell {
namespace {

constexpr int DEFAULT_FONT_SIZE = 13;
constexpr int LARGEST_FONT_SIZE = 200; // a page's huge font costs no more than this
constexpr const char* DEVICE_FACE = "DejaVu Sans";
// The limit itself still passes: 256 levels are laid out, 257 are refused.
constexpr int MAX_NESTING = 256;
constexpr const char* REFUSED_PAGE = "<title>Help</title><p>This page cannot be shown.</p>";

// The engine's defaults for the elements a help page uses; the page's own
// style sheet comes on top.
constexpr const char* BASE_STYLE = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, main, nav, header, footer, section, article, aside,
figure, figcaption, details, summary { display: block; }
head, script, style, title, meta, link, base, template, noscript { display: none; }
html { color: black; background: white; }
body { margin: 8px; font-family: sans-serif; font-size: 13px; line-height: 1.2; }
p, dl, blockquote, pre, ul, ol { margin: 1em 0; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4, h5, h6 { margin: 1.33em 0; font-weight: bold; }
b, strong, th, dt { font-weight: bold; }
i, em, cite, var, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
a:link { color: #0000c0; text-decoration: underline; }
ul, ol { padding-left: 30px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul { list-style-type: circle; }
li { display: list-item; }
dd { margin-left: 30px; }
hr { border: 1px inset; margin: 0.5em 0; }
br { display: block; }
img { display: inline-block; }
table { display: table; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
td, th { display: table-cell; padding: 1px; }
caption { display: table-caption; }
span, a, b, i, em, strong, code, kbd, small, big, sub, sup, font, label, abbr { display: inline; }
)";

// How deep the page's elements nest, as the parser builds them; counted
// without recursion, since that depth is what a hostile page makes large.
int nesting_depth(const std::string& html)
{
  // The root counts as 1 and text counts like an element: a page of one plain paragraph becomes
  // html 1, body 2, p 3 and the text 4.
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  int deepest = 0;
  std::vector<std::pair<const GumboNode*, int>> pending { { output->root, 1 } };
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    // Only these two kinds keep their children in v.element; in the others the same memory of the
    // union holds something else and must not be read as a list.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
      continue;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
      pending.push_back({ static_cast<const GumboNode*>(children.data[i]), depth + 1 });
  }
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return deepest;
}

// What the engine's font handles point to: made in create_font, held by the engine from then on,
// and freed in delete_font.
struct Font {
  HFONT handle { nullptr };
  unsigned decoration { 0 };
  int ascent { 0 };
  int height { 0 };
};

Font* font_of(litehtml::uint_ptr font) { return reinterpret_cast<Font*>(font); }
HDC dc_of(litehtml::uint_ptr dc) { return reinterpret_cast<HDC>(dc); }

COLORREF colour_of(const litehtml::web_color& colour) { return RGB(colour.red, colour.green, colour.blue); }

std::u16string wide(const char* text)
{
  // Null becomes an empty text and broken UTF-8 a question mark, for measuring and drawing alike,
  // so both agree on the width.
  return platform::utf8_to_utf16(text ? text : "").value_or(std::u16string(u"?"));
}

void fill_box(HDC dc, int left, int top, int right, int bottom, const litehtml::web_color& colour)
{
  // Any alpha but 0 is painted solid, since a solid GDI brush does not blend. Empty and inverted
  // boxes draw nothing.
  if (colour.alpha == 0 || right <= left || bottom <= top)
    return;
  RECT box { left, top, right, bottom };
  HBRUSH brush = CreateSolidBrush(colour_of(colour));
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

bool drawn(const litehtml::border& border)
{
  // The other styles, dashed or double ones too, are painted as solid bars by draw_borders.
  return border.width > 0 && border.style != litehtml::border_style_none && border.style != litehtml::border_style_hidden;
}

// A list's number or letter, as its marker shows it.
std::string marker_text(const litehtml::list_marker& marker)
{
  // Letters reach from 1 to 26: index 3 gives "c.", while 27 has no letter and gives "27.". A
  // negative index counts as 0, and list types without a case of their own, Roman ones among them,
  // show digits.
  int index = std::max(marker.index, 0);
  switch (marker.marker_type) {
  case litehtml::list_style_type_lower_alpha:
  case litehtml::list_style_type_lower_latin:
    return index >= 1 && index <= 26 ? std::string(1, char('a' + index - 1)) + "." : std::to_string(index) + ".";
  case litehtml::list_style_type_upper_alpha:
  case litehtml::list_style_type_upper_latin:
    return index >= 1 && index <= 26 ? std::string(1, char('A' + index - 1)) + "." : std::to_string(index) + ".";
  default:
    return std::to_string(index) + ".";
  }
}

}

struct HtmlPainter::Context {
  litehtml::context engine;
};

HtmlPainter::HtmlPainter()
    : m_context(std::make_unique<Context>())
    , m_measure(CreateCompatibleDC(nullptr))
{
  m_context->engine.load_master_stylesheet(BASE_STYLE);
}

HtmlPainter::~HtmlPainter()
{
  if (m_measure)
    DeleteDC(m_measure);
}

litehtml::document::ptr HtmlPainter::load(const std::string& html, int width, int height)
{
  // Stored before anything is parsed, because the engine asks for the size through get_client_rect
  // and get_media_features while it builds and lays out the document.
  m_width = width;
  m_height = height;
  // A page without a title may never reach set_caption, so the last page's title must not stay.
  m_title.clear();
  m_refusal.clear();
  // The engine's layout time grows faster than the nesting depth.
  if (nesting_depth(html) > MAX_NESTING) {
    m_refusal = "its elements nest more than " + std::to_string(MAX_NESTING) + " deep";
    return litehtml::document::createFromUTF8(REFUSED_PAGE, this, &m_context->engine);
  }
  litehtml::document::ptr document = litehtml::document::createFromUTF8(html.c_str(), this, &m_context->engine);
  if (document)
    document->render(width);
  return document;
}

std::string HtmlPainter::take_clicked_link() { return std::exchange(m_clicked, std::string()); }

// The page's choice of face is ignored: text of every family, monospace too, uses DEVICE_FACE, and
// only size, weight, slant and decoration vary.
litehtml::uint_ptr HtmlPainter::create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style italic,
    unsigned int decoration, litehtml::font_metrics* metrics)
{
  LOGFONTW description {};
  // A negative height asks GDI for the size of the characters without the internal leading; 0
  // would mean a default size, hence the lower bound of 1.
  description.lfHeight = -std::clamp(size, 1, LARGEST_FONT_SIZE);
  description.lfWeight = weight;
  description.lfItalic = italic == litehtml::fontStyleItalic;
  std::u16string face = wide(DEVICE_FACE);
  std::copy_n(face.c_str(), std::min<size_t>(face.size() + 1, LF_FACESIZE), description.lfFaceName);
  auto font = std::make_unique<Font>();
  font->handle = CreateFontIndirectW(&description);
  font->decoration = decoration;
  TEXTMETRICW text {};
  HGDIOBJ old = SelectObject(m_measure, font->handle);
  GetTextMetricsW(m_measure, &text);
  SIZE x {};
  GetTextExtentPoint32W(m_measure, u"x", 1, &x);
  // The old font goes back in, since a font must not be deleted while it is still selected.
  SelectObject(m_measure, old);
  font->ascent = text.tmAscent;
  font->height = text.tmHeight;
  if (metrics) {
    metrics->ascent = text.tmAscent;
    metrics->descent = text.tmDescent;
    metrics->height = text.tmHeight;
    metrics->x_height = std::max(1, int(text.tmAscent) * 11 / 20);
    // Spaces are drawn only when decorated, so that an underline runs on between the words.
    metrics->draw_spaces = decoration != litehtml::font_decoration_none;
  }
  // The engine holds the font now and gives it back through delete_font.
  return reinterpret_cast<litehtml::uint_ptr>(font.release());
}

void HtmlPainter::delete_font(litehtml::uint_ptr handle)
{
  std::unique_ptr<Font> font(font_of(handle));
  if (font && font->handle)
    DeleteObject(font->handle);
}

int HtmlPainter::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr handle)
{
  Font* font = font_of(handle);
  std::u16string line = wide(text);
  if (!font || line.empty())
    return 0;
  HGDIOBJ old = SelectObject(m_measure, font->handle);
  SIZE size {};
  GetTextExtentPoint32W(m_measure, line.c_str(), int(line.size()), &size);
  SelectObject(m_measure, old);
  return size.cx;
}

void HtmlPainter::draw_text(litehtml::uint_ptr handle, const litehtml::tchar_t* text, litehtml::uint_ptr font_handle,
    litehtml::web_color colour, const litehtml::position& place)
{
  Font* font = font_of(font_handle);
  HDC dc = dc_of(handle);
  std::u16string line = wide(text);
  if (!font || line.empty())
    return;
  HGDIOBJ old = SelectObject(dc, font->handle);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour_of(colour));
  ExtTextOutW(dc, place.x, place.y, 0, nullptr, line.c_str(), UINT(line.size()), nullptr);
  SelectObject(dc, old);
  int right = place.x + text_width(text, font_handle);
  // With the text's top at 100 and an ascent of 12 the baseline is at 112; the underline fills row
  // 113, and a line through the text row 100 + 12 * 2 / 3 = 108.
  if (font->decoration & litehtml::font_decoration_underline)
    fill_box(dc, place.x, place.y + font->ascent + 1, right, place.y + font->ascent + 2, colour);
  if (font->decoration & litehtml::font_decoration_linethrough) {
    int middle = place.y + font->ascent * 2 / 3;
    fill_box(dc, place.x, middle, right, middle + 1, colour);
  }
}

// The division drops the fraction: 12 points are 16 pixels, 10 points 13.
int HtmlPainter::pt_to_px(int points) const { return points * 96 / 72; }

int HtmlPainter::get_default_font_size() const { return DEFAULT_FONT_SIZE; }

const litehtml::tchar_t* HtmlPainter::get_default_font_name() const { return DEVICE_FACE; }

void HtmlPainter::draw_list_marker(litehtml::uint_ptr handle, const litehtml::list_marker& marker)
{
  HDC dc = dc_of(handle);
  const litehtml::position& box = marker.pos;
  switch (marker.marker_type) {
  case litehtml::list_style_type_none:
    return;
  case litehtml::list_style_type_square:
    fill_box(dc, box.x, box.y, box.x + box.width, box.y + box.height, marker.color);
    return;
  case litehtml::list_style_type_disc: // a square with its corners cut
    fill_box(dc, box.x + 1, box.y, box.x + box.width - 1, box.y + box.height, marker.color);
    fill_box(dc, box.x, box.y + 1, box.x + box.width, box.y + box.height - 1, marker.color);
    return;
  // Four edges one pixel thick, the inside left open.
  case litehtml::list_style_type_circle:
    fill_box(dc, box.x, box.y, box.x + box.width, box.y + 1, marker.color);
    fill_box(dc, box.x, box.y + box.height - 1, box.x + box.width, box.y + box.height, marker.color);
    fill_box(dc, box.x, box.y, box.x + 1, box.y + box.height, marker.color);
    fill_box(dc, box.x + box.width - 1, box.y, box.x + box.width, box.y + box.height, marker.color);
    return;
  default:
    break;
  }
  // Numbered: the number ends a little before the item's text.
  Font* font = font_of(marker.font);
  if (!font)
    return;
  std::string text = marker_text(marker);
  int width = text_width(text.c_str(), marker.font);
  litehtml::position place = box;
  // In a box from x 10, 20 wide, a number 14 wide starts at 16; one wider than the box reaches out
  // to the left. draw_text takes the top of the text, so the ascent is taken off below to put the
  // baseline on the box's bottom edge.
  place.x = box.x + box.width - width;
  place.y = box.y + box.height - font->ascent;
  draw_text(handle, text.c_str(), marker.font, marker.color, place);
}

void HtmlPainter::get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& size)
{
  // Reports no size for an image, so it takes no room by itself.
  size.width = 0;
  size.height = 0;
}

void HtmlPainter::draw_background(litehtml::uint_ptr handle, const litehtml::background_paint& background)
{
  const litehtml::position& box = background.clip_box;
  fill_box(dc_of(handle), box.x, box.y, box.x + box.width, box.y + box.height, background.color);
}

void HtmlPainter::draw_borders(litehtml::uint_ptr handle, const litehtml::borders& borders,
    const litehtml::position& place, bool)
{
  HDC dc = dc_of(handle);
  int left = place.x, top = place.y, right = place.x + place.width, bottom = place.y + place.height;
  // The bars lie inside the box. They overlap in the corners, where the left and right ones,
  // painted last, cover the top and bottom ones.
  if (drawn(borders.top))
    fill_box(dc, left, top, right, top + borders.top.width, borders.top.color);
  if (drawn(borders.bottom))
    fill_box(dc, left, bottom - borders.bottom.width, right, bottom, borders.bottom.color);
  if (drawn(borders.left))
    fill_box(dc, left, top, left + borders.left.width, bottom, borders.left.color);
  if (drawn(borders.right))
    fill_box(dc, right - borders.right.width, top, right, bottom, borders.right.color);
}

void HtmlPainter::set_caption(const litehtml::tchar_t* caption) { m_title = caption ? caption : ""; }

void HtmlPainter::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&)
{
  // Only noted, not followed: the engine is still handling the tap, and the link waits for
  // take_clicked_link.
  m_clicked = url ? url : "";
}

void HtmlPainter::transform_text(litehtml::tstring& text, litehtml::text_transform transform)
{
  // Works on single bytes. Taking them as unsigned char keeps those of UTF-8 in the range that
  // toupper and tolower accept; in the C locale they stay as they are. Other transforms change
  // nothing.
  if (transform == litehtml::text_transform_uppercase)
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  else if (transform == litehtml::text_transform_lowercase)
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
}

void HtmlPainter::get_client_rect(litehtml::position& client) const
{
  client.x = 0;
  client.y = 0;
  client.width = m_width;
  client.height = m_height;
}

void HtmlPainter::get_media_features(litehtml::media_features& media) const
{
  // Page and screen are given the same size, so media rules on either one see the size passed to
  // load. The resolution of 96 agrees with pt_to_px.
  media.type = litehtml::media_type_screen;
  media.width = m_width;
  media.height = m_height;
  media.device_width = m_width;
  media.device_height = m_height;
  media.color = 8;
  media.color_index = 0;
  media.monochrome = 0;
  media.resolution = 96;
}

void HtmlPainter::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
  language = "en";
  culture.clear();
}

}
