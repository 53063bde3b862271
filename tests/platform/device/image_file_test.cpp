/*
 * Checks writing a device framebuffer to PNG and BMP files and reading images back as packed 8-bit
 * RGB. TestScreen supplies pixels in either screen format for the writing side, and its files go
 * through write, read and comparison with image_from_framebuffer, whose own output is pinned
 * against literal bytes. BmpBuilder supplies the reading side with byte layouts assembled by hand,
 * both valid and spoiled. Cut and altered files then go through the same decoder, where a refusal
 * is a fair result but a picture that is accepted must be consistent. The files written here go
 * into one folder below VITRELO_TEST_TMP, apart from the full-storage case, which uses its
 * fixture's folder.
 */
#include "platform/device/image_file.h"

#include "tests/support/full_storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

namespace {

std::filesystem::path temp_path(const std::string& name)
{
  std::filesystem::path folder = std::filesystem::path(VITRELO_TEST_TMP) / "image_file";
  // Does nothing when the folder already exists, so the tests can ask for paths in any order.
  std::filesystem::create_directories(folder);
  return folder / name;
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A screen of odd width (so BMP rows need padding) with distinct pixels and
// the extremes of each channel.
struct TestScreen {
  std::vector<uint8_t> memory;
  // Points into memory, so a copied TestScreen would still draw into the original's bytes.
  device::Framebuffer framebuffer;

  TestScreen(device::ScreenFormat format, int width, int height)
  {
    int bytes_per_pixel = format == device::ScreenFormat::Rgb565 ? 2 : 4;
    int stride = width * bytes_per_pixel + 4; // rows farther apart than their pixels
    // The filler shows up in the gap after each row: code that steps by width instead of stride
    // picks up 0xEE bytes and the comparison fails.
    memory.assign(size_t(stride) * size_t(height), 0xEE);
    framebuffer = { width, height, format, stride, memory.data() };
    // Column 0 adds 0xFFFFFFFF, which wraps to minus one: pixel (0, 0) becomes white in both
    // formats, while (0, 1) becomes 0x10F6.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        set(x, y, uint32_t(x * 0x2345 + y * 0x10F7 + (x == 0 ? 0xFFFFFFFF : 0)));
  }
  // Takes a raw pixel in the screen's own format, not a colour to convert. Rgb565 keeps the low 16
  // bits and Xrgb8888 clears the top byte, so 0xFFFFFFFF is stored as 0xFFFF or as 0x00FFFFFF.
  void set(int x, int y, uint32_t value)
  {
    uint8_t* at = memory.data() + size_t(y) * size_t(framebuffer.stride);
    if (framebuffer.format == device::ScreenFormat::Rgb565) {
      uint16_t pixel = uint16_t(value);
      std::memcpy(at + x * 2, &pixel, 2);
    } else {
      uint32_t pixel = value & 0xFFFFFF;
      std::memcpy(at + x * 4, &pixel, 4);
    }
  }
};

TEST(ImageFile, ScreenPixelsWidenToRgb)
{
  TestScreen screen565(device::ScreenFormat::Rgb565, 3, 1);
  screen565.set(0, 0, 0xFFFF);
  screen565.set(1, 0, 0xF800);
  screen565.set(2, 0, 0x0821); // the lowest step of each channel
  // Widening repeats a channel's top bits: red 31 gives 31 << 3 | 31 >> 2 = 255, and step 1 gives
  // 8 in the five-bit channels but 4 in six-bit green.
  EXPECT_EQ(device::image_from_framebuffer(screen565.framebuffer).rgb,
      (std::vector<uint8_t> { 255, 255, 255, 255, 0, 0, 8, 4, 8 }));

  TestScreen screen888(device::ScreenFormat::Xrgb8888, 1, 1);
  screen888.set(0, 0, 0x123456);
  EXPECT_EQ(device::image_from_framebuffer(screen888.framebuffer).rgb, (std::vector<uint8_t> { 0x12, 0x34, 0x56 }));
}

TEST(ImageFile, RoundTripsBothScreenFormatsThroughBothFileKinds)
{
  for (device::ScreenFormat format : { device::ScreenFormat::Rgb565, device::ScreenFormat::Xrgb8888 }) {
    // The capitals in one extension require the file kind to be chosen without regard to case.
    for (const char* extension : { ".png", ".BMP" }) {
      SCOPED_TRACE(std::string(extension) + (format == device::ScreenFormat::Rgb565 ? " 565" : " 8888"));
      TestScreen screen(format, 7, 5);
      std::filesystem::path path = temp_path(std::string("round_trip") + extension);
      ASSERT_EQ(device::write_image_file(screen.framebuffer, path), "");
      device::ImageReadResult read = device::read_image_file(path);
      ASSERT_TRUE(read) << read.error;
      // The 565 screen cannot be compared with the file directly, so both sides are compared as
      // widened RGB.
      device::Image expected = device::image_from_framebuffer(screen.framebuffer);
      EXPECT_EQ(read.image.width, 7);
      EXPECT_EQ(read.image.height, 5);
      EXPECT_EQ(read.image.rgb, expected.rgb);
    }
  }
}

TEST(ImageFile, WrittenBmpHasTheFixedHeaders)
{
  TestScreen screen(device::ScreenFormat::Xrgb8888, 5, 3);
  std::filesystem::path path = temp_path("headers.bmp");
  ASSERT_EQ(device::write_bmp_file(screen.framebuffer, path), "");
  std::vector<uint8_t> bytes = read_bytes(path);
  // 14 + 40 bytes of headers, then three rows of 5 * 3 bytes padded to 16.
  ASSERT_EQ(bytes.size(), 54u + 3 * 16);
  // Puts four bytes together lowest first, the order BMP uses, independent of the host's own byte
  // order.
  auto u32 = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // Offset 2 holds the size of the whole file, 10 the start of the pixels, 14 the length of the
  // second header, 22 the height and 28 the bits per pixel.
  EXPECT_EQ(u32(2), bytes.size());
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(int32_t(u32(22)), 3); // positive height: bottom-up
  EXPECT_EQ(bytes[28], 24);
  // The first stored row is the bottom one, in blue-green-red order.
  device::Image image = device::image_from_framebuffer(screen.framebuffer);
  // Skips two rows of five RGB pixels, 30 bytes, to reach row 2, the last of the three.
  const uint8_t* bottom_left = image.rgb.data() + 2 * 5 * 3;
  EXPECT_EQ(bytes[54], bottom_left[2]);
  EXPECT_EQ(bytes[56], bottom_left[0]);
}

TEST(ImageFile, RefusesToWriteWhatCannotBeWritten)
{
  EXPECT_NE(device::write_image_file(device::Framebuffer {}, temp_path("empty.png")), "");
  TestScreen screen(device::ScreenFormat::Rgb565, 2, 2);
  EXPECT_NE(device::write_image_file(screen.framebuffer, temp_path("shot.jpg")), "");
  // The writers must not create parent folders, and this name must stay unused in the shared
  // temporary folder for the check to hold.
  EXPECT_NE(device::write_png_file(screen.framebuffer, temp_path("missing-folder/shot.png")), "");
  EXPECT_NE(device::write_bmp_file(screen.framebuffer, temp_path("missing-folder/shot.bmp")), "");
}

using ImageFileOnFullStorage = testenv::FullStorage;

// A screenshot that cannot be written whole leaves no file behind.
TEST_F(ImageFileOnFullStorage, AFailedWriteLeavesNoFile)
{
  TestScreen screen(device::ScreenFormat::Rgb565, 3, 2);
  for (const char* name : { "shot.bmp", "shot.png" }) {
    SCOPED_TRACE(name);
    std::string error = device::write_image_file(screen.framebuffer, fullFolder() / name);
    // This is the system's wording for ENOSPC, so the writers have to pass on the cause and not
    // just report that writing failed.
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(fullFolder() / name));
  }
}

// A hand-made BMP: 14 + 40 byte headers, optional masks and palette, then rows.
struct BmpBuilder {
  // The defaults describe an uncompressed 2 x 2 picture at 24 bits. Nothing ties these fields to
  // the rows, so a test can change one of them and leave a file that contradicts itself.
  int32_t width { 2 };
  int32_t height { 2 };
  uint16_t bits { 24 };
  uint32_t compression { 0 };
  std::vector<uint32_t> masks;
  std::vector<uint32_t> palette;
  std::vector<std::vector<uint8_t>> rows; // as stored, padding included

