// The contact sheet as the demo runs it: frames tiled in order, each with
// its file's name under it.
#include "tests/support/session.h"

#include "platform/device/image_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Builds an image of a single colour, three bytes a pixel with rows from the top, so that a tile
// cut out of the sheet can be compared with it byte for byte.
device::Image solid(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
  device::Image image { width, height, {} };
  for (int i = 0; i < width * height; ++i)
    image.rgb.insert(image.rgb.end(), { r, g, b });
  return image;
}

// Copies the rectangle row by row, as its rows are not adjacent in the source. The rectangle must
// lie within the image, because the offsets are not checked.
device::Image crop(const device::Image& image, int left, int top, int width, int height)
{
  device::Image part { width, height, {} };
  for (int y = top; y < top + height; ++y)
    part.rgb.insert(part.rgb.end(), image.rgb.begin() + (ptrdiff_t(y) * image.width + left) * 3,
        image.rgb.begin() + (ptrdiff_t(y) * image.width + left + width) * 3);
  return part;
}

// Pixels that are nearly white: the label's ink.
int ink(const device::Image& image)
{
  int count = 0;
  for (size_t i = 0; i < image.rgb.size(); i += 3)
    count += image.rgb[i] > 200 && image.rgb[i + 1] > 200 && image.rgb[i + 2] > 200;
  return count;
}

TEST(ContactSheet, TilesTheFramesInOrderEachLabelledWithItsName)
{
  testenv::Session session("contact-sheet");
  // The sizes expected of the sheet: two columns give 8 + 2 * (90 + 8) = 204 pixels across, one
  // row gives 8 + 30 + 18 + 8 = 64 down.
  const int width = 90, height = 30, gap = 8, label = 18;
  device::Image red = solid(width, height, 200, 0, 0), blue = solid(width, height, 0, 0, 200);
  ASSERT_EQ(device::write_png_file(red, session.file("01-red.png")), "");
  ASSERT_EQ(device::write_png_file(blue, session.file("02-a-longer-name.png")), "");
  std::string command = std::string(CONTACT_SHEET_EXE) + " --columns 2 " + session.file("sheet.png").string() + " " + session.file("01-red.png").string()
      + " " + session.file("02-a-longer-name.png").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  device::ImageReadResult sheet = device::read_image_file(session.file("sheet.png"));
  ASSERT_TRUE(sheet) << sheet.error;
  EXPECT_EQ(sheet.image.width, gap + 2 * (width + gap));
  EXPECT_EQ(sheet.image.height, gap + height + label + gap);
  EXPECT_EQ(crop(sheet.image, gap, gap, width, height).rgb, red.rgb);
  EXPECT_EQ(crop(sheet.image, 2 * gap + width, gap, width, height).rgb, blue.rgb);
  // The label strip starts right under the frame, at y = 8 + 30 = 38, and is 18 pixels high.
  int first = ink(crop(sheet.image, gap, gap + height, width, label));
  int second = ink(crop(sheet.image, 2 * gap + width, gap + height, width, label));
  EXPECT_GT(first, 20) << "01-red has a label";
  EXPECT_GT(second, first) << "the longer name has more ink, cut at its frame's edge";
  // The strip from x = 16 + 180 = 196 to the sheet's right edge at 204, over its full height.
  EXPECT_EQ(ink(crop(sheet.image, 2 * gap + 2 * width, 0, gap, sheet.image.height)), 0) << "nothing past the last frame";
}

}
