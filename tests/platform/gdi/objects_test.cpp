/*
 * Checks the answers of the handle-based calls: how stale, mismatched and still selected handles
 * are treated, which region type a call reports, and what screen and memory contexts start with.
 * The tests mostly make objects, misuse or combine them and compare the return values. Some then
 * draw or count live objects, to show that refused calls had no effect. Because a selected object
 * cannot be deleted, the order of selecting, restoring and deleting matters throughout.
 */
#include "gdi_test_support.h"

#include "platform/gdi/stats.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Format;

// Every kind of handle, deleted or of the wrong kind, is refused and
// changes nothing.
TEST(Handles, StaleAndWrongKindHandlesAreRefused)
{
  // Read before the canvas exists, so its context counts as one extra object at the end.
  size_t live_before = gdi_test::live_objects();
  Canvas canvas(Format::Screen8888, 8, 8);
  HDC dc = canvas.dc();
  HRGN region = CreateRectRgn(0, 0, 4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, 0x0000ff);
  HBRUSH brush = CreateSolidBrush(0x00ff00);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
  HDC memory = CreateCompatibleDC(dc);
  ASSERT_TRUE(region && pen && brush && bitmap && memory);
  // Everything is deleted here, but the variables keep their values and serve as stale handles
  // below.
  ASSERT_TRUE(DeleteObject(region) && DeleteObject(pen) && DeleteObject(brush) && DeleteObject(bitmap) && DeleteDC(memory));

  // Made after the deletions, so a stale region handle must not be taken for this new one.
  HRGN live = CreateRectRgn(0, 0, 2, 2);
  EXPECT_EQ(CombineRgn(live, region, live, RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(region, live, live, RGN_OR), ERROR);
  EXPECT_EQ(SelectClipRgn(dc, region), ERROR);
  EXPECT_EQ(OffsetRgn(region, 1, 1), ERROR);
  EXPECT_FALSE(SetRectRgn(region, 0, 0, 1, 1));
  EXPECT_FALSE(DeleteObject(region));
  EXPECT_EQ(SelectObject(dc, pen), nullptr);
  EXPECT_EQ(SelectObject(dc, brush), nullptr);
  EXPECT_EQ(SelectObject(memory, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));
  // For a valid bitmap a null buffer returns the size needed, so 0 shows that the handle itself
  // was refused.
  EXPECT_EQ(GetObjectW(bitmap, sizeof(BITMAP), nullptr), 0);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, memory, 0, 0, SRCCOPY));
  EXPECT_FALSE(Rectangle(memory, 0, 0, 4, 4));
  EXPECT_FALSE(DeleteDC(memory));
  EXPECT_EQ(CreateCompatibleDC(memory), nullptr);
  // Reads the error left by the refused CreateCompatibleDC just above, so no other graphics call
  // may come between them.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

  // Wrong kinds: a pen where a region or a context belongs, and so on.
  HPEN live_pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(CombineRgn(live, reinterpret_cast<HRGN>(live_pen), live, RGN_OR), ERROR);
  EXPECT_FALSE(Rectangle(reinterpret_cast<HDC>(live), 0, 0, 4, 4));
  EXPECT_EQ(FillRect(dc, nullptr, reinterpret_cast<HBRUSH>(live_pen)), 0);
  // A context is neither selectable nor deletable as an object; DeleteDC is the call for it.
  EXPECT_EQ(SelectObject(dc, dc), nullptr);
  EXPECT_FALSE(DeleteObject(dc));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(uintptr_t(0x12345677))));

  // The refused selections left the stock pen and brush in place.
  Rectangle(dc, 0, 0, 3, 3);
  // The box 0 to 3 has a single inside pixel, (1, 1). Black on the corner and white there show the
  // stock black pen and white brush at work.
  EXPECT_EQ(canvas.pixel(0, 0), 0x000000u);
  EXPECT_EQ(canvas.pixel(1, 1), 0xffffffu);
  DeleteObject(live);
  DeleteObject(live_pen);
  EXPECT_EQ(gdi_test::live_objects(), live_before + 1); // the canvas's context
}

TEST(Handles, SelectedBitmapCannotBeDeletedOrSelectedTwice)
{
  Canvas canvas(Format::Screen565, 8, 8);
  HBITMAP bitmap = CreateCompatibleBitmap(canvas.dc(), 4, 4);
  HDC first = CreateCompatibleDC(canvas.dc()), second = CreateCompatibleDC(nullptr);
  HGDIOBJ default_bitmap = SelectObject(first, bitmap);
  ASSERT_NE(default_bitmap, nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));
  // A bitmap can be selected into one context at a time, and first still holds it.
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  EXPECT_TRUE(DeleteObject(default_bitmap)); // stock: stays
  // Selecting the default bitmap works even after the DeleteObject above, and it frees bitmap for
  // the second context.
  EXPECT_EQ(SelectObject(first, default_bitmap), bitmap);
  EXPECT_NE(SelectObject(second, bitmap), nullptr);
  EXPECT_TRUE(DeleteDC(second)); // deleting the context lets the bitmap go
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteDC(first));
}

