// Random sequences of graphics calls on small bitmaps and the screen, with
// stale, foreign and made-up handles and extreme coordinates mixed in: each
// call succeeds or fails, and nothing crashes, leaks or reads out of bounds.
#include "platform/device/device.h"
#include "platform/win32.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// Turns each fuzzer input into at most 64 graphics calls, with the choice of call and its
// arguments read from the input's bytes. Handles that calls return go into the pool and later
// calls draw theirs from it, so one call's result feeds the next. A deleted handle is not taken
// out of its list, which is how stale ones come up again. When the calls are done the whole pool
// is given back, because the device is set up once and outlives the single input.
struct Pool {
  std::vector<HDC> contexts;       // created, some since deleted
  std::vector<HGDIOBJ> objects;    // likewise
  std::vector<HDC> screen_contexts; // from GetDC, released at the end
};

int coordinate(FuzzedDataProvider& data)
{
  // About half the values come from this table of extremes, the rest from a range that reaches
  // past both edges of a small bitmap of 1 to 64 pixels a side.
  static const int interesting[] = { INT_MIN, INT_MIN + 1, -65536, -100, -1, 0, 1, 2, 3, 7, 31, 63, 64, 240, 320,
    65535, INT_MAX - 1, INT_MAX };
  if (data.ConsumeBool())
    return interesting[data.ConsumeIntegralInRange<size_t>(0, std::size(interesting) - 1)];
  return data.ConsumeIntegralInRange(-80, 400);
}

// Bitmap sides: small, or far too big to allocate.
int side(FuzzedDataProvider& data)
{
  static const int sides[] = { INT_MIN, -1, 0, 100000, INT_MAX };
  // One side in eight comes from the table; two sides of 100000 at 32 bits a pixel ask for
  // 40,000,000,000 bytes.
  if (data.ConsumeIntegralInRange(0, 7) == 0)
    return sides[data.ConsumeIntegralInRange<size_t>(0, std::size(sides) - 1)];
  return data.ConsumeIntegralInRange(1, 64);
}

template <typename Handle>
Handle pick(FuzzedDataProvider& data, const std::vector<Handle>& pool)
{
  // Two draws in ten bypass the pool, one for null and one for an arbitrary bit pattern. The other
  // eight give an entry, which may be live, deleted, or a null left by a call that failed.
  switch (data.ConsumeIntegralInRange(0, 9)) {
  case 0: return nullptr;
  case 1: return reinterpret_cast<Handle>(data.ConsumeIntegral<uintptr_t>()); // made up
  default:
    // With an empty pool, size() - 1 would wrap to the largest size_t and index far outside the
    // vector.
    if (pool.empty())
      return nullptr;
    return pool[data.ConsumeIntegralInRange<size_t>(0, pool.size() - 1)];
  }
}

HGDIOBJ pick_object(FuzzedDataProvider& data, const Pool& pool)
{
  if (data.ConsumeIntegralInRange(0, 5) == 0)
    return reinterpret_cast<HGDIOBJ>(pick(data, pool.contexts)); // a context where an object is expected
  return pick(data, pool.objects);
}

HBITMAP make_dib_section(FuzzedDataProvider& data, HDC dc)
{
  static const WORD depths[] = { 0, 1, 4, 8, 16, 24, 32, 2, 64 };
  // Room for the header and 300 colours, 40 + 300 * 4 = 1240 bytes. The upper limit of biClrUsed
  // below is the same 300, so the two must change together.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 300 * sizeof(RGBQUAD));
  for (uint8_t& byte : info)
    byte = data.ConsumeIntegral<uint8_t>();
  BITMAPINFOHEADER header {};
  header.biSize = data.ConsumeIntegralInRange(0, 7) == 0 ? data.ConsumeIntegral<DWORD>() : sizeof(BITMAPINFOHEADER);
  header.biWidth = side(data);
  int height = side(data);
  // Negating INT_MIN overflows an int, which would be undefined behaviour in the fuzzer itself, so
  // that height is passed on unchanged.
  header.biHeight = data.ConsumeBool() && height != INT_MIN ? -height : height; // either row order
  header.biPlanes = data.ConsumeIntegralInRange(0, 7) == 0 ? data.ConsumeIntegral<WORD>() : 1;
  header.biBitCount = depths[data.ConsumeIntegralInRange<size_t>(0, std::size(depths) - 1)];
  header.biCompression = data.ConsumeIntegralInRange(0, 7) == 0 ? data.ConsumeIntegral<DWORD>() : BI_RGB;
  header.biClrUsed = data.ConsumeIntegralInRange<DWORD>(0, 300);
  // Only the first 40 bytes are replaced; the random bytes behind them stay as the colour table.
  std::memcpy(info.data(), &header, sizeof header);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(info.data()),
      data.ConsumeIntegralInRange<UINT>(0, 2), &bits, nullptr, 0);
  // A section that was created must also hand out its pixel memory. The trap turns a breach of
  // that into a crash, which the fuzzer reports with the input that led to it.
  if (bitmap && !bits)
    __builtin_trap();
  return bitmap;
}

