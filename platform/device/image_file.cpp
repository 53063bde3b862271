// PNG through libpng's simplified interface; BMP by hand, since it is a
// few fixed headers. Every size and offset read from a file is checked
// against the file's length before it is used.
#include "platform/device/image_file.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace device {
namespace {

// Larger images are refused rather than allocated.
constexpr int64_t MAX_SIDE = 16384;
// The side limit alone would admit 2^28 pixels; this one holds an image to 2^26, about 201 MB as
// RGB.
constexpr int64_t MAX_PIXELS = int64_t(1) << 26;
constexpr size_t MAX_FILE_BYTES = size_t(1) << 30;

constexpr size_t BMP_FILE_HEADER_SIZE = 14;
constexpr size_t BMP_INFO_HEADER_SIZE = 40;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

// The sides are tested before the product, so the multiplication works on small numbers and cannot
// overflow.
bool acceptable_size(int64_t width, int64_t height)
{
  return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS;
}

ImageReadResult failure(std::string message)
{
  ImageReadResult result;
  result.error = std::move(message);
  return result;
}

// Little-endian fields of a byte buffer; callers check the range first.
struct Bytes {
  const uint8_t* data;
  size_t size;

  // Written as a subtraction because offset + length could wrap. With size 100, offset 90 leaves
  // 10 bytes, so a length of 20 is refused.
  bool holds(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
  uint16_t u16(size_t at) const { return uint16_t(data[at] | data[at + 1] << 8); }
  uint32_t u32(size_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
};

void put_u16(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
  out[at] = uint8_t(value);
  out[at + 1] = uint8_t(value >> 8);
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
  put_u16(out, at, uint16_t(value));
  put_u16(out, at + 2, uint16_t(value >> 16));
}

// One colour channel of a BI_BITFIELDS pixel, scaled to eight bits.
struct Channel {
  uint32_t mask { 0 };
  int shift { 0 };
  uint32_t max { 0 };

  // The lowest set bit gives the shift, and the shifted mask the largest value: 0x7C00 gives shift
  // 10 and max 31. A zero mask leaves max at 0, which extract() tests before dividing.
  explicit Channel(uint32_t channel_mask) : mask(channel_mask)
  {
    if (!mask)
      return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  // Scales with rounding: 16 of 31 becomes (4080 + 15) / 31 = 132, and max itself gives 255. The
  // product is 64-bit because a wide mask times 255 would overflow 32 bits.
  uint8_t extract(uint32_t pixel) const
  {
    return max ? uint8_t((uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max) : 0;
  }
};

// Filled by read_bmp_layout(). Once that returns an empty string, the palette, masks and pixel
// rows described here lie inside the buffer, and the decoding functions index them without further
// range checks.
struct BmpLayout {
  int width { 0 };
  int rows { 0 };
  bool top_down { false };
  int bits { 0 };
  uint32_t compression { BI_RGB };
  size_t pixel_offset { 0 };
  size_t row_bytes { 0 };
  size_t palette_offset { 0 };
  uint32_t palette_count { 0 };
};

// Returns an empty string or the reason for refusal. The checks build on each other: the fixed
// headers must be present before their fields are read, and the size must be acceptable before row
// lengths are computed from it.
std::string read_bmp_layout(const Bytes& bytes, BmpLayout& layout)
{
  if (!bytes.holds(0, BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE))
    return "BMP: the file is shorter than its headers";
  uint32_t header_size = bytes.u32(14);
  if (header_size < BMP_INFO_HEADER_SIZE || !bytes.holds(BMP_FILE_HEADER_SIZE, header_size))
    return "BMP: unsupported or truncated information header";
  int32_t width = int32_t(bytes.u32(18));
  int32_t height = int32_t(bytes.u32(22));
  // Widened before negating, since the lowest 32-bit value has no positive 32-bit counterpart. A
  // negative height marks rows stored top-down; a negative width is refused by the size check.
  int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
  if (!acceptable_size(width, rows))
    return "BMP: bad or too large image size";
  layout.width = width;
  layout.rows = int(rows);
  layout.top_down = height < 0;
  layout.bits = bytes.u16(28);
  layout.compression = bytes.u32(30);
  bool supported = (layout.compression == BI_RGB && (layout.bits == 8 || layout.bits == 24 || layout.bits == 32))
      || (layout.compression == BI_BITFIELDS && layout.bits == 32);
  if (!supported)
    return "BMP: unsupported pixel format (" + std::to_string(layout.bits) + " bits, compression "
        + std::to_string(layout.compression) + ")";

  // Bit-field masks follow a 40-byte header, or sit inside a longer one.
  bool masks_after_header = layout.compression == BI_BITFIELDS && header_size == BMP_INFO_HEADER_SIZE;
  // The palette follows the whole header, however long: at byte 54 after a 40-byte header, at 138
  // after a 124-byte one.
  layout.palette_offset = BMP_FILE_HEADER_SIZE + header_size + (masks_after_header ? 12 : 0);
  if (layout.bits == 8) {
    // Zero colours used stands for the full 256. A smaller count is kept, so pixel indexes have to
    // be compared with it later.
    uint32_t used = bytes.u32(46);
    layout.palette_count = used ? used : 256;
    if (layout.palette_count > 256 || !bytes.holds(layout.palette_offset, uint64_t(layout.palette_count) * 4))
      return "BMP: bad palette";
  }
  // The masks start at byte 54 in both layouts, so one range check covers them, and
  // decode_bmp_row() reads them from there.
  if (layout.compression == BI_BITFIELDS && !bytes.holds(BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE, 12))
    return "BMP: missing bit-field masks";

  layout.pixel_offset = bytes.u32(10);
  // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, and 103 / 32 * 4
  // gives 12 bytes for 9 bytes of colour.
  layout.row_bytes = (size_t(layout.width) * size_t(layout.bits) + 31) / 32 * 4;
  if (!bytes.holds(layout.pixel_offset, uint64_t(layout.row_bytes) * uint64_t(layout.rows)))
    return "BMP: the pixel data is truncated";
  return {};
}

// Turns one stored row into RGB triples. The file keeps palette entries and plain pixels as blue,
// green, red, hence the reversed indexes.
void decode_bmp_row(const Bytes& bytes, const BmpLayout& layout, const uint8_t* row, uint8_t* out)
{
  if (layout.bits == 8) {
    for (int x = 0; x < layout.width; ++x, out += 3) {
      uint32_t index = row[x];
      // An index past a short palette gives black; looking it up would read whatever follows the
      // palette, or run off the buffer.
      if (index >= layout.palette_count) {
        out[0] = out[1] = out[2] = 0;
        continue;
      }
      const uint8_t* entry = bytes.data + layout.palette_offset + index * 4;
      out[0] = entry[2];
      out[1] = entry[1];
      out[2] = entry[0];
    }
    return;
  }
  if (layout.compression == BI_BITFIELDS) {
    size_t masks = BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE;
    Channel red(bytes.u32(masks)), green(bytes.u32(masks + 4)), blue(bytes.u32(masks + 8));
    for (int x = 0; x < layout.width; ++x, out += 3) {
      // Assembled byte by byte as little-endian, so the result does not depend on the host's byte
      // order or the row's alignment.
      uint32_t pixel = Bytes { row + x * 4, 4 }.u32(0);
      out[0] = red.extract(pixel);
      out[1] = green.extract(pixel);
      out[2] = blue.extract(pixel);
    }
    return;
  }
  // The step is 3 or 4 bytes; with 32-bit pixels the fourth byte is skipped.
  int step = layout.bits / 8;
  for (int x = 0; x < layout.width; ++x, out += 3, row += step) {
    out[0] = row[2];
    out[1] = row[1];
    out[2] = row[0];
  }
}

ImageReadResult decode_bmp(const Bytes& bytes)
{
  BmpLayout layout;
  if (std::string error = read_bmp_layout(bytes, layout); !error.empty())
    return failure(error);
  ImageReadResult result;
  Image& image = result.image;
  image.width = layout.width;
  image.height = layout.rows;
  image.rgb.resize(size_t(layout.width) * size_t(layout.rows) * 3);
  for (int y = 0; y < layout.rows; ++y) {
    // Image rows run top-down. In a bottom-up file of 3 rows, y = 0 takes file row 2 and y = 2
    // takes file row 0.
    int file_row = layout.top_down ? y : layout.rows - 1 - y;
    const uint8_t* row = bytes.data + layout.pixel_offset + size_t(file_row) * layout.row_bytes;
    decode_bmp_row(bytes, layout, row, image.rgb.data() + size_t(y) * size_t(layout.width) * 3);
  }
  return result;
}

ImageReadResult decode_png(const Bytes& bytes)
{
  png_image png {};
  png.version = PNG_IMAGE_VERSION;
  // This step reads only the header, so the size can be refused before memory is allocated for
  // pixels. After that refusal the reader must be freed here, because the finishing call that
  // would release it is not reached.
  if (!png_image_begin_read_from_memory(&png, bytes.data, bytes.size))
    return failure(std::string("PNG: ") + png.message);
  if (!acceptable_size(png.width, png.height)) {
    png_image_free(&png);
    return failure("PNG: bad or too large image size");
  }
  // Set before PNG_IMAGE_SIZE, which computes the buffer size from it; libpng converts other kinds
  // of PNG to this 8-bit RGB form.
  png.format = PNG_FORMAT_RGB;
  ImageReadResult result;
  Image& image = result.image;
  image.width = int(png.width);
  image.height = int(png.height);
  // Zeroed: an alpha channel is composed onto this black.
  image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
    return failure(std::string("PNG: ") + png.message);
  return result;
}

// Drops the result of fclose(), which is enough for reading; write_bmp_file() releases its file
// and closes it by hand to see that result.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Takes the reason from errno, so it has to be called before another system call can change it.
std::string system_error(const char* what, const std::filesystem::path& path)
{
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Both encoders trust the pixel vector to match the size. This also catches the empty image that
// image_from_framebuffer() returns when there are no pixels.
std::string check_writable(const Image& image)
{
  if (!acceptable_size(image.width, image.height) || image.rgb.size() != size_t(image.width) * size_t(image.height) * 3)
    return "the image is empty or its pixels do not match its size";
  return {};
}

// Pixels are copied out with memcpy because a byte pointer promises no alignment. Repeating the
// top bits fills the range: red 16 becomes 128 | 4 = 132, green 32 becomes 128 | 2 = 130, and 31
// or 63 becomes 255.
void read_rgb565_row(const uint8_t* row, int width, uint8_t* out)
{
  for (int x = 0; x < width; ++x, out += 3) {
    uint16_t pixel;
    std::memcpy(&pixel, row + x * 2, 2);
    uint8_t red = (pixel >> 11) & 0x1f, green = (pixel >> 5) & 0x3f, blue = pixel & 0x1f;
    out[0] = uint8_t(red << 3 | red >> 2);
    out[1] = uint8_t(green << 2 | green >> 4);
    out[2] = uint8_t(blue << 3 | blue >> 2);
  }
}

// The top byte of each pixel is unused and dropped.
void read_xrgb8888_row(const uint8_t* row, int width, uint8_t* out)
{
  for (int x = 0; x < width; ++x, out += 3) {
    uint32_t pixel;
    std::memcpy(&pixel, row + x * 4, 4);
    out[0] = uint8_t(pixel >> 16);
    out[1] = uint8_t(pixel >> 8);
    out[2] = uint8_t(pixel);
  }
}

}

ImageReadResult decode_image(const uint8_t* data, size_t size)
{
  // A null pointer counts as an empty buffer, so the signature tests fail before anything is read
  // through it.
  Bytes bytes { data, data ? size : 0 };
  static const uint8_t png_signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
  if (bytes.holds(0, 8) && std::memcmp(data, png_signature, 8) == 0)
    return decode_png(bytes);
  if (bytes.holds(0, 2) && data[0] == 'B' && data[1] == 'M')
    return decode_bmp(bytes);
  return failure("neither a PNG nor a BMP file");
}

namespace {

// Opened without blocking and taken only when it is a regular file: a FIFO
// or a device would wait for ever, or never end.
File open_regular_file(const std::filesystem::path& path, std::string& error)
{
  // O_NOCTTY keeps a terminal opened by mistake from becoming the process's controlling terminal.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat info { };
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    // The message is made before close(), which may overwrite errno.
    error = system_error("cannot open", path);
    if (fd >= 0)
      ::close(fd);
    return File(nullptr);
  }
  if (!S_ISREG(info.st_mode)) {
    // fstat() succeeded, so errno holds no reason; it is set here to make system_error() say that
    // the path is a directory.
    errno = S_ISDIR(info.st_mode) ? EISDIR : 0;
    error = S_ISDIR(info.st_mode) ? system_error("cannot read", path)
                                  : path.string() + ": it is not a regular file (a pipe or a device)";
    ::close(fd);
    return File(nullptr);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // On success the stream owns the descriptor and closes it. On failure it does not, and the
  // descriptor must be closed separately.
  File file(::fdopen(fd, "rb"));
  if (!file) {
    error = system_error("cannot open", path);
    ::close(fd);
  }
  return file;
}

}

ImageReadResult read_image_file(const std::filesystem::path& path)
{
  std::string error;
  File file = open_regular_file(path, error);
  if (!file)
    return failure(error);
  std::vector<uint8_t> contents;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    // The limit is applied to bytes actually read, before they are added, so it also holds for a
    // file that grows while being read.
    if (contents.size() + got > MAX_FILE_BYTES)
      return failure(path.string() + ": the file is too large for an image");
    contents.insert(contents.end(), chunk, chunk + got);
  }
  // fread() returns 0 both at the end and on an error; only this test keeps a partly read file
  // from being decoded as if whole.
  if (std::ferror(file.get()))
    return failure(system_error("cannot read", path));
  ImageReadResult result = decode_image(contents.data(), contents.size());
  if (!result)
    result.error = path.string() + ": " + result.error;
  return result;
}

Image image_from_framebuffer(const Framebuffer& framebuffer)
{
  Image image;
  if (!framebuffer.pixels || framebuffer.width <= 0 || framebuffer.height <= 0)
    return image;
  image.width = framebuffer.width;
  image.height = framebuffer.height;
  image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
  // The row reader is chosen once for the whole picture. Rows are found by stride, which may
  // exceed the width in bytes; the padding is not copied.
  auto read_row = framebuffer.format == ScreenFormat::Rgb565 ? read_rgb565_row : read_xrgb8888_row;
  for (int y = 0; y < image.height; ++y)
    read_row(framebuffer.pixels + size_t(y) * size_t(framebuffer.stride), image.width,
        image.rgb.data() + size_t(y) * size_t(image.width) * 3);
  return image;
}

// Does no checking of its own: the pixel vector must match the width and height, as
// write_bmp_file() makes sure first. A row of 5 pixels has 15 bytes and is padded to 16.
std::vector<uint8_t> encode_bmp(const Image& image)
{
  size_t row_bytes = (size_t(image.width) * 3 + 3) & ~size_t(3);
  size_t pixel_bytes = row_bytes * size_t(image.height);
  size_t header_bytes = BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE;
  // The zero fill supplies the row padding and the header fields not set below, among them the
  // compression, where 0 is BI_RGB.
  std::vector<uint8_t> out(header_bytes + pixel_bytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  put_u32(out, 2, uint32_t(out.size()));
  put_u32(out, 10, uint32_t(header_bytes));
  put_u32(out, 14, uint32_t(BMP_INFO_HEADER_SIZE));
  put_u32(out, 18, uint32_t(image.width));
  // A positive height declares bottom-up rows, which is why the loop below starts from the image's
  // last row.
  put_u32(out, 22, uint32_t(image.height));
  put_u16(out, 26, 1);
  put_u16(out, 28, 24);
  put_u32(out, 34, uint32_t(pixel_bytes));
  put_u32(out, 38, 2835); // 72 dots per inch
  put_u32(out, 42, 2835);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* in = image.rgb.data() + size_t(image.height - 1 - y) * size_t(image.width) * 3;
    uint8_t* row = out.data() + header_bytes + size_t(y) * row_bytes;
    for (int x = 0; x < image.width; ++x, in += 3, row += 3) {
      row[0] = in[2];
      row[1] = in[1];
      row[2] = in[0];
    }
  }
  return out;
}

std::string write_bmp_file(const Image& image, const std::filesystem::path& path)
{
  if (std::string error = check_writable(image); !error.empty())
    return error;
  std::vector<uint8_t> bytes = encode_bmp(image);
  File file(std::fopen(path.c_str(), "wb"));
  if (!file)
    return system_error("cannot create", path);
  // A file that could not be written whole is removed, as the PNG writer does.
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // Closing flushes buffered bytes, so a full disk may show only here. fclose() stands first in
  // the condition so that it runs even after a failed write.
  written = std::fclose(file.release()) == 0 && written;
  if (written)
    return {};
  // Composed before the removal, which could change errno. A failed removal is ignored, and the
  // write error is the one returned.
  std::string error = system_error("cannot write", path);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return error;
}

std::string write_png_file(const Image& image, const std::filesystem::path& path)
{
  if (std::string error = check_writable(image); !error.empty())
    return error;
  png_image png {};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  // The zero stride means rows without padding, as Image stores them; the other zero turns off
  // conversion to 8 bits, which this data already has.
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr))
    return path.string() + ": " + png.message;
  return {};
}

std::string write_png_file(const Framebuffer& framebuffer, const std::filesystem::path& path)
{
  return write_png_file(image_from_framebuffer(framebuffer), path);
}

std::string write_bmp_file(const Framebuffer& framebuffer, const std::filesystem::path& path)
{
  return write_bmp_file(image_from_framebuffer(framebuffer), path);
}

// Only the last extension counts, so "screen.old.PNG" is written as PNG. With any other ending the
// function returns before a file is created.
std::string write_image_file(const Framebuffer& framebuffer, const std::filesystem::path& path)
{
  std::string extension = path.extension().string();
  for (char& c : extension)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png")
    return write_png_file(framebuffer, path);
  if (extension == ".bmp")
    return write_bmp_file(framebuffer, path);
  return path.string() + ": the file name must end in .png or .bmp";
}

}
