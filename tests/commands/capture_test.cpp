// The capture's BMP files, read back by an independent decoder (Python's
// imaging library), compared with the snapshot pixel for pixel.
#include "app/app_state.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "platform/device/device.h"
#include "tests/support/pil_image.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"
#include "tests/support/scripted_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <iterator>

// The test executable is linked with the linker wrapping WriteFile (by its
// C++ symbol): every write of the capture passes through here and is
// counted. A change of WriteFile's signature makes the link fail.
struct RecordedWrite {
  const void* data;
  DWORD size;
};
static std::vector<RecordedWrite> recordedWrites;
static size_t failingWrite = 0; // 1-based; 0: none fails
BOOL realWriteFile(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) asm("__real__Z9WriteFilePvPKvjPjP10OVERLAPPED");
BOOL countedWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) asm(
    "__wrap__Z9WriteFilePvPKvjPjP10OVERLAPPED");
BOOL countedWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
  recordedWrites.push_back({ data, size });
  if (recordedWrites.size() == failingWrite) {
    // Storage full part-way: some bytes go out, then the write fails.
    realWriteFile(file, data, size / 2, written, overlapped);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return realWriteFile(file, data, size, written, overlapped);
}

namespace {

// Types a name into the save dialog and presses Enter.
std::unique_ptr<testenv::ScriptedInput> typedName(const std::u16string& name)
{
  auto input = std::make_unique<testenv::ScriptedInput>();
  input->type(name);
  input->key(VK_RETURN);
  return input;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t le32(const std::vector<uint8_t>& bytes, size_t at)
{
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
      | uint32_t(bytes[at + 3]) << 24;
}

struct Case {
  int width;
  int height;
  device::ScreenFormat format;
};

class CaptureFile : public testenv::ProgramTest, public ::testing::WithParamInterface<Case> {
protected:
  CaptureFile()
  {
    setup = { GetParam().width, GetParam().height, GetParam().format, false };
    starts = testenv::ProgramStart::Nothing;
  }
};

TEST_P(CaptureFile, DecoderSeesTheSnapshotPixelForPixel)
{
  const Case& c = GetParam();
  testenv::paintScreenPattern(uint32_t(c.width * 7 + c.height));
  HWND main = start();
  testenv::pumpMessages();
  auto input = typedName(u"capture");
  recordedWrites.clear();
  {
    testenv::InputScope scope(*input);
    SendMessageW(main, WM_COMMAND, 40009, 0); // the capture command
  }
  EXPECT_EQ(input->left(), 0u);

  std::filesystem::path file = folder / "My Documents" / "capture.bmp";
  std::vector<uint8_t> bytes = readBytes(file);
  uint32_t row = (uint32_t(c.width) * 3 + 3) / 4 * 4;
  uint32_t image = row * uint32_t(c.height);
  ASSERT_EQ(bytes.size(), size_t(image) + 54);

  // The headers, byte by byte: "BM", file size, 0, 54; 40, W, H, 1 plane,
  // 24 bits, BI_RGB, the image size, and sixteen zero bytes.
  std::vector<uint8_t> header(54, 0);
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      header[at + size_t(i)] = uint8_t(value >> (8 * i));
  };
  header[0] = 'B';
  header[1] = 'M';
  put32(2, image + 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(c.width));
  put32(22, uint32_t(c.height));
  header[26] = 1;
  header[28] = 24;
  put32(34, image);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 54), header);
  EXPECT_EQ(le32(bytes, 2), bytes.size());

  // Three writes: the two headers, then all the pixels in one.
  ASSERT_EQ(recordedWrites.size(), 3u);
  EXPECT_EQ(recordedWrites[0].size, 14u);
  EXPECT_EQ(recordedWrites[1].size, 40u);
  EXPECT_EQ(recordedWrites[2].size, image);

  testenv::PilImage read = testenv::readWithPil(file);
  EXPECT_EQ(read.format, "BMP") << "python3-pil could not read " << file;
  const device::Image& decoded = read.image;
  ASSERT_EQ(decoded.width, c.width);
  ASSERT_EQ(decoded.height, c.height);
  ASSERT_EQ(decoded.rgb.size(), size_t(c.width) * size_t(c.height) * 3);
  int wrong = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      COLORREF expected = GetPixel(Snapshot.memoryDC, x, y);
      const uint8_t* got = &decoded.rgb[(size_t(y) * size_t(c.width) + size_t(x)) * 3];
      if (got[0] != GetRValue(expected) || got[1] != GetGValue(expected) || got[2] != GetBValue(expected))
        wrong++;
    }
  }
  EXPECT_EQ(wrong, 0);
  // Fill bytes carry no picture.
  for (uint32_t fill = uint32_t(c.width) * 3; fill < row; ++fill)
    EXPECT_EQ(bytes[54 + fill], 0) << fill;
}

INSTANTIATE_TEST_SUITE_P(Sizes, CaptureFile,
    ::testing::Values(Case { 240, 320, device::ScreenFormat::Rgb565 }, Case { 240, 320, device::ScreenFormat::Xrgb8888 },
        Case { 5, 64, device::ScreenFormat::Rgb565 }, Case { 241, 80, device::ScreenFormat::Xrgb8888 },
        Case { 480, 640, device::ScreenFormat::Rgb565 }),
    [](const ::testing::TestParamInfo<Case>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height)
          + (info.param.format == device::ScreenFormat::Rgb565 ? "_565" : "_32");
    });

// A write that fails leaves no file that looks like a capture, and the
// program goes on: the next capture works.
class CaptureFailure : public testenv::ProgramTest { };

TEST_F(CaptureFailure, FailedWriteLeavesNoFile)
{
  HWND main = window;
  for (size_t failing : { 1, 2, 3 }) {
    SCOPED_TRACE(failing);
    auto input = typedName(u"full");
    testenv::InputScope scope(*input);
    recordedWrites.clear();
    failingWrite = failing;
    SendMessageW(main, WM_COMMAND, 40009, 0);
    failingWrite = 0;
    EXPECT_LE(recordedWrites.size(), failing);
    EXPECT_FALSE(std::filesystem::exists(folder / "My Documents" / "full.bmp"));
  }
  auto input = typedName(u"full");
  {
    testenv::InputScope scope(*input);
    SendMessageW(main, WM_COMMAND, 40009, 0);
  }
  EXPECT_EQ(std::filesystem::file_size(folder / "My Documents" / "full.bmp"), 240u * 3 * 320 + 54);
  EXPECT_TRUE(IsWindow(main));
}

}
