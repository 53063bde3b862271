// A line of text drawn on the 16- and 32-bit screens equals a reviewed image.
#include "platform/device/image_file.h"
#include "text_support.h"

#include <filesystem>

namespace {

using gdi_test::Canvas;
using gdi_test::Format;

constexpr int W = 200, H = 40;

// Regular type, transparent, on white; bold type with a prefix, opaque on
// a tint; the system font's size.
void draw_scene(const Canvas& canvas)
{
  gdi_test::clear(canvas, RGB(255, 255, 255));
  HDC dc = canvas.dc();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // An array rather than a pointer, so std::size gives the length; the 1 taken off is the
  // terminator.
  const WCHAR line[] = u"Vitrelo 1.0 \u2014 Tap & hold, \u00d73";
  ExtTextOutW(dc, 4, 3, 0, nullptr, line, UINT(std::size(line) - 1), nullptr);

  // Selected only after the first line is drawn, which therefore uses the context's initial font;
  // the destructor puts that font back.
  gdi_test::SelectedFont bold(dc, -12, FW_BOLD);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 240, 160));
  SetTextColor(dc, RGB(0, 64, 192));
  RECT box { 4, 21, W - 4, H - 3 };
  DrawTextW(dc, u"&Save the screen as BMP", -1, &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}

std::filesystem::path golden(const std::string& name)
{
  return std::filesystem::path(VITRELO_SOURCE_DIR) / "tests/platform/gdi/golden" / name;
}

class TextGolden : public ::testing::TestWithParam<Format> { };

TEST_P(TextGolden, LineEqualsTheReviewedImage)
{
  Canvas canvas(GetParam(), W, H);
  draw_scene(canvas);
  // The picture is read from the device's screen, not through the canvas, so the suite runs on
  // screen_formats only.
  device::Image shot = device::image_from_framebuffer(device::screen());
  std::string name = GetParam() == Format::Screen565 ? "text_line_565.png" : "text_line_8888.png";
  device::ImageReadResult expected = device::read_image_file(golden(name));
  // The read result is tested first, so an unreadable image counts as a difference and the drawn
  // one is still written out.
  bool same = expected && expected.image.width == shot.width && expected.image.height == shot.height
      && expected.image.rgb == shot.rgb;
  if (!same) {
    // Goes to the temporary folder, so a failing run leaves the reviewed image untouched.
    std::filesystem::path actual = std::filesystem::path(VITRELO_TEST_TMP) / name;
    std::filesystem::create_directories(actual.parent_path());
    device::write_png_file(shot, actual);
    ADD_FAILURE() << "the screen differs from " << golden(name) << "; it was written to " << actual;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, TextGolden, ::testing::ValuesIn(gdi_test::screen_formats),
    [](const auto& info) { return gdi_test::name_of(info.param); });

}
