/*
 * Checks how device-independent bitmaps are laid out in memory and which ones are refused. The
 * DibSection tests create a section, select it into a memory context and compare what drawing
 * calls do with the raw bytes behind the bits pointer, in both directions. The ResourceBitmaps
 * test goes the other way, from hand-written palette bytes through create_bitmap_from_dib and
 * BitBlt to screen pixels. In each, the bitmap must leave its context before it is deleted.
 */
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Format;

// The sign of height is passed through and selects the row order. All other fields stay zero, and
// there is no room for a palette, so this suits only 16 bits and up.
BITMAPINFO info_of(int width, int height, int bits, DWORD compression = BI_RGB)
{
  BITMAPINFO info {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = WORD(bits);
  info.bmiHeader.biCompression = compression;
  return info;
}

struct LayoutCase {
  int bits;
  int height; // negative: top-down
  int stride;
  int first_row_offset; // where the top row starts in the bits
};

TEST(DibSection, RowsAreAlignedAndOrderedByTheHeightsSign)
{
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15, so the stride is 16.
  // With a positive height the bottom row comes first, so the top of 3 rows starts at 2 * 16 = 32.
  const LayoutCase cases[] = { { 24, 3, 16, 32 }, { 24, -3, 16, 0 }, { 32, 3, 20, 40 }, { 32, -3, 20, 0 } };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, height " << c.height);
    BITMAPINFO info = info_of(5, c.height, c.bits);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    // The 24-bit cases pass a context and the 32-bit cases null, since a section must be creatable
    // either way.
    HBITMAP bitmap = CreateDIBSection(c.bits == 24 ? dc : nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bitmap && bits);
    BITMAP record {};
    ASSERT_EQ(GetObjectW(bitmap, sizeof record, &record), int(sizeof record));
    EXPECT_EQ(record.bmWidthBytes, c.stride);
    // The height is reported as 3 for -3 as well; the record does not reveal the row order.
    EXPECT_EQ(record.bmHeight, 3);
    EXPECT_EQ(record.bmBitsPixel, c.bits);
    EXPECT_EQ(record.bmBits, bits);

    HGDIOBJ displaced = SelectObject(dc, bitmap);
    SetPixel(dc, 0, 0, RGB(0x11, 0x22, 0x33));
    SetPixel(dc, 4, 2, RGB(0x44, 0x55, 0x66));
    const uint8_t* bytes = static_cast<const uint8_t*>(bits);
    const uint8_t* top = bytes + c.first_row_offset;
    const uint8_t* bottom = bytes + (c.first_row_offset ? 0 : 2 * c.stride);
    int pixel = c.bits / 8;
    // Pixels are stored blue, green, red, the reverse of RGB()'s arguments, so RGB(0x11, 0x22,
    // 0x33) appears as 33 22 11.
    EXPECT_EQ((std::vector<int> { top[0], top[1], top[2] }), (std::vector<int> { 0x33, 0x22, 0x11 }));
    EXPECT_EQ((std::vector<int> { bottom[4 * pixel], bottom[4 * pixel + 1], bottom[4 * pixel + 2] }),
        (std::vector<int> { 0x66, 0x55, 0x44 }));
    // Writing the bits shows through the context.
    const_cast<uint8_t*>(top)[pixel] = 0xff;
    // The byte set is the blue one of the second pixel. Its other bytes are still zero, because a
    // new section starts cleared.
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0xff));
    SelectObject(dc, displaced);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

TEST(DibSection, RefusesWhatItCannotHold)
{
  struct Case {
    const char* name;
    BITMAPINFO info;
    UINT usage;
    HANDLE section;
  };
  BITMAPINFO bad_size = info_of(4, 4, 24);
  bad_size.bmiHeader.biSize = 44;
  // Every entry departs in one respect from a request that would be accepted, so that one thing
  // must be what gets it refused.
  const Case cases[] = {
    { "header size", bad_size, DIB_RGB_COLORS, nullptr },
    { "555", info_of(4, 4, 16), DIB_RGB_COLORS, nullptr },
    { "palette indices", info_of(4, 4, 24), 1, nullptr },
    { "file section", info_of(4, 4, 24), DIB_RGB_COLORS, reinterpret_cast<HANDLE>(uintptr_t(4)) },
    { "zero width", info_of(0, 4, 24), DIB_RGB_COLORS, nullptr },
    { "zero height", info_of(4, 0, 24), DIB_RGB_COLORS, nullptr },
    { "two planes", [] { BITMAPINFO i = info_of(4, 4, 24); i.bmiHeader.biPlanes = 2; return i; }(), DIB_RGB_COLORS, nullptr },
  };
  for (const Case& c : cases) {
    // Starts as a non-null marker, so finding null afterwards shows that the failing call cleared
    // it.
    void* bits = reinterpret_cast<void*>(uintptr_t(1));
    EXPECT_EQ(CreateDIBSection(nullptr, &c.info, c.usage, &bits, c.section, 0), nullptr) << c.name;
    EXPECT_EQ(bits, nullptr) << c.name;
  }
  // Bit fields: the three masks follow the header.
  struct WithMasks {
    // BITMAPINFO itself has room for one colour entry only, so this struct supplies the storage
    // for all three masks directly behind the header.
    BITMAPINFOHEADER header;
    DWORD masks[3];
  };
  BITMAPINFOHEADER bitfields = info_of(4, 4, 32, BI_BITFIELDS).bmiHeader;
  // These masks would put red in the lowest byte. Only the order with blue lowest, tried next, is
  // accepted, and there a null bits pointer is allowed too.
  WithMasks reversed { bitfields, { 0xff, 0xff00, 0xff0000 } };
  EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&reversed), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  WithMasks standard { bitfields, { 0xff0000, 0xff00, 0xff } };
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&standard), DIB_RGB_COLORS, nullptr, nullptr, 0);
  EXPECT_NE(bitmap, nullptr);
  DeleteObject(bitmap);
}

