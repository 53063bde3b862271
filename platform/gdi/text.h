// Text for the rest of the platform (controls, dialogs, the shell): faces of
// the device's font measured and drawn directly, and the face a context
// holds. The API functions of platform/win32/gdi.h are built on these.
#pragma once

#include "platform/gdi/text/face.h"
#include "platform/win32/gdi.h"

#include <string>
#include <string_view>

namespace gdi::text {

// The face of the font selected into the context; nullptr for a bad handle
// or when the device's font files are missing.
Face* face_of(HDC dc);
// The face a logical font asks for (as CreateFontIndirectW reads it).
Face* face_for(const LOGFONTW& font);
// A face by character height in pixels.
Face* face(int32_t em, FontStyle style = FontStyle::Regular);

// The width of a line of text: the sum of its advances, as
// GetTextExtentPoint32W gives it.
int32_t width_of(Face& face, std::u16string_view text);
// The x of a caret standing before text[units] (units = text.size(): after
// the last character).
int32_t caret_x(Face& face, std::u16string_view text, size_t units);
// The caret position (0 to text.size(), never inside a surrogate pair)
// nearest to x.
size_t caret_at(Face& face, std::u16string_view text, int32_t x);

// DrawTextW on a string view.
int draw_text(HDC dc, std::u16string_view text, RECT& rect, UINT format);

// Empty when the device's fonts load, else what is missing and how to
// install it: for start-up checks.
std::string font_problem();

}
