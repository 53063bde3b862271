// Fonts, text colours and the text calls: ExtTextOutW, DrawTextW and the
// measuring calls.
#include "platform/core/api_calls.h"
#include "platform/gdi/api_support.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/gdi/text/layout.h"
#include "platform/gdi/text/paint.h"

#include <algorithm>
#include <utility>

using namespace gdi;
using gdi::text::Face;

namespace {

// The context and the face of its font, or nullptr with the error set.
DeviceContext* text_context(HDC handle, Face** face)
{
  DeviceContext* dc = find_context(handle);
  if (!dc)
    return refuse<DeviceContext*>(nullptr);
  *face = text::face_of(handle);
  // The context is valid but its font yields no face, which callers can tell from a bad handle by
  // ERROR_INVALID_DATA.
  if (!*face)
    return refuse<DeviceContext*>(nullptr, ERROR_INVALID_DATA);
  return dc;
}

// The result keeps pointers to target and face, so both must outlive it. The colours are converted
// here once, and limit bounds where the line may paint.
text::LinePaint line_paint(const DeviceContext& dc, const DrawTarget& target, Face& face, const IntRect& limit)
{
  text::LinePaint paint;
  paint.target = &target;
  paint.face = &face;
  paint.text_colour = colorref_to_xrgb(dc.text_colour);
  paint.background_colour = colorref_to_xrgb(dc.background_colour);
  paint.opaque = dc.background_mode == OPAQUE;
  paint.underline_all = dc.font && dc.font->description.lfUnderline;
  paint.limit = limit;
  return paint;
}

std::u16string_view view_of(LPCWSTR text, int count)
{
  // A negative count means the text ends at its zero terminator. With a count given, no terminator
  // is needed and zeros within the text are kept.
  if (count < 0)
    return std::u16string_view(text);
  return std::u16string_view(text, size_t(count));
}

// Replaces a DC's colour setting; CLR_INVALID for a bad context.
template <typename Change>
COLORREF change_colour(HDC handle, Change&& change)
{
  DeviceContext* dc = find_context(handle);
  // The callback returns the colour to hand back: the setters exchange and give the old one, the
  // getters give the current one.
  return dc ? change(*dc) : refuse(CLR_INVALID);
}

// Kept in 64 bits, so that many lines or extreme rectangles do not overflow; values are saturated
// only when they go back to the caller.
struct DrawTextPlan {
  int64_t height { 0 }; // of all lines
  int64_t top { 0 };    // of the first line, in the context's coordinates
};

DrawTextPlan plan_lines(const RECT& rect, UINT format, size_t lines, int32_t line_height)
{
  DrawTextPlan plan;
  plan.height = int64_t(lines) * line_height;
  plan.top = rect.top;
  // Vertical alignment works only with DT_SINGLELINE; otherwise the text starts at the top.
  // Centring wins over DT_BOTTOM. A 16 high line in a rectangle from 10 to 50 starts at 10 + (40 -
  // 16) / 2 = 22.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      plan.top = rect.top + (int64_t(rect.bottom) - rect.top - plan.height) / 2;
    else if (format & DT_BOTTOM)
      plan.top = int64_t(rect.bottom) - plan.height;
  }
  return plan;
}

// Centring wins over DT_RIGHT. A line wider than the rectangle starts to its left: 80 wide in 0 to
// 50 gives -15 when centred and -30 when right-aligned.
int64_t line_left(const RECT& rect, UINT format, int64_t width)
{
  if (format & DT_CENTER)
    return rect.left + (int64_t(rect.right) - rect.left - width) / 2;
  if (format & DT_RIGHT)
    return int64_t(rect.right) - width;
  return rect.left;
}

// One layout object, built on first use, serves every call that reaches draw_text_lines, so its
// lines must be used before the next lay_out.
text::Layout& shared_layout()
{
  static text::Layout layout;
  return layout;
}

