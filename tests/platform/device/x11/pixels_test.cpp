#include "platform/device/x11/input_batch.h"
#include "platform/device/x11/keys.h"
#include "platform/device/x11/pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using device::Framebuffer;
using device::ScreenFormat;
using device::ScreenRect;
using device::x11::ImageView;

uint32_t reference_rgb(const Framebuffer& fb, int x, int y)
{
  const uint8_t* p = fb.pixels + size_t(y) * size_t(fb.stride);
  if (fb.format == ScreenFormat::Xrgb8888) {
    uint32_t v;
    std::memcpy(&v, p + x * 4, 4);
    return v & 0xffffff;
  }
  uint16_t v;
  std::memcpy(&v, p + x * 2, 2);
  // Widened by repeating the top bits, as the device's screenshots do, so
  // that the window and a screenshot agree pixel for pixel.
  uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

uint32_t target_pixel(const ImageView& image, int x, int y)
{
  const uint8_t* p = image.pixels + size_t(y) * size_t(image.stride);
  if (image.format == ScreenFormat::Xrgb8888) {
    uint32_t v;
    std::memcpy(&v, p + x * 4, 4);
    return v & 0xffffff;
  }
  uint16_t v;
  std::memcpy(&v, p + x * 2, 2);
  return v;
}

uint16_t to_565(uint32_t rgb) { return uint16_t((rgb >> 8 & 0xf800) | (rgb >> 5 & 0x07e0) | (rgb >> 3 & 0x1f)); }

// Every format pair and scale against a plain per-pixel model: inside the
// rectangle each device pixel becomes a scale × scale block of its colour,
// outside it nothing is touched; a rectangle past the edges is clipped.
TEST(X11Pixels, CopyScaledMatchesPerPixelModel)
{
  std::mt19937 random(7);
  for (ScreenFormat from : { ScreenFormat::Rgb565, ScreenFormat::Xrgb8888 })
    for (ScreenFormat to : { ScreenFormat::Rgb565, ScreenFormat::Xrgb8888 })
      for (int scale : { 1, 2, 3, 8 }) {
        SCOPED_TRACE(testing::Message() << "from " << int(from) << " to " << int(to) << " scale " << scale);
        const int width = 13, height = 9;
        int bpp = from == ScreenFormat::Rgb565 ? 2 : 4;
        Framebuffer fb { width, height, from, (width * bpp + 3) & ~3, nullptr };
        std::vector<uint8_t> screen(size_t(fb.stride) * height);
        for (uint8_t& b : screen)
          b = uint8_t(random());
        fb.pixels = screen.data();
        int tbpp = to == ScreenFormat::Rgb565 ? 2 : 4;
        ImageView image { width * scale, height * scale, to, (width * scale * tbpp + 3) & ~3, nullptr };
        std::vector<uint8_t> target(size_t(image.stride) * size_t(image.height), 0xAB);
        image.pixels = target.data();
        ScreenRect rect { 3, -2, 20, 5 };
        device::x11::copy_scaled(fb, rect, scale, image);
        for (int y = 0; y < image.height; ++y)
          for (int x = 0; x < image.width; ++x) {
            int dx = x / scale, dy = y / scale;
            bool inside = dx >= 3 && dy < 5;
            uint32_t got = target_pixel(image, x, y);
            if (!inside) {
              ASSERT_EQ(got, to == ScreenFormat::Rgb565 ? 0xABABu : 0xABABABu) << x << "," << y;
              continue;
            }
            uint32_t want = reference_rgb(fb, dx, dy);
            if (to == ScreenFormat::Rgb565)
              want = from == ScreenFormat::Rgb565 ? [&] { uint16_t v; std::memcpy(&v, fb.pixels + dy * fb.stride + dx * 2, 2); return uint32_t(v); }() : to_565(want);
            ASSERT_EQ(got, want) << x << "," << y;
          }
      }
}

TEST(X11Keys, KeysymsBecomeTheDevicesKeys)
{
  struct Case {
    uint32_t base, typed;
    bool control;
    uint32_t virtual_key;
    int button;
    std::u16string characters;
  } cases[] = {
    { 'a', 'a', false, 'A', 0, u"" },        // letters: the window system makes WM_CHAR
    { 'a', 'A', false, 'A', 0, u"" },
    { '7', '&', false, '7', 0, u"" },
    { 0xff0d, 0xff0d, false, 0x0d, 0, u"" }, // Return
    { 0xff1b, 0xff1b, false, 0x1b, 0, u"" }, // Escape
    { 0xff09, 0xfe20, false, 0x09, 0, u"" }, // Shift+Tab stays Tab
    { 0xff51, 0xff51, false, 0x25, 0, u"" }, // arrows
    { 0xff54, 0xff54, false, 0x28, 0, u"" },
    { 0xffe3, 0xffe3, false, 0x11, 0, u"" }, // Ctrl
    { 0xffbe, 0xffbe, false, 0, 1, u"" },    // F1 .. F5: hardware buttons
    { 0xffc2, 0xffc2, false, 0, 5, u"" },
    { 0xffc3, 0xffc3, false, 0, 0, u"" },    // F6: nothing
    { '.', '.', false, 0, 0, u"." },         // punctuation: characters only
    { ',', ';', false, 0, 0, u";" },
    { ',', ';', true, 0, 0, u"" },           // Ctrl+punctuation types nothing
    { 0xe9, 0xe9, false, 0, 0, u"\u00e9" },  // Latin-1
    { 0x010020ac, 0x010020ac, false, 0, 0, u"\u20ac" },          // Unicode keysym
    { 0x0101f600, 0x0101f600, false, 0, 0, u"\U0001f600" },      // past the BMP: a surrogate pair
    { 0x0100d800, 0x0100d800, false, 0, 0, u"" },                // a lone surrogate is no character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.base << "/" << c.typed);
    device::x11::KeyMeaning meaning = device::x11::key_meaning(c.base, c.typed, c.control);
    EXPECT_EQ(meaning.virtual_key, c.virtual_key);
    EXPECT_EQ(meaning.hardware_button, c.button);
    EXPECT_EQ(meaning.characters, c.characters);
  }
}

struct Recorder : device::InputSink {
  std::vector<device::InputEvent> events;
  void deliver(const device::InputEvent& event) override { events.push_back(event); }
};

// Runs of motions collapse to their last point; presses, releases and keys
// between them are kept in order and split the runs.
TEST(X11InputBatch, MotionsCoalesceButPressesAndReleasesStay)
{
  using device::InputKind;
  device::x11::InputBatch batch;
  batch.add({ InputKind::StylusDown, 1, 1, 0 });
  for (int i = 2; i <= 100; ++i)
    batch.add({ InputKind::StylusMove, i, i, 0 });
  batch.add({ InputKind::StylusUp, 100, 100, 0 });
  batch.add({ InputKind::StylusDown, 5, 5, 0 });
  batch.add({ InputKind::StylusMove, 6, 6, 0 });
  batch.add({ InputKind::KeyDown, 0, 0, 0x25 });
  batch.add({ InputKind::StylusMove, 7, 7, 0 });
  batch.add({ InputKind::StylusMove, 8, 9, 0 });
  batch.add({ InputKind::StylusUp, 8, 9, 0 });
  Recorder sink;
  batch.deliver_to(sink);
  std::vector<std::pair<InputKind, int>> want {
    { InputKind::StylusDown, 1 }, { InputKind::StylusMove, 100 }, { InputKind::StylusUp, 100 }, { InputKind::StylusDown, 5 },
    { InputKind::StylusMove, 6 }, { InputKind::KeyDown, 0 }, { InputKind::StylusMove, 8 }, { InputKind::StylusUp, 8 },
  };
  ASSERT_EQ(sink.events.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(sink.events[i].kind, want[i].first) << i;
    EXPECT_EQ(sink.events[i].x, want[i].second) << i;
  }
  EXPECT_EQ(batch.coalesced(), 99u);
  EXPECT_TRUE(batch.empty());
}

}
