/*
 * Exercises resource loading end to end, on the program's embedded resource data and on blobs
 * built or damaged by the tests. Bytes are first registered as a module; strings, icons and
 * accelerators are then read through their own loaders, other data through FindResourceW,
 * LoadResource and LockResource. Locked data points into the registered bytes themselves, so a
 * blob has to stay alive until release_module. Handles are shared per module and must stop working
 * once it is released. The last tests feed in cut and altered files, where finding nothing is fine
 * but reading outside the blob is not.
 */
#include "platform/core/handle_table.h"
#include "platform/kernel/module.h"
#include "platform/resources/accelerators.h"
#include "platform/resources/icons.h"
#include "platform/resources/resource_file.h"
#include "platform/win32/resources.h"
#include "res/embedded.h"
#include "res/resource.h"
#include "tests/platform/resources/res_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>

namespace {

// The tests call this again for almost every lookup, so repeated registration has to yield the
// same module: the comparisons of shared icon and accelerator handles depend on it.
HINSTANCE program() { return kernel::register_program_module(vitrelo_resource_data(), vitrelo_resource_size()); }

std::u16string load_string(HINSTANCE instance, UINT id, int buffer_size)
{
  // The filler is not zero, so a terminator inside the buffer can only have been written by the
  // call, also when the string is missing and the length is 0.
  std::vector<WCHAR> buffer(size_t(buffer_size) + 1, u'#');
  int length = LoadStringW(instance, id, buffer.data(), buffer_size);
  EXPECT_EQ(std::u16string(buffer.data()).size(), size_t(length)) << "terminated right after the copy";
  return buffer.data();
}

TEST(ProgramResources, Strings)
{
  HINSTANCE instance = program();
  struct Case {
    UINT id;
    int buffer_size;
    std::u16string expected;
  };
  // Strings are stored in blocks of 16, numbered id / 16 + 1: id 2 falls in block 1 (ids 0 to 15)
  // and id 105 in block 7 (ids 96 to 111). The buffer size counts the terminator, so 7 leaves room
  // for six characters.
  const Case cases[] = {
    { IDS_TITLE, 100, u"Vitrelo" },
    { IDS_CLASS_NAME, 100, u"VITRELO" },
    { IDS_TOOLS, 100, u"Tools" },
    { IDS_TITLE, 8, u"Vitrelo" }, // exactly room for the terminator
    { IDS_TITLE, 7, u"Vitrel" },
    { IDS_TITLE, 1, u"" },
    { 2, 100, u"" },   // an empty slot of a block that exists
    { 105, 100, u"" }, // a block that does not exist
  };
  for (const Case& c : cases)
    EXPECT_EQ(load_string(instance, c.id, c.buffer_size), c.expected) << c.id << " into " << c.buffer_size;
}

TEST(ProgramResources, StringBufferSizeZeroGivesTheStoredString)
{
  const WCHAR* stored = nullptr;
  // With size 0 the third argument is taken as the address of a pointer, which receives the
  // location of the stored text. That text has no terminator of its own, so the returned length
  // must delimit it.
  int length = LoadStringW(program(), IDS_CLASS_NAME, reinterpret_cast<LPWSTR>(&stored), 0);
  ASSERT_EQ(length, 7);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::u16string(stored, size_t(length)), u"VITRELO");
  EXPECT_EQ(LoadStringW(program(), 2, reinterpret_cast<LPWSTR>(&stored), 0), 0);
}

TEST(ProgramResources, IconGroupHoldsBothSizes)
{
  HRSRC group = FindResourceW(program(), MAKEINTRESOURCEW(IDI_VITRELO), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(program(), group)));
  // A group is a 6-byte header, with the image count at offset 4, followed by 14 bytes per image:
  // 6 + 2 * 14 = 34. In an entry, bytes 0 and 1 are width and height, and the bit depth starts at
  // byte 6.
  ASSERT_EQ(SizeofResource(program(), group), 6u + 2 * 14);
  EXPECT_EQ(data[4], 2); // images
  for (int i = 0; i < 2; ++i) {
    const uint8_t* entry = data + 6 + 14 * i;
    EXPECT_EQ(entry[0], i == 0 ? 32 : 16);
    EXPECT_EQ(entry[1], entry[0]);
    EXPECT_EQ(entry[6], 8) << "bits per pixel";
  }
}

