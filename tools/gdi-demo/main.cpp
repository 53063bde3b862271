// gdi-demo: draws a scene on the default device's screen through the
// graphics API (a pattern, a 3x stretch clipped to a lens with a hole in
// it, pen outlines) and writes the screen as an image file.
#include "platform/device/device.h"
#include "platform/device/image_file.h"
#include "platform/win32/gdi.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char usage[] = "usage: gdi-demo [--out FILE.png]\n"
                     "Draws a test scene on the default device's screen and writes it to FILE\n"
                     "(default gdi-demo.png; a .bmp name writes a BMP).\n";

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
  HBRUSH brush = CreateSolidBrush(colour);
  RECT box { left, top, right, bottom };
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

// Tiles of changing colour with a grid of outlines: every stretched pixel
// is easy to tell from its neighbours.
void draw_pattern(HDC dc, int width, int height)
{
  for (int y = 0; y < height; y += 8)
    for (int x = 0; x < width; x += 8)
      fill(dc, x, y, x + 8, y + 8, RGB((x * 255) / width, (y * 255) / height, ((x + y) / 8) % 2 ? 200 : 60));
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (int i = 0; i < 6; ++i)
    Rectangle(dc, 10 + i * 12, 10 + i * 16, width - 10 - i * 12, height - 10 - i * 16);
  SelectObject(dc, old_brush);
}

// The snapshot stretched 3 times around the anchor, clipped to the lens
// minus a hole in its middle.
void draw_lens(HDC dc, HDC snapshot, int width, int height, const RECT& lens)
{
  constexpr int zoom = 3;
  int anchor_x = (lens.left + lens.right) / 2, anchor_y = (lens.top + lens.bottom) / 2;
  HRGN clip = CreateRectRgn(lens.left, lens.top, lens.right, lens.bottom);
  HRGN hole = CreateRectRgn(anchor_x - 12, anchor_y - 12, anchor_x + 12, anchor_y + 12);
  CombineRgn(clip, clip, hole, RGN_DIFF);
  SelectClipRgn(dc, clip);
  StretchBlt(dc, (1 - zoom) * anchor_x, (1 - zoom) * anchor_y, width * zoom, height * zoom, snapshot, 0, 0, width, height,
      SRCCOPY);
  SelectClipRgn(dc, nullptr);
  DeleteObject(hole);
  DeleteObject(clip);
}

void draw_outlines(HDC dc, const RECT& lens)
{
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ old_pen = SelectObject(dc, black);
  Rectangle(dc, lens.left - 1, lens.top - 1, lens.right + 1, lens.bottom + 1);
  SelectObject(dc, white);
  Rectangle(dc, lens.left + 1, lens.top + 1, lens.right - 1, lens.bottom - 1);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(white);
  DeleteObject(black);
}

void draw_scene()
{
  HDC screen = GetDC(nullptr);
  int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
  draw_pattern(screen, width, height);

  HDC snapshot = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ displaced = SelectObject(snapshot, bitmap);
  BitBlt(snapshot, 0, 0, width, height, screen, 0, 0, SRCCOPY);

  RECT lens { width / 6, height / 4, width - width / 6, height / 2 + height / 8 };
  draw_lens(screen, snapshot, width, height, lens);
  draw_outlines(screen, lens);

  SelectObject(snapshot, displaced);
  DeleteDC(snapshot);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
}

}

int main(int argc, char** argv)
{
  std::string out = "gdi-demo.png";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      std::fputs(usage, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
      continue;
    }
    std::fprintf(stderr, "gdi-demo: unknown argument %s\n%s", argv[i], usage);
    return 2;
  }
  draw_scene();
  std::string error = device::write_image_file(device::screen(), out);
  if (!error.empty()) {
    std::fprintf(stderr, "gdi-demo: %s\n", error.c_str());
    return 1;
  }
  std::printf("gdi-demo: wrote %s\n", out.c_str());
  return 0;
}
