#include "commands/capture.h"

#include "app/app_state.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"

namespace {

constexpr int MAX_FILE_NAME = 260;
constexpr DWORD FILE_HEADER_SIZE = 14;
constexpr DWORD INFO_HEADER_SIZE = 40;

// 3 bytes a pixel, each row brought to a multiple of 4 bytes.
DWORD RowSize(int width)
{
  return (DWORD(width) * 3 + 3) / 4 * 4;
}

// Zero when cancelled.
BOOL AskForFileName(WCHAR* fileName)
{
  fileName[0] = 0;
  OPENFILENAMEW record {};
  record.lStructSize = sizeof(record);
  record.hwndOwner = AppState.mainWindow;
  record.lpstrFilter = TEXT("Bitmap Files (*.bmp)\0*.bmp\0");
  record.lpstrFile = fileName;
  record.nMaxFile = MAX_FILE_NAME;
  record.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  record.lpstrDefExt = TEXT("bmp");
  return GetSaveFileNameW(&record);
}

BOOL WriteBlock(HANDLE file, const void* data, DWORD size)
{
  DWORD written = 0;
  return WriteFile(file, data, size, &written, NULL) && written == size;
}

// The three blocks: file header, bitmap header, the pixel buffer in place.
// A write that fails (storage full, the file cannot be written) leaves no
// partial file behind: it is closed and deleted, so no cut-off picture
// looks like a capture.
void WriteBitmapFile(const WCHAR* fileName, const BITMAPINFOHEADER& header, const void* pixels)
{
  HANDLE file = CreateFileW(fileName, GENERIC_WRITE, FILE_SHARE_WRITE, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE)
    return;
  BITMAPFILEHEADER fileHeader {};
  fileHeader.bfType = 0x4D42; // "BM"
  fileHeader.bfSize = header.biSizeImage + FILE_HEADER_SIZE + INFO_HEADER_SIZE;
  fileHeader.bfOffBits = FILE_HEADER_SIZE + INFO_HEADER_SIZE;
  BOOL written = WriteBlock(file, &fileHeader, FILE_HEADER_SIZE) && WriteBlock(file, &header, INFO_HEADER_SIZE)
      && WriteBlock(file, pixels, header.biSizeImage);
  CloseHandle(file);
  if (!written)
    DeleteFileW(fileName);
}

}

void CaptureToFile()
{
  WCHAR fileName[MAX_FILE_NAME];
  if (!AskForFileName(fileName))
    return;
  int width = LensState.screenWidth;
  int height = LensState.screenHeight;
  BITMAPINFO info {};
  info.bmiHeader.biSize = INFO_HEADER_SIZE;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = RowSize(width) * DWORD(height);

  HDC memoryDC = CreateCompatibleDC(Snapshot.memoryDC);
  void* pixels = NULL;
  HBITMAP section = CreateDIBSection(Snapshot.memoryDC, &info, DIB_RGB_COLORS, &pixels, NULL, 0);
  // Without the context or the section there are no pixels to write.
  if (memoryDC && section && pixels) {
    HGDIOBJ previous = SelectObject(memoryDC, section);
    BitBlt(memoryDC, 0, 0, width, height, Snapshot.memoryDC, 0, 0, SRCCOPY);
    WriteBitmapFile(fileName, info.bmiHeader, pixels);
    SelectObject(memoryDC, previous);
  }
  if (memoryDC)
    DeleteDC(memoryDC);
  if (section)
    DeleteObject(section);
}