TEST(ProgramResources, IconsDecodeWithTheirMask)
{
  HICON large = LoadIconW(program(), MAKEINTRESOURCEW(IDI_VITRELO));
  HICON small = resources::load_icon(program(), MAKEINTRESOURCEW(IDI_VITRELO), 16);
  for (auto [icon, side] : { std::pair { large, 32 }, std::pair { small, 16 } }) {
    const resources::IconImage* image = resources::icon_image(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, side);
    EXPECT_EQ(image->height, side);
    EXPECT_EQ(image->bits_per_pixel, 8);
    EXPECT_EQ(image->argb.front() >> 24, 0u) << "the top-left corner is transparent";
    // The index is the fifth pixel of the middle row: 32 * 32 / 2 + 4 = 516 is row 16, column 4,
    // and for side 16 it is 132, row 8, column 4.
    EXPECT_EQ(image->argb[size_t(side) * size_t(side) / 2 + 4] >> 24, 0xFFu) << "the device's case is opaque";
  }
}

TEST(ProgramResources, IconsAreSharedUntilDestroyed)
{
  HICON icon = LoadIconW(program(), MAKEINTRESOURCEW(IDI_VITRELO));
  EXPECT_EQ(LoadIconW(program(), u"#101"), icon);
  // Destroying a shared icon really ends it: the handle is dead at once, a second destroy fails,
  // and the next load makes a new icon under a different handle.
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(resources::icon_image(icon), nullptr);
  EXPECT_FALSE(DestroyIcon(icon));
  HICON again = LoadIconW(program(), MAKEINTRESOURCEW(IDI_VITRELO));
  EXPECT_NE(again, nullptr);
  EXPECT_NE(again, icon);
  EXPECT_EQ(LoadIconW(program(), MAKEINTRESOURCEW(102)), nullptr);
}

TEST(ProgramResources, AcceleratorTable)
{
  HACCEL table = LoadAcceleratorsW(program(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
  const std::vector<ACCEL>* entries = resources::accelerator_entries(table);
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].fVirt, FVIRTKEY | FNOINVERT | FCONTROL);
  EXPECT_EQ((*entries)[0].key, 0x41);
  EXPECT_EQ((*entries)[0].cmd, 40003);
  // This is FVIRTKEY | FNOINVERT | FCONTROL (0x0B) plus 0x80, the bit that marks the last entry of
  // a stored table; it is kept in the parsed entry.
  EXPECT_EQ((*entries)[1].fVirt, 0x8B);
  EXPECT_EQ((*entries)[1].key, 0x51);
  EXPECT_EQ((*entries)[1].cmd, 1);
  EXPECT_EQ(LoadAcceleratorsW(program(), MAKEINTRESOURCEW(IDR_ACCELERATORS)), table);
  EXPECT_EQ(resources::accelerator_entries(nullptr), nullptr);
}

// A module of hand-made resources, named and numbered.
class NamedResources : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The builder takes the type first and then the name, the reverse of FindResourceW: the second
    // entry has type CUSTOM and name 7.
    blob = test::ResBuilder()
               .add(uint16_t(10), u"SETTINGS", { 1, 2, 3 })
               .add(u"CUSTOM", uint16_t(7), { 4, 5 })
               .add(uint16_t(10), uint16_t(500), {})
               .bytes();
    module = kernel::register_module(u"\\Windows\\test.dll", blob.data(), blob.size());
  }
  // The result goes unchecked because HandlesGoStaleWithTheirModule has already released the
  // module by this point.
  void TearDown() override { kernel::release_module(module); }

  std::vector<uint8_t> data_of(LPCWSTR name, LPCWSTR type)
  {
    HRSRC found = FindResourceW(module, name, type);
    // A marker byte stands for "not found", so that a missing resource differs from one that
    // exists with no data, such as number 500.
    if (!found)
      return { 0xEE };
    const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    return { data, data + SizeofResource(module, found) };
  }

  // Must outlive the registration, since the module reads these bytes in place.
  std::vector<uint8_t> blob;
  HINSTANCE module {};
};