int draw_text_lines(DeviceContext& dc, Face& face, std::u16string_view text, RECT& rect, UINT format)
{
  const text::FaceMetrics& m = face.metrics();
  // Empty text never reaches the layout. When measuring, its box has no width, and has one line's
  // height only with DT_SINGLELINE.
  if (text.empty()) {
    if (format & DT_CALCRECT) {
      rect.right = rect.left;
      rect.bottom = saturate(int64_t(rect.top) + ((format & DT_SINGLELINE) ? m.height : 0));
    }
    return 0;
  }
  text::Layout& layout = shared_layout();
  text::LayoutRules rules;
  rules.prefixes = !(format & DT_NOPREFIX);
  rules.single_line = format & DT_SINGLELINE;
  rules.word_break = format & DT_WORDBREAK;
  // Subtracted in 64 bits, as right minus left can exceed the int range.
  rules.width = int64_t(rect.right) - rect.left;
  layout.lay_out(face, text, rules);
  DrawTextPlan plan = plan_lines(rect, format, layout.lines().size(), m.height);
  // The distance from the rectangle's top to the end of the text, not just its height: the centred
  // line starting at 22 in 10 to 50 gives 22 + 16 - 10 = 28.
  int result = saturate(plan.top + plan.height - rect.top);
  // Measuring draws nothing. Left and top stay, right and bottom move to fit the text, and the
  // result is the plain height whatever the vertical alignment.
  if (format & DT_CALCRECT) {
    rect.right = saturate(int64_t(rect.left) + layout.width());
    rect.bottom = saturate(int64_t(rect.top) + plan.height);
    return saturate(plan.height);
  }
  DrawTarget target = dc.target();
  IntRect limit = target.surface.bounds();
  // The text may reach the whole surface with DT_NOCLIP; otherwise only the part of the rectangle
  // that lies on it.
  if (!(format & DT_NOCLIP))
    limit = clamp_to(to_surface(target, rect.left, rect.top, rect.right, rect.bottom), limit);
  text::LinePaint paint = line_paint(dc, target, face, limit);
  // The plan is in the context's coordinates, so the origin is added here for the height and again
  // for each line's left edge.
  int64_t top = plan.top + target.origin_y;
  for (const text::LaidLine& line : layout.lines()) {
    int64_t width = line.extent.box_width();
    text::LinePlace place;
    place.cell_left = line_left(rect, format, width) + target.origin_x;
    place.cell_width = width;
    // The line's box need not begin at the pen, so the pen is moved until the box starts at
    // cell_left. With cell_left 40 and box_left -2 the pen starts at 42.
    place.pen_x = place.cell_left - line.extent.box_left();
    place.top = top;
    // The layout counts the underlined character from the start of the whole text, paint_line from
    // the start of the line: 12 in a line beginning at 10 becomes 2. Any negative value means
    // none.
    place.underlined = line.underlined < 0 ? -1 : line.underlined - int64_t(line.begin);
    text::paint_line(paint, layout.text_of(line), place);
    // Lines advance by the same height that plan_lines multiplied, which keeps the drawing in step
    // with the returned size.
    top += m.height;
  }
  return result;
}

}

