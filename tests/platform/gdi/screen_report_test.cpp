// What the engine writes on the screen is reported to the device, clipped,
// so the display shows just that; drawing into memory reports nothing.
#include "platform/device/device.h"
#include "platform/win32/gdi.h"
#include "tests/support/recording_display.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenReport, WritesOnTheScreenReachTheDisplayClippedAndMemoryWritesDoNot)
{
  auto owned = std::make_unique<testenv::RecordingDisplay>(100, 80);
  testenv::RecordingDisplay* display = owned.get();
  device::DeviceConfig config;
  config.folder = std::string(VITRELO_TEST_TMP) + "/gdi-device";
  device::configure(config, std::move(owned));

  HDC screen = GetDC(nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  HRGN clip = CreateRectRgn(10, 10, 30, 20);
  SelectClipRgn(screen, clip);
  RECT wide { 0, 0, 100, 80 };
  FillRect(screen, &wide, brush);
  SelectClipRgn(screen, nullptr);
  RECT outside { 90, 70, 120, 100 }; // partly off the screen
  FillRect(screen, &outside, brush);

  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 50, 50);
  HGDIOBJ displaced = SelectObject(memory, bitmap);
  FillRect(memory, &wide, brush);
  BitBlt(screen, 40, 40, 5, 5, memory, 0, 0, SRCCOPY);

  device::present();
  ASSERT_EQ(display->presents.size(), 1u);
  EXPECT_EQ(display->presents[0],
      (std::vector<device::ScreenRect> { { 10, 10, 30, 20 }, { 90, 70, 100, 80 }, { 40, 40, 45, 45 } }));

  SelectObject(memory, displaced);
  DeleteObject(bitmap);
  DeleteDC(memory);
  DeleteObject(clip);
  DeleteObject(brush);
  ReleaseDC(nullptr, screen);
  device::configure(config);
}

// A clip of several pieces (what the old lens uncovers: an L of two strips)
// reports the pieces, not the rectangle around them, which would show the
// display pixels nobody wrote.
TEST(ScreenReport, AClipOfSeveralPiecesReportsEachPiece)
{
  auto owned = std::make_unique<testenv::RecordingDisplay>(100, 80);
  testenv::RecordingDisplay* display = owned.get();
  device::DeviceConfig config;
  config.folder = std::string(VITRELO_TEST_TMP) + "/gdi-device";
  device::configure(config, std::move(owned));

  HDC screen = GetDC(nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HRGN old_place = CreateRectRgn(10, 10, 60, 50);
  HRGN new_place = CreateRectRgn(20, 20, 90, 70);
  HRGN uncovered = CreateRectRgn(0, 0, 1, 1);
  CombineRgn(uncovered, old_place, new_place, RGN_DIFF);
  SelectClipRgn(screen, uncovered);
  RECT all { 0, 0, 100, 80 };
  FillRect(screen, &all, brush);
  SelectClipRgn(screen, nullptr);

  device::present();
  ASSERT_EQ(display->presents.size(), 1u);
  EXPECT_EQ(display->presents[0], (std::vector<device::ScreenRect> { { 10, 10, 60, 20 }, { 10, 20, 20, 50 } }));

  for (HGDIOBJ object : { HGDIOBJ(old_place), HGDIOBJ(new_place), HGDIOBJ(uncovered), HGDIOBJ(brush) })
    DeleteObject(object);
  ReleaseDC(nullptr, screen);
  device::configure(config);
}

}