TEST_F(NamedResources, NamesMatchIgnoringCaseAndNumbersInEitherForm)
{
  using Bytes = std::vector<uint8_t>;
  EXPECT_EQ(data_of(u"settings", RT_RCDATA), (Bytes { 1, 2, 3 }));
  EXPECT_EQ(data_of(u"Settings", u"#10"), (Bytes { 1, 2, 3 }));
  EXPECT_EQ(data_of(MAKEINTRESOURCEW(7), u"custom"), (Bytes { 4, 5 }));
  EXPECT_EQ(data_of(u"#7", u"CUSTOM"), (Bytes { 4, 5 }));
  EXPECT_EQ(data_of(u"#500", RT_RCDATA), Bytes {}) << "an empty resource is found";
}

TEST_F(NamedResources, MissingResourcesSayWhatIsMissing)
{
  struct Case {
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  };
  // The type decides first: SETTINGS exists, but not under RT_DIALOG, so the type is reported. A
  // "#" form needs digits alone and a value that fits 16 bits, which 70000 does not.
  const Case cases[] = {
    { u"OTHER", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND },
    { u"#10", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND }, // a number never matches a name
    { u"SETTINGS", RT_DIALOG, ERROR_RESOURCE_TYPE_NOT_FOUND },
    { u"#", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND },
    { u"#5x", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND },
    { u"#70000", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND },
    { u"", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND },
    { MAKEINTRESOURCEW(0), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND },
  };
  for (const Case& c : cases) {
    // Cleared for each case, as neighbouring cases expect the same code and a call that set none
    // would otherwise pass on the previous one's.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(module, c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(NamedResources, HandlesGoStaleWithTheirModule)
{
  HRSRC found = FindResourceW(module, u"SETTINGS", RT_RCDATA);
  EXPECT_EQ(FindResourceW(module, u"settings", RT_RCDATA), found) << "one handle per resource";
  ASSERT_TRUE(kernel::release_module(module));
  EXPECT_EQ(LoadResource(nullptr, found), nullptr);
  EXPECT_EQ(LockResource(found), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, found), 0u);
  EXPECT_EQ(FindResourceW(module, u"SETTINGS", RT_RCDATA), nullptr);
  // Changing one bit gives a value that the lookups above did not return; it must be refused like
  // the stale handle.
  HRSRC forged = reinterpret_cast<HRSRC>(reinterpret_cast<uintptr_t>(found) ^ 0x100);
  EXPECT_EQ(LockResource(forged), nullptr);
}

// A program that loads and frees modules over and over: what was kept for a
// freed module (its parsed directory, its resources', accelerator tables'
// and shared icons' handles) goes with it, so the handles' slots are taken
// again rather than piling up.
TEST(ResourceModules, AFreedModuleLeavesNothingBehind)
{
  // Compares slots rather than whole handles, because a handle made later can differ in value and
  // still occupy a reused slot.
  auto slot = [](const void* handle) { return platform::HandleBits::index(uint64_t(reinterpret_cast<uintptr_t>(handle))); };
  std::set<uint32_t> resource_slots, table_slots, icon_slots;
  for (int i = 0; i < 50; ++i) {
    HINSTANCE module = kernel::register_module(u"\\Windows\\again.dll", vitrelo_resource_data(), vitrelo_resource_size());
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_ACCELERATORS), RT_ACCELERATOR);
    HACCEL table = LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(IDI_VITRELO));
    // Null handles would all map to one slot and satisfy the limits below without testing
    // anything.
    ASSERT_TRUE(found && table && icon);
    resource_slots.insert(slot(found));
    table_slots.insert(slot(table));
    icon_slots.insert(slot(icon));
    ASSERT_TRUE(kernel::release_module(module));
  }
  // If each round left its handle behind, 50 rounds would take 50 slots.
  EXPECT_LE(resource_slots.size(), 2u);
  EXPECT_LE(table_slots.size(), 2u);
  EXPECT_LE(icon_slots.size(), 2u);
}