HFONT CreateFontIndirectW(const LOGFONTW* description)
{
  platform::count_api_call<"CreateFontIndirectW">();
  if (!description)
    return refuse<HFONT>(nullptr, ERROR_INVALID_PARAMETER);
  return guarded<HFONT>(nullptr, [&] {
    Font* font = nullptr;
    uint64_t handle = tables().fonts.allocate(&font);
    if (font) {
      *font = {};
      font->description = *description;
      // Ends the face name even if the caller filled every character of it. No face is looked up
      // here; text_context does that when a text call needs one.
      font->description.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    return platform::handle_cast<HFONT>(handle);
  });
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
  platform::count_api_call<"SetTextColor">();
  return change_colour(dc, [&](DeviceContext& c) { return std::exchange(c.text_colour, colour & 0xffffff); });
}

COLORREF GetTextColor(HDC dc)
{
  platform::count_api_call<"GetTextColor">();
  return change_colour(dc, [](DeviceContext& c) { return c.text_colour; });
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
  platform::count_api_call<"SetBkColor">();
  return change_colour(dc, [&](DeviceContext& c) { return std::exchange(c.background_colour, colour & 0xffffff); });
}

COLORREF GetBkColor(HDC dc)
{
  platform::count_api_call<"GetBkColor">();
  return change_colour(dc, [](DeviceContext& c) { return c.background_colour; });
}

int SetBkMode(HDC handle, int mode)
{
  platform::count_api_call<"SetBkMode">();
  DeviceContext* dc = find_context(handle);
  if (!dc)
    return refuse(0);
  // Zero reports failure and is neither of the two modes, so callers can tell it from a previous
  // mode.
  if (mode != TRANSPARENT && mode != OPAQUE)
    return refuse(0, ERROR_INVALID_PARAMETER);
  return std::exchange(dc->background_mode, mode);
}

int GetBkMode(HDC handle)
{
  platform::count_api_call<"GetBkMode">();
  DeviceContext* dc = find_context(handle);
  return dc ? dc->background_mode : refuse(0);
}

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* advances)
{
  platform::count_api_call<"ExtTextOutW">();
  Face* face = nullptr;
  DeviceContext* dc = text_context(handle, &face);
  if (!dc)
    return FALSE;
  if (count > 0 && !text)
    return refuse(FALSE, ERROR_INVALID_PARAMETER);
  return guarded<BOOL>(FALSE, [&] {
    DrawTarget target = dc->target();
    IntRect limit = target.surface.bounds();
    if (rect) {
      Rect64 box = to_surface(target, rect->left, rect->top, rect->right, rect->bottom);
      // Filled before the text is painted, or it would cover the glyphs. The limit is still the
      // whole surface at this point.
      if (options & ETO_OPAQUE)
        text::fill_box(target, box, colorref_to_xrgb(dc->background_colour), limit);
      // Without ETO_CLIPPED the rectangle does not hold the text back.
      if (options & ETO_CLIPPED)
        limit = clamp_to(box, limit);
    }
    // Null text is allowed with a count of zero, so a call can fill the rectangle without any
    // text.
    std::u16string_view run = count ? std::u16string_view(text, count) : std::u16string_view();
    text::LinePlace place;
    place.pen_x = place.cell_left = int64_t(x) + target.origin_x;
    place.top = int64_t(y) + target.origin_y;
    // The caller's advances are used both for measuring and for painting, so the cell is as wide
    // as the run that is drawn.
    place.cell_width = text::measure_run(*face, run, advances).advance;
    text::paint_line(line_paint(*dc, target, *face, limit), run, place, advances);
    return TRUE;
  });
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, SIZE* size)
{
  platform::count_api_call<"GetTextExtentPoint32W">();
  Face* face = nullptr;
  if (!text_context(handle, &face))
    return FALSE;
  if (!size || count < 0 || (count > 0 && !text))
    return refuse(FALSE, ERROR_INVALID_PARAMETER);
  return guarded<BOOL>(FALSE, [&] {
    // An empty text has no width, but the height below is still that of a line.
    size->cx = count ? text::width_of(*face, std::u16string_view(text, size_t(count))) : 0;
    size->cy = face->metrics().height;
    return TRUE;
  });
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* metrics)
{
  platform::count_api_call<"GetTextMetricsW">();
  Face* face = nullptr;
  DeviceContext* dc = text_context(handle, &face);
  if (!dc)
    return FALSE;
  if (!metrics)
    return refuse(FALSE, ERROR_INVALID_PARAMETER);
  const text::FaceMetrics& m = face->metrics();
  *metrics = {};
  metrics->tmHeight = m.height;
  metrics->tmAscent = m.ascent;
  metrics->tmDescent = m.descent;
  // The part of the line height beyond the em: height 16 with em 13 gives 3.
  metrics->tmInternalLeading = m.height - m.em;
  metrics->tmExternalLeading = m.external_leading;
  metrics->tmAveCharWidth = m.average_width;
  metrics->tmMaxCharWidth = m.max_width;
  // Taken from the face in use rather than from lfWeight, so only two weights are reported.
  metrics->tmWeight = m.bold ? FW_BOLD : FW_NORMAL;
  metrics->tmDigitizedAspectX = 96;
  metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xfffc;
  metrics->tmDefaultChar = 0x20;
  metrics->tmBreakChar = 0x20;
  metrics->tmUnderlined = dc->font->description.lfUnderline ? 1 : 0;
  metrics->tmPitchAndFamily = 0x27; // FF_SWISS, variable pitch (TMPF_FIXED_PITCH set), vector, TrueType
  return TRUE;
}

int DrawTextW(HDC handle, LPCWSTR text, int count, RECT* rect, UINT format)
{
  platform::count_api_call<"DrawTextW">();
  Face* face = nullptr;
  DeviceContext* dc = text_context(handle, &face);
  if (!dc)
    return 0;
  // Null text passes only with a count of zero. It becomes an empty view below, so DT_CALCRECT
  // still sets the rectangle.
  if (!rect || (!text && count != 0))
    return refuse(0, ERROR_INVALID_PARAMETER);
  return guarded<int>(0, [&] { return draw_text_lines(*dc, *face, text ? view_of(text, count) : std::u16string_view(), *rect, format); });
}

namespace gdi::text {

// The entry for callers that already hold a view. It shares the checks and drawing of DrawTextW
// but counts no API call, and returns 0 when the context or face is missing.
int draw_text(HDC handle, std::u16string_view text, RECT& rect, UINT format)
{
  Face* face = nullptr;
  DeviceContext* dc = text_context(handle, &face);
  return dc ? guarded<int>(0, [&] { return draw_text_lines(*dc, *face, text, rect, format); }) : 0;
}

}