TEST(Handles, SelectObjectReturnsWhatItDisplaces)
{
  Canvas canvas(Format::Screen8888, 8, 8);
  HDC dc = canvas.dc();
  HPEN pen = CreatePen(PS_SOLID, 0, 0x0000ff);
  // A fresh context holds the black pen and, as checked below, the white brush.
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen)); // still selected
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(dc, GetStockObject(HOLLOW_BRUSH)), GetStockObject(WHITE_BRUSH));
  HRGN complex = CreateRectRgn(0, 0, 2, 2), other = CreateRectRgn(4, 4, 6, 6);
  // The two squares do not touch, so the combination keeps two rectangles and counts as complex.
  CombineRgn(complex, complex, other, RGN_XOR);
  // Selecting a region returns its type cast to a handle, not the region it displaces.
  EXPECT_EQ(SelectObject(dc, complex), reinterpret_cast<HGDIOBJ>(intptr_t(COMPLEXREGION)));
  EXPECT_EQ(SelectObject(dc, other), reinterpret_cast<HGDIOBJ>(intptr_t(SIMPLEREGION)));
  DeleteObject(complex);
  DeleteObject(other);
  // Index 9 lies between NULL_PEN, which is 8, and the first stock font, which is 10.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(CreatePen(PS_SOLID, 3, 0), nullptr); // wide pens are not drawn
  EXPECT_EQ(CreatePen(2, 1, 0), nullptr);
  // Deleting a stock object succeeds, yet asking for it again must still give a handle.
  for (int index : { WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN })
    EXPECT_TRUE(DeleteObject(GetStockObject(index)) && GetStockObject(index)) << index;
}

TEST(Regions, ApiAnswersWithRegionTypes)
{
  HRGN a = CreateRectRgn(10, 10, 0, 0); // corners swapped
  HRGN b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 1, 1);
  RECT box;
  EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
  EXPECT_EQ((std::vector<LONG> { box.left, box.top, box.right, box.bottom }), (std::vector<LONG> { 0, 0, 10, 10 }));
  struct Case {
    int mode;
    int type;
    RECT box;
  };
  // a covers 0 to 10 and b covers 5 to 15 in both directions, so they share the square from 5 to
  // 10. RGN_DIFF takes that corner out of a, which leaves an L shape: complex, but with the
  // bounding box of a unchanged. RGN_COPY ignores b.
  for (Case c : { Case { RGN_AND, SIMPLEREGION, { 5, 5, 10, 10 } }, Case { RGN_OR, COMPLEXREGION, { 0, 0, 15, 15 } },
           Case { RGN_XOR, COMPLEXREGION, { 0, 0, 15, 15 } }, Case { RGN_DIFF, COMPLEXREGION, { 0, 0, 10, 10 } },
           Case { RGN_COPY, SIMPLEREGION, { 0, 0, 10, 10 } } }) {
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type) << c.mode;
    GetRgnBox(out, &box);
    EXPECT_EQ((std::vector<LONG> { box.left, box.top, box.right, box.bottom }),
        (std::vector<LONG> { c.box.left, c.box.top, c.box.right, c.box.bottom }))
        << c.mode;
  }
  // One past RGN_COPY, the last valid mode.
  EXPECT_EQ(CombineRgn(out, a, b, 6), ERROR);
  EXPECT_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(GetRgnBox(out, &box), NULLREGION);
  EXPECT_EQ(box.right, 0);
  EXPECT_TRUE(PtInRegion(a, 9, 9));
  // The right edge is outside the region: x = 9 is the last column of a.
  EXPECT_FALSE(PtInRegion(a, 10, 9));
  // Moves a to { -5, 1, 5, 11 }, so (-5, 1) below is its top left pixel.
  EXPECT_EQ(OffsetRgn(a, -5, 1), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(a, -5, 1));
  // A rectangle without width is accepted and leaves the region empty.
  EXPECT_TRUE(SetRectRgn(a, 3, 3, 3, 8));
  EXPECT_EQ(GetRgnBox(a, &box), NULLREGION);
  for (HRGN r : { a, b, out })
    DeleteObject(r);
}

TEST(Contexts, ScreenContextFollowsTheDeviceAndMeasuresIt)
{
  Canvas canvas(Format::Screen565, 240, 320);
  HDC dc = canvas.dc();
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 240);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 320);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
  EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
  // The device is replaced while the context is held: drawing goes to the
  // new screen.
  gdi_test::use_screen(64, 32, device::ScreenFormat::Xrgb8888);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  RECT all { 0, 0, 1000, 1000 };
  // The counter is shared, so it is cleared just before the fill. The rectangle is far larger than
  // the screen, and only the 64 * 32 = 2048 pixels on it may be counted.
  gdi::reset_pixels_written();
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(gdi::pixels_written(), 64u * 32u);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 64);
  // The screen context belongs to no window, so releasing it for another handle fails and the
  // canvas can still release it itself.
  EXPECT_EQ(ReleaseDC(reinterpret_cast<HWND>(uintptr_t(8)), dc), 0); // not that window's
}

TEST(Contexts, MemoryContextStartsWithOneMonochromePixel)
{
  HDC memory = CreateCompatibleDC(nullptr);
  BITMAP info {};
  // The new bitmap copies the format of the bitmap now selected in the context, hence one bit a
  // pixel.
  HBITMAP own = CreateCompatibleBitmap(memory, 3, 2); // like the context's bitmap: monochrome
  ASSERT_EQ(GetObjectW(own, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 1);
  HGDIOBJ initial = SelectObject(memory, own);
  ASSERT_EQ(GetObjectW(initial, sizeof info, &info), int(sizeof info));
  EXPECT_EQ((std::vector<LONG> { info.bmWidth, info.bmHeight, info.bmBitsPixel }), (std::vector<LONG> { 1, 1, 1 }));
  // SetPixel returns the colour actually stored: with one bit a pixel, a dark grey turns black and
  // a light one white.
  EXPECT_EQ(SetPixel(memory, 0, 0, 0x202020), 0x000000u);
  EXPECT_EQ(SetPixel(memory, 2, 1, 0xe0e0e0), 0xffffffu);
  // Puts the context's own bitmap back, since own could not be deleted while selected.
  SelectObject(memory, initial);
  DeleteObject(own);
  DeleteDC(memory);
}

}