  std::vector<uint8_t> build() const
  {
    // Header fields that are not set below stay zero.
    std::vector<uint8_t> out(54, 0);
    // Writes the low bytes of value, lowest first, over bytes that must already exist. It holds
    // out by reference, so it keeps working after append has made the vector grow.
    auto put = [&](size_t at, uint32_t value, int size) {
      for (int i = 0; i < size; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
    };
    auto append = [&](uint32_t value) {
      out.resize(out.size() + 4);
      put(out.size() - 4, value, 4);
    };
    out[0] = 'B';
    out[1] = 'M';
    put(14, 40, 4);
    // The cast keeps the bits of a negative size: -2 is stored as FE FF FF FF.
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    put(46, uint32_t(palette.size()), 4);
    for (uint32_t mask : masks)
      append(mask);
    for (uint32_t colour : palette)
      append(colour);
    // Has to come after the masks and palette and before the rows, when the size equals the pixel
    // offset: 54 for a plain file, 66 with three masks, 70 with four palette entries.
    put(10, uint32_t(out.size()), 4);
    for (const auto& row : rows)
      out.insert(out.end(), row.begin(), row.end());
    // The total is known only once the rows are in: two rows of 8 bytes after 54 give 70.
    put(2, uint32_t(out.size()), 4);
    return out;
  }
};

device::ImageReadResult decode(const std::vector<uint8_t>& bytes) { return device::decode_image(bytes.data(), bytes.size()); }

// Every variant decodes to the same 2 x 2 picture: red, green / blue, white.
const std::vector<uint8_t> EXPECTED_2X2 { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255 };

TEST(ImageFile, ReadsEveryBmpVariant)
{
  struct Variant {
    const char* name;
    BmpBuilder bmp;
  };
  std::vector<Variant> variants;
  BmpBuilder bottom_up24;
  // Stored bottom row first and blue first: blue, white, then red, green. Two pixels take 6 bytes
  // and two zeros pad the row to 8.
  bottom_up24.rows = { { 255, 0, 0, 255, 255, 255, 0, 0 }, { 0, 0, 255, 0, 255, 0, 0, 0 } };
  variants.push_back({ "24-bit bottom-up", bottom_up24 });
  BmpBuilder top_down24 = bottom_up24;
  // A negative height marks rows stored from the top, so swapping the rows as well leaves the
  // picture unchanged.
  top_down24.height = -2;
  std::swap(top_down24.rows[0], top_down24.rows[1]);
  variants.push_back({ "24-bit top-down", top_down24 });
  BmpBuilder rgb32;
  rgb32.bits = 32;
  // The fourth byte of a pixel is unused, and the 9 would show if it leaked into a channel. Rows
  // of 8 bytes need no padding.
  rgb32.rows = { { 255, 0, 0, 9, 255, 255, 255, 9 }, { 0, 0, 255, 9, 0, 255, 0, 9 } };
  variants.push_back({ "32-bit", rgb32 });
  BmpBuilder fields32;
  fields32.bits = 32;
  // Compression 3 means that channel masks follow the header. With red in the low byte, the stored
  // bytes 0, 0, 255 are blue.
  fields32.compression = 3;
  fields32.masks = { 0x000000FF, 0x0000FF00, 0x00FF0000 }; // red in the low byte
  fields32.rows = { { 0, 0, 255, 0, 255, 255, 255, 0 }, { 255, 0, 0, 0, 0, 255, 0, 0 } };
  variants.push_back({ "32-bit bit fields", fields32 });
  BmpBuilder palette8;
  palette8.bits = 8;
  palette8.palette = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF };
  // Each byte is an index into the palette: 2 and 3 are blue and white, and the two zeros after
  // them are padding, not pixels.
  palette8.rows = { { 2, 3, 0, 0 }, { 0, 1, 0, 0 } };
  variants.push_back({ "8-bit palette", palette8 });

  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.name);
    device::ImageReadResult read = decode(variant.bmp.build());
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.image.width, 2);
    EXPECT_EQ(read.image.height, 2);
    EXPECT_EQ(read.image.rgb, EXPECTED_2X2);
  }
}