// The capture's road: the 16-bit screen copied into a 24-bit DIB section.
TEST(DibSection, ReceivesTheScreenWidenedByBitReplication)
{
  Canvas screen(Format::Screen565, 4, 2);
  gdi::Surface s = screen.surface();
  // 0x0841 holds red 1, green 2, blue 1. Repeating the top bits below gives 1 << 3 | 1 >> 2 = 8
  // and 2 << 2 | 2 >> 4 = 8, an even grey. 0xf81f has red and blue full, which must widen to 0xff
  // and not stop at 0xf8.
  reinterpret_cast<uint16_t*>(s.row(0))[0] = 0x0841;
  reinterpret_cast<uint16_t*>(s.row(1))[3] = 0xf81f;
  BITMAPINFO info = info_of(4, 2, 24);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen.dc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(screen.dc());
  HGDIOBJ displaced = SelectObject(memory, bitmap);
  ASSERT_TRUE(BitBlt(memory, 0, 0, 4, 2, screen.dc(), 0, 0, SRCCOPY));
  const uint8_t* bytes = static_cast<const uint8_t*>(bits);
  EXPECT_EQ((std::vector<int> { bytes[12], bytes[13], bytes[14] }), (std::vector<int> { 8, 8, 8 })); // top row stored last
  // The bottom row is stored first, and its fourth pixel starts at 3 * 3 = 9.
  EXPECT_EQ((std::vector<int> { bytes[9], bytes[10], bytes[11] }), (std::vector<int> { 0xff, 0, 0xff }));
  SelectObject(memory, displaced);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

// Palette bitmaps as the resource loader hands them over, copied onto a
// 32-bit screen.
TEST(ResourceBitmaps, PaletteLayoutsReadAsStored)
{
  // RGBQUAD lists blue first, so the third entry is red and the fourth blue; COLORREF below has
  // red in its low byte.
  const RGBQUAD colours[] = { { 0, 0, 0, 0 }, { 0xff, 0xff, 0xff, 0 }, { 0, 0, 0xff, 0 }, { 0xff, 0, 0, 0 } };
  constexpr COLORREF K = 0x000000, W = 0xffffff, R = 0x0000ff, B = 0xff0000;
  struct Case {
    const char* name;
    int bits;
    int width;
    int height;
    DWORD used;
    std::vector<uint8_t> data;
    std::vector<std::vector<COLORREF>> rows; // top row first
  };
  // The leftmost pixel sits in the highest bits: 0xa0, 0x40 reads 1010 0000 01, giving W K W, six
  // K and W, and 0x12, 0x30 reads as indices 1, 2, 3. Each row is filled up to 4 bytes.
  const Case cases[] = {
    { "1-bit, 10 wide, bottom-up", 1, 10, 2, 0, { 0xa0, 0x40, 0, 0, /* bottom */ 0x01, 0xc0, 0, 0 },
        { { K, K, K, K, K, K, K, W, W, W }, { W, K, W, K, K, K, K, K, K, W } } },
    { "4-bit, 3 wide, top-down", 4, 3, -2, 4, { 0x12, 0x30, 0, 0, 0x03, 0x20, 0, 0 }, { { W, R, B }, { K, B, R } } },
    { "8-bit, 2 wide, bottom-up", 8, 2, 2, 3, { 2, 0, 0, 0, 1, 2, 0, 0 }, { { W, R }, { R, K } } },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BITMAPINFOHEADER header {};
    header.biSize = sizeof header;
    header.biWidth = c.width;
    header.biHeight = c.height;
    header.biPlanes = 1;
    header.biBitCount = WORD(c.bits);
    header.biClrUsed = c.used;
    HBITMAP bitmap = gdi::create_bitmap_from_dib(&header, colours, c.data.data());
    ASSERT_NE(bitmap, nullptr);
    Canvas screen(Format::Screen8888, 12, 3);
    HDC memory = CreateCompatibleDC(screen.dc());
    HGDIOBJ displaced = SelectObject(memory, bitmap);
    // Copies 2 rows for the top-down case as well: the negative height affects only the storage,
    // and row 0 is the top in every case.
    ASSERT_TRUE(BitBlt(screen.dc(), 1, 1, c.width, 2, memory, 0, 0, SRCCOPY));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(screen.pixel(x + 1, y + 1), c.rows[size_t(y)][size_t(x)]) << x << "," << y;
    SelectObject(memory, displaced);
    DeleteDC(memory);
    DeleteObject(bitmap);
  }
  BITMAPINFOHEADER rle {};
  rle.biSize = sizeof rle;
  rle.biWidth = rle.biHeight = 2;
  rle.biPlanes = 1;
  rle.biBitCount = 8;
  rle.biCompression = 1; // run-length coded: not read
  const uint8_t none[8] = {};
  EXPECT_EQ(gdi::create_bitmap_from_dib(&rle, colours, none), nullptr);
}

}
