// Pixel memory: zeroed and writable end to end, from the heap and mapped,
// reused and moved.
#include "platform/core/pixel_memory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using platform::PixelMemory;

bool all_zero(const PixelMemory& memory)
{
  return std::all_of(memory.data(), memory.data() + memory.size(), [](uint8_t byte) { return byte == 0; });
}

// Either side of the size from which blocks are mapped, and a screen of
// 3840 × 2160 plus a page and one byte (parts that do not divide evenly).
TEST(PixelMemory, BlocksAreZeroAndWritableEndToEndAtEverySize)
{
  PixelMemory memory;
  for (size_t bytes : { size_t(1), (size_t(2) << 20) - 1, size_t(2) << 20, size_t(3840) * 2160 * 4 + 4097 }) {
    SCOPED_TRACE(bytes);
    memory.assign_zeroed(bytes);
    ASSERT_EQ(memory.size(), bytes);
    ASSERT_TRUE(all_zero(memory));
    // Reused, the block is zero again, not what the last one held.
    std::fill(memory.data(), memory.data() + bytes, uint8_t(0xA5));
  }
  memory.assign_zeroed(size_t(2) << 20);
  EXPECT_TRUE(all_zero(memory));
  memory.release();
  EXPECT_EQ(memory.data(), nullptr);
  EXPECT_EQ(memory.size(), 0u);
}

TEST(PixelMemory, AMoveHandsTheBlockOverAndLeavesNothingBehind)
{
  for (size_t bytes : { size_t(64), size_t(8) << 20 }) {
    PixelMemory first;
    first.assign_zeroed(bytes);
    first.data()[bytes - 1] = 7;
    PixelMemory second(std::move(first));
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(second.data()[bytes - 1], 7);
    PixelMemory third;
    third.assign_zeroed(16);
    third = std::move(second);
    EXPECT_EQ(second.size(), 0u);
    EXPECT_EQ(third.size(), bytes);
    EXPECT_EQ(third.data()[bytes - 1], 7);
  }
}

// A shared mapping (as the screen's segment is) of one page, of sizes that
// split into parts of small pages or of large ones with a ragged rest, and
// of a 1920 × 1080 screen: every page present afterwards, its contents kept.
TEST(PixelMemory, PopulatingAMappingKeepsWhatItHolds)
{
  for (size_t bytes : { size_t(4096), (size_t(3) << 20) + 4096, size_t(1920) * 1080 * 4, (size_t(9) << 20) + 3 * 4096 }) {
    SCOPED_TRACE(bytes);
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes_of = static_cast<uint8_t*>(mapping);
    bytes_of[bytes - 1] = 9;
    platform::populate_pages(mapping, bytes);
    std::vector<unsigned char> present((bytes + 4095) / 4096);
    ASSERT_EQ(mincore(mapping, bytes, present.data()), 0);
    EXPECT_TRUE(std::all_of(present.begin(), present.end(), [](unsigned char page) { return page & 1; }));
    EXPECT_EQ(bytes_of[bytes - 1], 9);
    EXPECT_EQ(bytes_of[0], 0);
    munmap(mapping, bytes);
  }
}

}