TEST(ImageFile, BadBmpHeadersAreRefused)
{
  BmpBuilder good;
  good.rows = { { 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0 } };
  struct Case {
    const char* name;
    void (*spoil)(BmpBuilder&);
  };
  // Each entry breaks one thing in a copy of the good file. INT32_MIN is there because its
  // negation does not fit in 32 bits, so a top-down height cannot simply be negated.
  const Case cases[] = {
    { "zero width", [](BmpBuilder& b) { b.width = 0; } },
    { "negative width", [](BmpBuilder& b) { b.width = -2; } },
    { "zero height", [](BmpBuilder& b) { b.height = 0; } },
    { "most negative height", [](BmpBuilder& b) { b.height = INT32_MIN; } },
    { "huge size", [](BmpBuilder& b) { b.width = b.height = 0x7FFFFFFF; } },
    { "rows missing", [](BmpBuilder& b) { b.rows.pop_back(); } },
    { "16 bits", [](BmpBuilder& b) { b.bits = 16; } },
    { "run-length compressed", [](BmpBuilder& b) { b.compression = 1; } },
    { "palette too long", [](BmpBuilder& b) { b.bits = 8; b.palette.assign(257, 0); } },
  };
  // Shows that the unspoiled file decodes, so the refusals below come from the spoiled field.
  ASSERT_TRUE(decode(good.build()));
  for (const Case& c : cases) {
    BmpBuilder bmp = good;
    c.spoil(bmp);
    EXPECT_FALSE(decode(bmp.build())) << c.name;
  }
}