TEST(ResourceFile, MalformedEntriesSpoilTheWholeFile)
{
  std::vector<uint8_t> good = test::ResBuilder().add(uint16_t(10), u"NAME", { 1, 2, 3, 4 }).bytes();
  ASSERT_TRUE(resources::ResourceDirectory::parse(good.data(), good.size()).valid());
  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
  };
  const size_t second = 32; // the second entry's header
  // An entry starts with its data size, then its header size at offset 4; each case overwrites the
  // low byte of one of them. A header of 20 bytes holds the two sizes (8), the numeric type (4)
  // and the four letters of NAME (8), ending just before the terminator.
  const Case cases[] = {
    { "header shorter than its sizes", second + 4, 4 },
    { "header past the end", second + 4, 0xF0 },
    { "data past the end", second, 0x40 },
    { "name without its terminator", second + 4, 20 },
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    resources::ResourceDirectory directory = resources::ResourceDirectory::parse(bad.data(), bad.size());
    EXPECT_FALSE(directory.valid()) << c.name;
    EXPECT_TRUE(directory.entries().empty()) << c.name;
  }
}

// Reads every kind of resource of a module; the sanitizers catch any read
// outside the blob, and whatever is found must lie inside it.
void read_everything(HINSTANCE module, const std::vector<uint8_t>& blob)
{
  WCHAR text[100];
  for (UINT id : { IDS_TITLE, IDS_CLASS_NAME, IDS_TOOLS })
    LoadStringW(module, id, text, 100);
  if (HICON icon = LoadIconW(module, MAKEINTRESOURCEW(IDI_VITRELO)))
    DestroyIcon(icon);
  LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDR_ACCELERATORS));
  if (HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(IDI_VITRELO), RT_GROUP_ICON)) {
    const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, group)));
    // Only the bounds are checked: damaged sizes may change which bytes are found, but not take
    // them outside the blob.
    EXPECT_GE(data, blob.data());
    EXPECT_LE(data + SizeofResource(module, group), blob.data() + blob.size());
  }
}

TEST(ResourceFile, TruncatedOrMutatedProgramResourcesNeverMisread)
{
  std::vector<uint8_t> original(vitrelo_resource_data(), vitrelo_resource_data() + vitrelo_resource_size());
  WCHAR title[100];
  for (size_t length = 0; length < original.size(); ++length) {
    // A separate copy of exactly this length lets the sanitizers notice a read even one byte past
    // the cut, which would go unseen inside the longer original.
    std::vector<uint8_t> cut(original.begin(), original.begin() + long(length));
    HINSTANCE module = kernel::register_module(u"cut.exe", cut.data(), cut.size());
    // A cut between entries leaves a shorter, valid file; any other cut none.
    if (LoadStringW(module, IDS_TITLE, title, 100) != 0) {
      EXPECT_EQ(std::u16string(title), u"Vitrelo");
    }
    read_everything(module, cut);
    kernel::release_module(module);
  }
  // Mutations aim at what a reader interprets: each entry's header and the
  // start of its data.
  std::vector<size_t> entry_starts;
  // Steps over header and data, then rounds up to a multiple of 4: an entry at 32 with a 40-byte
  // header and 5 bytes of data ends at 77, so the next starts at 80. The condition keeps both size
  // fields inside the data.
  for (size_t at = 0; at + 8 <= original.size();) {
    entry_starts.push_back(at);
    auto u32 = [&](size_t offset) { uint32_t v; std::memcpy(&v, &original[offset], 4); return v; };
    at = (at + u32(at + 4) + u32(at) + 3) & ~size_t(3);
  }
  // Also keeps the modulo by the number of entries below from dividing by zero.
  ASSERT_GE(entry_starts.size(), 6u);
  // The fixed seed repeats the same mutations on every run, so a failing round can be reproduced.
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> mutated = original;
    for (int flips = 1 + int(random() % 3); flips > 0; --flips) {
      // Picks one of the 96 bytes from an entry's start. Near the end of the file this may pass
      // the last byte, and the modulo below wraps it: with 1000 bytes, 960 + 95 becomes byte 55.
      size_t at = entry_starts[random() % entry_starts.size()] + random() % 96;
      mutated[at % mutated.size()] = uint8_t(random());
    }
    HINSTANCE module = kernel::register_module(u"mutated.exe", mutated.data(), mutated.size());
    read_everything(module, mutated);
    kernel::release_module(module);
  }
}

}
