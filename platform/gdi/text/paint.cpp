/*
 * Paints one line from back to front: the cell's background, the glyphs, then the underline, all
 * held to the same limit. The underline's ends are measured with the same advances that place the
 * glyphs, so it stays aligned with them.
 */
#include "platform/gdi/text/paint.h"

namespace gdi::text {

void paint_line(const LinePaint& paint, std::u16string_view text, const LinePlace& place, const int* advances)
{
  const FaceMetrics& m = paint.face->metrics();
  if (paint.opaque)
    fill_box(*paint.target,
        { place.cell_left, place.top, place.cell_left + place.cell_width, place.top + m.height },
        paint.background_colour, paint.limit);
  int64_t baseline = place.top + m.ascent;
  draw_run(*paint.target, *paint.face, text, { place.pen_x, baseline, paint.text_colour, paint.limit }, advances);

  int64_t line_top = baseline + m.underline_offset, line_bottom = line_top + m.underline_thickness;
  if (paint.underline_all) {
    int64_t advance = measure_run(*paint.face, text, advances).advance;
    fill_box(*paint.target, { place.pen_x, line_top, place.pen_x + advance, line_bottom }, paint.text_colour, paint.limit);
  } else if (place.underlined >= 0 && size_t(place.underlined) < text.size()) {
    size_t at = size_t(place.underlined);
    int64_t from = place.pen_x + advance_to(*paint.face, text, at, advances);
    // A high surrogate with a unit after it is underlined as two units: at unit 3 the right end is
    // the pen position after 5 units, not 4.
    size_t units = at + 1 < text.size() && text[at] >= 0xd800 && text[at] < 0xdc00 ? 2 : 1;
    int64_t to = place.pen_x + advance_to(*paint.face, text, at + units, advances);
    fill_box(*paint.target, { from, line_top, to, line_bottom }, paint.text_colour, paint.limit);
  }
}

}
