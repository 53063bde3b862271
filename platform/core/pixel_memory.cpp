#include "platform/core/pixel_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

// From here on a block is mapped on its own.
constexpr size_t MAPPED_FROM = size_t(2) << 20;
constexpr size_t POPULATE_PART_BYTES = size_t(1) << 20; // the least worth a thread of its own
constexpr unsigned MAX_POPULATE_THREADS = 4;
constexpr size_t LARGE_PAGE_BYTES = size_t(2) << 20;

void populate_part(uint8_t* start, size_t bytes)
{
  if (madvise(start, bytes, MADV_POPULATE_WRITE) == 0)
    return;
  // Kernels before 5.14: one write a page that keeps what the page holds,
  // even when another process writes the same memory meanwhile.
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  for (size_t at = 0; at < bytes; at += page)
    __atomic_fetch_or(start + at, uint8_t(0), __ATOMIC_RELAXED);
}

}

void populate_pages(void* address, size_t bytes)
{
  if (bytes == 0)
    return;
  size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, MAX_POPULATE_THREADS);
  threads = std::min(threads, std::max<size_t>(1, bytes / POPULATE_PART_BYTES));
  // Parts of whole large pages, so that no two threads fault the same one;
  // the last part takes the rest. A shared segment of small pages (2,000
  // faults for a 1920 × 1080 screen) gains the most from the split.
  size_t part = std::max((bytes / threads) & ~(LARGE_PAGE_BYTES - 1), LARGE_PAGE_BYTES);
  auto* start = static_cast<uint8_t*>(address);
  std::vector<std::thread> helpers;
  size_t given = part; // the first part is this thread's
  try {
    for (size_t index = 1; index < threads && given < bytes; ++index) {
      size_t size = index + 1 == threads ? bytes - given : std::min(part, bytes - given);
      helpers.emplace_back(populate_part, start + given, size);
      given += size;
    }
  } catch (const std::system_error&) {
  }
  if (given < bytes)
    populate_part(start + given, bytes - given); // what no helper took
  populate_part(start, std::min(part, bytes));
  for (std::thread& helper : helpers)
    helper.join();
}

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, false))
{
}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept
{
  if (this != &other) {
    release();
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_mapped = std::exchange(other.m_mapped, false);
  }
  return *this;
}

void PixelMemory::assign_zeroed(size_t bytes)
{
  release();
  if (bytes == 0)
    return;
  if (bytes < MAPPED_FROM) {
    m_data = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!m_data)
      throw std::bad_alloc();
    m_size = bytes;
    return;
  }
  void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED)
    throw std::bad_alloc();
  // Small pages: large ones, faulted by several threads at once, took two
  // to three times as long to come (and up to tens of milliseconds) when
  // the program starts.
  populate_pages(mapping, bytes);
  m_data = static_cast<uint8_t*>(mapping);
  m_size = bytes;
  m_mapped = true;
}

void PixelMemory::release()
{
  if (m_mapped)
    munmap(m_data, m_size);
  else
    std::free(m_data);
  m_data = nullptr;
  m_size = 0;
  m_mapped = false;
}

}
