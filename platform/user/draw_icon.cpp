// DrawIconEx: an icon's pixels over what the context holds, where its mask
// lets them through.
#include "platform/core/api_boundary.h"
#include "platform/resources/icons.h"
#include "platform/win32.h"

// Scales by picking the nearest lower source pixel, without blending: any nonzero alpha counts as
// opaque. A size of zero or less means the image's own.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT diFlags)
try {
  const resources::IconImage* image = resources::icon_image(hIcon);
  if (!image || !hdc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int width = cxWidth > 0 ? cxWidth : image->width;
  int height = cyWidth > 0 ? cyWidth : image->height;
  for (int y = 0; y < height; ++y) {
    // Rounding down keeps the index inside the image: 16 rows drawn as 32 map row 31 to 15.
    int source_y = y * image->height / height;
    for (int x = 0; x < width; ++x) {
      uint32_t argb = image->argb[size_t(source_y) * size_t(image->width) + size_t(x * image->width / width)];
      bool opaque = (argb >> 24) != 0;
      // The mask alone paints the opaque pixels black, the image alone paints every pixel, and
      // both together paint only the opaque ones.
      if ((diFlags & DI_MASK) && !(diFlags & DI_IMAGE) && opaque)
        SetPixel(hdc, xLeft + x, yTop + y, RGB(0, 0, 0));
      else if ((diFlags & DI_IMAGE) && (opaque || !(diFlags & DI_MASK)))
        SetPixel(hdc, xLeft + x, yTop + y, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    }
  }
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