TEST(ImageFile, TruncatedOrMutatedFilesNeverCrash)
{
  TestScreen screen(device::ScreenFormat::Rgb565, 6, 4);
  // A fixed seed repeats the same mutations on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (const char* name : { "fuzz.png", "fuzz.bmp" }) {
    std::filesystem::path path = temp_path(name);
    ASSERT_EQ(device::write_image_file(screen.framebuffer, path), "");
    std::vector<uint8_t> bytes = read_bytes(path);
    // A cut file fails, except a PNG cut only after its pixels (libpng does
    // not insist on the end marker): then the picture must be whole.
    device::Image expected = device::image_from_framebuffer(screen.framebuffer);
    for (size_t length = 0; length < bytes.size(); ++length) {
      device::ImageReadResult read = device::decode_image(bytes.data(), length);
      if (read) {
        EXPECT_EQ(read.image.rgb, expected.rgb) << name << " cut at " << length;
      }
    }
    // The loop above accepts refusals and whole pictures alike, so this demands that a file cut in
    // half is refused.
    EXPECT_FALSE(device::decode_image(bytes.data(), bytes.size() / 2));
    for (int round = 0; round < 2000; ++round) {
      std::vector<uint8_t> mutated = bytes;
      // Replaces one to four bytes. A position may come up twice or receive the value it already
      // had.
      for (int flips = 1 + int(random() % 4); flips > 0; --flips)
        mutated[random() % mutated.size()] = uint8_t(random());
      device::ImageReadResult read = decode(mutated);
      if (read) {
        // A mutation may change the size or the colours and still decode, so only the agreement
        // between size and pixel count can be checked.
        EXPECT_EQ(read.image.rgb.size(), size_t(read.image.width) * size_t(read.image.height) * 3);
      }
    }
  }
}

TEST(ImageFile, UnreadableFilesGiveMessages)
{
  EXPECT_NE(device::read_image_file(temp_path("does-not-exist.png")).error, "");
  std::filesystem::path text = temp_path("text.png");
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read back.
  std::ofstream(text) << "not an image";
  device::ImageReadResult read = device::read_image_file(text);
  EXPECT_FALSE(read);
  EXPECT_NE(read.error.find("text.png"), std::string::npos);
  // A null pointer has to be refused even when the length claims there are bytes.
  EXPECT_FALSE(device::decode_image(nullptr, 100));
}

}
