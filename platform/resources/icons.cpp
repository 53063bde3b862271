// An icon group lists its images (size, colours, the number of the RT_ICON
// resource holding each); an image is a device-independent bitmap of twice
// the icon's height: the colour rows, then a one-bit mask (1 = transparent),
// both bottom-up.
#include "platform/resources/icons.h"

#include "platform/core/api_boundary.h"
#include "platform/core/handle_table.h"
#include "platform/resources/resource_lookup.h"
#include "platform/win32/resources.h"

#include <cstdlib>
#include <map>
#include <tuple>

namespace resources {
namespace {

// Turns an icon group into one decoded 32-bit image behind a shared HICON. load_icon picks the
// group entry nearest the wanted size, finds the image resource it names in the same module, and
// decodes it through a checked layout of palette, colour rows and mask. The pixels are copied into
// the handle table, so drawing an icon does not touch the resource again. A cache maps module,
// group and size to the handle, and a handle that DestroyIcon released is noticed on the next load
// and replaced.
constexpr size_t GROUP_HEADER_SIZE = 6;
constexpr size_t GROUP_ENTRY_SIZE = 14;
constexpr size_t DIB_HEADER_SIZE = 40;
constexpr int MAX_ICON_SIDE = 256;

// Little-endian reads with no bounds check of their own: callers compare `size` with the header or
// entry they are about to read first.
struct Reader {
  const uint8_t* data;
  size_t size;
  uint16_t u16(size_t at) const { return uint16_t(data[at] | data[at + 1] << 8); }
  uint32_t u32(size_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
};

struct GroupChoice {
  uint16_t image_id { 0 };
  int side { 0 };
  int bits { 0 };
};

// The group entry nearest the wanted size; most bits per pixel on a tie.
std::optional<GroupChoice> choose_image(const ResourceEntry& group, int wanted)
{
  Reader in { group.data, group.size };
  if (in.size < GROUP_HEADER_SIZE || in.u16(2) != 1)
    return std::nullopt;
  size_t count = in.u16(4);
  // With this check every read in the loop stays inside the data: 3 entries need 6 + 3 * 14 = 48
  // bytes. A count of 0 passes and yields no choice.
  if (in.size < GROUP_HEADER_SIZE + count * GROUP_ENTRY_SIZE)
    return std::nullopt;
  std::optional<GroupChoice> best;
  for (size_t i = 0; i < count; ++i) {
    size_t at = GROUP_HEADER_SIZE + i * GROUP_ENTRY_SIZE;
    // The width byte cannot hold 256, so 0 stands for it. Only the width is compared; the height
    // is not looked at.
    GroupChoice candidate { in.u16(at + 12), in.data[at] ? in.data[at] : 256, in.u16(at + 6) };
    if (!best) {
      best = candidate;
      continue;
    }
    // Wanting 32 from sides 16 and 48 gives distance 16 both times, so the deeper image wins; with
    // equal depth the earlier entry stays.
    int distance = std::abs(candidate.side - wanted), best_distance = std::abs(best->side - wanted);
    if (distance < best_distance || (distance == best_distance && candidate.bits > best->bits))
      best = candidate;
  }
  return best;
}

struct DibLayout {
  int width { 0 };
  int height { 0 };
  int bits { 0 };
  size_t palette_offset { 0 };
  size_t palette_count { 0 };
  size_t colour_offset { 0 };
  size_t colour_row { 0 };
  size_t mask_offset { 0 };
  size_t mask_row { 0 };
};

// Works out where each part of the bitmap lies and accepts it only if all of it fits, so the pixel
// loops can index without further checks.
std::optional<DibLayout> read_layout(const Reader& in)
{
  if (in.size < DIB_HEADER_SIZE)
    return std::nullopt;
  uint32_t header_size = in.u32(0);
  DibLayout layout;
  layout.width = int32_t(in.u32(4));
  // The stored height covers colour rows and mask together: 64 means a 32-pixel icon. A negative
  // height fails the range check below.
  layout.height = int32_t(in.u32(8)) / 2;
  layout.bits = in.u16(14);
  bool supported_bits = layout.bits == 1 || layout.bits == 4 || layout.bits == 8 || layout.bits == 24 || layout.bits == 32;
  if (header_size < DIB_HEADER_SIZE || header_size > in.size || in.u32(16) != 0 || !supported_bits)
    return std::nullopt;
  // Must come before the row sizes are computed: it keeps the casts to size_t from turning a
  // negative side into a huge number, and bounds the products.
  if (layout.width < 1 || layout.height < 1 || layout.width > MAX_ICON_SIDE || layout.height > MAX_ICON_SIDE)
    return std::nullopt;
  size_t colours_used = in.u32(32);
  size_t max_palette = layout.bits <= 8 ? size_t(1) << layout.bits : 0;
  // A count of 0, or one at or above the maximum, means the full palette. At 8 bits, 16 colours
  // used gives 16 entries (64 bytes) and 0 gives 256.
  layout.palette_count = colours_used && colours_used < max_palette ? colours_used : max_palette;
  layout.palette_offset = header_size;
  layout.colour_offset = layout.palette_offset + layout.palette_count * 4;
  // Rows are padded to whole 32-bit words: 17 pixels at 4 bits are 68 bits, so 3 words or 12
  // bytes. The mask row for that width is 4 bytes.
  layout.colour_row = (size_t(layout.width) * size_t(layout.bits) + 31) / 32 * 4;
  layout.mask_offset = layout.colour_offset + layout.colour_row * size_t(layout.height);
  layout.mask_row = (size_t(layout.width) + 31) / 32 * 4;
  if (layout.mask_offset + layout.mask_row * size_t(layout.height) > in.size)
    return std::nullopt;
  return layout;
}

// One pixel as 0xAARRGGBB. Only 32-bit images supply the top byte; for the other depths it is 0
// and the caller fills it in from the mask.
uint32_t colour_at(const Reader& in, const DibLayout& layout, const uint8_t* row, int x)
{
  auto bgr = [](const uint8_t* p) { return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; };
  if (layout.bits == 24)
    return bgr(row + x * 3);
  if (layout.bits == 32)
    return bgr(row + x * 4) | uint32_t(row[x * 4 + 3]) << 24;
  size_t bit = size_t(x) * size_t(layout.bits);
  // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1, shift
  // 8 - 4 - 4 = 0, the low half. An index past a shortened palette gives 0 rather than reading
  // colour rows as palette.
  size_t index = (row[bit / 8] >> (8 - layout.bits - bit % 8)) & ((1u << layout.bits) - 1);
  return index < layout.palette_count ? bgr(in.data + layout.palette_offset + index * 4) : 0;
}

std::optional<IconImage> decode_icon_image(const ResourceEntry& entry)
{
  Reader in { entry.data, entry.size };
  std::optional<DibLayout> layout = read_layout(in);
  if (!layout)
    return std::nullopt;
  IconImage image;
  image.width = layout->width;
  image.height = layout->height;
  image.bits_per_pixel = layout->bits;
  image.argb.resize(size_t(image.width) * size_t(image.height));
  std::vector<bool> clear(image.argb.size());
  bool has_alpha = false;
  for (int y = 0; y < image.height; ++y) {
    // Flips bottom-up storage to top-down: in a 32-row icon, y = 0 reads stored row 31.
    size_t stored_row = size_t(image.height - 1 - y);
    const uint8_t* colours = in.data + layout->colour_offset + stored_row * layout->colour_row;
    const uint8_t* mask = in.data + layout->mask_offset + stored_row * layout->mask_row;
    for (int x = 0; x < image.width; ++x) {
      size_t at = size_t(y) * size_t(image.width) + size_t(x);
      image.argb[at] = colour_at(in, *layout, colours, x);
      clear[at] = (mask[x / 8] >> (7 - x % 8)) & 1;
      // One pixel with a non-zero top byte is enough to make the whole image use its own alpha, so
      // the decision has to wait until all pixels are read.
      has_alpha = has_alpha || (image.argb[at] >> 24) != 0;
    }
  }
  // An image with an alpha channel of its own keeps it; otherwise the mask
  // makes each pixel opaque or clear.
  if (!has_alpha) {
    for (size_t at = 0; at < image.argb.size(); ++at)
      image.argb[at] = clear[at] ? image.argb[at] : image.argb[at] | 0xFF000000;
  }
  return image;
}

using IconTable = platform::HandleTable<IconImage, platform::HandleKind::Icon>;

IconTable& icons()
{
  static IconTable table;
  return table;
}

// Loaded icons are shared: one handle per module, group and size.
std::map<std::tuple<uint64_t, size_t, int>, uint64_t>& shared_icons()
{
  static std::map<std::tuple<uint64_t, size_t, int>, uint64_t> cache;
  return cache;
}

}

HICON load_icon(HINSTANCE module, LPCWSTR name, int size)
{
  std::optional<FoundResource> group = find_resource(module, RT_GROUP_ICON, name);
  if (!group)
    return nullptr;
  // The key holds the size asked for, not the size chosen, so two sizes that pick the same image
  // still get separate handles.
  std::tuple<uint64_t, size_t, int> key { group->module, group->index, size };
  if (!shared_icons().contains(key))
    forget_released_modules(shared_icons(), [](uint64_t icon) {
      if (IconImage* image = icons().find(icon))
        *image = IconImage {};
      icons().release(icon);
    });
  uint64_t& shared = shared_icons()[key];
  if (icons().find(shared))
    return platform::handle_cast<HICON>(shared);
  std::optional<GroupChoice> choice = choose_image(*group->entry, size);
  // Searches group->module rather than `module`, which may be null; find_resource has already
  // resolved that to the program.
  std::optional<FoundResource> stored = choice
      ? find_resource(platform::handle_cast<HINSTANCE>(group->module), ResourceId::of(ResourceType::Icon),
          ResourceId::number(choice->image_id))
      : std::nullopt;
  std::optional<IconImage> image = stored ? decode_icon_image(*stored->entry) : std::nullopt;
  if (!image) {
    // Replaces whatever error the image lookup set: a group naming a missing image is reported as
    // bad data.
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  IconImage* slot = nullptr;
  shared = icons().allocate(&slot);
  if (!shared)
    return nullptr;
  *slot = std::move(*image);
  return platform::handle_cast<HICON>(shared);
}

const IconImage* icon_image(HICON icon) { return icons().find(icon); }

}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
try {
  constexpr int SYSTEM_ICON_SIZE = 32;
  return resources::load_icon(instance, name, SYSTEM_ICON_SIZE);
} catch (...) {
  return platform::api_failure<HICON>(nullptr);
}

BOOL DestroyIcon(HICON icon)
try {
  // The cache entry is left alone; load_icon finds its handle dead and decodes the image again.
  resources::IconImage* image = resources::icons().find(icon);
  if (!image) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *image = resources::IconImage {};
  return resources::icons().release(icon) ? TRUE : FALSE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