void run_one(FuzzedDataProvider& data, Pool& pool)
{
  switch (data.ConsumeIntegralInRange(0, 19)) {
  case 0: pool.contexts.push_back(CreateCompatibleDC(pick(data, pool.contexts))); break;
  case 1: pool.objects.push_back(CreateCompatibleBitmap(pick(data, pool.contexts), side(data), side(data))); break;
  case 2: pool.objects.push_back(make_dib_section(data, pick(data, pool.contexts))); break;
  // The displaced object is not selected back, so a bitmap may still be in a context when the
  // calls end.
  case 3: SelectObject(pick(data, pool.contexts), pick_object(data, pool)); break;
  case 4: DeleteObject(pick_object(data, pool)); break;
  case 5: DeleteDC(pick(data, pool.contexts)); break;
  case 6:
    pool.objects.push_back(CreateRectRgn(coordinate(data), coordinate(data), coordinate(data), coordinate(data)));
    break;
  case 7: {
    // The three may be one and the same region, or no regions at all. Modes 0 and 6 lie just
    // outside the valid ones, RGN_AND (1) to RGN_COPY (5).
    HRGN result = HRGN(pick_object(data, pool)), a = HRGN(pick_object(data, pool)), b = HRGN(pick_object(data, pool));
    CombineRgn(result, a, b, data.ConsumeIntegralInRange(0, 6));
    break;
  }
  case 8: OffsetRgn(HRGN(pick_object(data, pool)), coordinate(data), coordinate(data)); break;
  case 9: SelectClipRgn(pick(data, pool.contexts), HRGN(pick_object(data, pool))); break;
  case 10:
    BitBlt(pick(data, pool.contexts), coordinate(data), coordinate(data), coordinate(data), coordinate(data),
        pick(data, pool.contexts), coordinate(data), coordinate(data), data.ConsumeBool() ? SRCCOPY : data.ConsumeIntegral<DWORD>());
    break;
  case 11:
    StretchBlt(pick(data, pool.contexts), coordinate(data), coordinate(data), coordinate(data), coordinate(data),
        pick(data, pool.contexts), coordinate(data), coordinate(data), coordinate(data), coordinate(data), SRCCOPY);
    break;
  case 12:
    Rectangle(pick(data, pool.contexts), coordinate(data), coordinate(data), coordinate(data), coordinate(data));
    break;
  case 13: {
    RECT rect { coordinate(data), coordinate(data), coordinate(data), coordinate(data) };
    FillRect(pick(data, pool.contexts), &rect, HBRUSH(pick_object(data, pool)));
    break;
  }
  case 14:
    pool.objects.push_back(
        CreatePen(data.ConsumeIntegralInRange(-1, 6), data.ConsumeIntegralInRange(-2, 3), data.ConsumeIntegral<COLORREF>()));
    break;
  case 15: pool.objects.push_back(CreateSolidBrush(data.ConsumeIntegral<COLORREF>())); break;
  // Stock objects join the pool too, so case 4 and clean_up may pass them to DeleteObject, which
  // Win32 permits.
  case 16: pool.objects.push_back(GetStockObject(data.ConsumeIntegralInRange(-1, 20))); break;
  case 17: {
    HDC dc = pick(data, pool.contexts);
    int x = coordinate(data), y = coordinate(data);
    if (data.ConsumeBool())
      SetPixel(dc, x, y, data.ConsumeIntegral<COLORREF>());
    else
      GetPixel(dc, x, y);
    break;
  }
  case 18: {
    HDC screen = GetDC(nullptr);
    // The screen's context goes into both lists: through contexts it can be drawn on or given to
    // DeleteDC, and through screen_contexts it reaches ReleaseDC at the end.
    pool.screen_contexts.push_back(screen);
    pool.contexts.push_back(screen);
    break;
  }
  default: {
    HGDIOBJ object = pick_object(data, pool);
    uint8_t buffer[64];
    // The size passed never exceeds the 64 bytes of the buffer, while sizes too small for the
    // object's structure do occur.
    GetObjectW(object, data.ConsumeIntegralInRange(0, int(sizeof buffer)), buffer);
    RECT box;
    GetRgnBox(HRGN(object), &box);
    PtInRegion(HRGN(object), coordinate(data), coordinate(data));
    GetDeviceCaps(pick(data, pool.contexts), data.ConsumeIntegralInRange(-1, 120));
    break;
  }
  }
}

// Everything made is given back: contexts first, so that their bitmaps can go.
void clean_up(Pool& pool)
{
  // The screen's contexts are released before the next loop hands the same handles to DeleteDC.
  // Nulls and handles deleted during the calls are passed again here as well, so these functions
  // have to refuse them without harm.
  for (HDC screen : pool.screen_contexts)
    ReleaseDC(nullptr, screen);
  for (HDC dc : pool.contexts)
    DeleteDC(dc);
  for (HGDIOBJ object : pool.objects)
    DeleteObject(object);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  device::DeviceConfig config;
  config.shell = false;
  config.folder = std::filesystem::temp_directory_path() / "vitrelo-fuzz-device";
  device::configure(config);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider data(bytes, size);
  Pool pool;
  // An empty input makes no call. If the bytes run out inside run_one, the provider answers with
  // the lowest value of each range, so the call in progress is still completed.
  for (int calls = 0; calls < 64 && data.remaining_bytes() > 0; ++calls)
    run_one(data, pool);
  clean_up(pool);
  return 0;
}
