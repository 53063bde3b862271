#include "platform/gdi/row_bands.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace gdi {
namespace {

// A band under this many pixels (512 KB of 32-bit pixels, some 50 us of
// stores) gains less than handing it to another thread costs.
constexpr uint64_t PIXELS_PER_BAND = uint64_t(1) << 17;
// Bands of one call: a few more than the threads, so that a thread that
// wakes late leaves its share to the others instead of holding them up.
constexpr int32_t MAX_BANDS = 16;
// Past a few threads the memory's bandwidth, not the threads, sets the pace,
// and the X server wants a CPU of its own to take the picture.
constexpr int32_t MAX_THREADS = 4;

int32_t usable_cpus()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    return 1;
  return std::max(1, CPU_COUNT(&set));
}

// The calling thread and the helpers claim the bands of a call one at a
// time until none is left; the call returns when every band is done.
class BandPool {
public:
  BandPool()
      : m_owner(getpid())
  {
    int32_t helpers = std::min(usable_cpus(), MAX_THREADS) - 1;
    try {
      for (int32_t index = 0; index < helpers; ++index)
        m_workers.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
    }
  }
  ~BandPool()
  {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_start.notify_all();
    for (std::thread& worker : m_workers)
      worker.join();
  }

  // False when the pool has no helpers here (none could start, or this is
  // a child forked from the process that started them) or another thread
  // has it: the caller runs the loop alone.
  bool run(int32_t top, int32_t bottom, int32_t bands, BandWork work, void* context)
  {
    if (m_workers.empty() || getpid() != m_owner)
      return false;
    std::unique_lock busy(m_busy, std::try_to_lock);
    if (!busy)
      return false;
    Job job { top, bottom, bands, work, context };
    uint32_t generation = 0;
    {
      std::lock_guard lock(m_mutex);
      m_job = job;
      m_finished = 0;
      generation = ++m_generation;
      m_claims.store(uint64_t(generation) << 32, std::memory_order_release);
    }
    m_start.notify_all();
    take_bands(job, generation);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_finished == bands; });
    return true;
  }

private:
  struct Job {
    int32_t top, bottom, bands;
    BandWork work;
    void* context;
  };

  static void run_band(const Job& job, int32_t index)
  {
    int64_t rows = job.bottom - job.top;
    int32_t from = job.top + int32_t(rows * index / job.bands);
    int32_t to = job.top + int32_t(rows * (index + 1) / job.bands);
    job.work(job.context, from, to);
  }

  // Runs bands of call `generation` while any is left unclaimed. The claims
  // word holds the call's generation above the next band's index, so a
  // helper that wakes after its call has ended claims nothing of the next.
  void take_bands(const Job& job, uint32_t generation)
  {
    for (;;) {
      uint64_t claims = m_claims.load(std::memory_order_acquire);
      do {
        if (uint32_t(claims >> 32) != generation || int32_t(uint32_t(claims)) >= job.bands)
          return;
      } while (!m_claims.compare_exchange_weak(claims, claims + 1, std::memory_order_acq_rel, std::memory_order_acquire));
      run_band(job, int32_t(uint32_t(claims)));
      std::lock_guard lock(m_mutex);
      if (++m_finished == job.bands)
        m_done.notify_one();
    }
  }

  void serve()
  {
    uint32_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_start.wait(lock, [&] { return m_stopping || m_generation != seen; });
      if (m_stopping)
        return;
      seen = m_generation;
      Job job = m_job;
      lock.unlock();
      take_bands(job, seen);
      lock.lock();
    }
  }

  pid_t m_owner;
  std::mutex m_busy;
  std::mutex m_mutex;
  std::condition_variable m_start;
  std::condition_variable m_done;
  Job m_job {};
  uint32_t m_generation { 0 };
  int32_t m_finished { 0 };
  bool m_stopping { false };
  std::atomic<uint64_t> m_claims { 0 };
  std::vector<std::thread> m_workers;
};

// Held to one CPU, the process never starts the pool.
bool single_cpu()
{
  static const bool single = usable_cpus() == 1;
  return single;
}

BandPool& pool()
{
  static BandPool instance;
  return instance;
}

}

int32_t band_count(uint64_t pixels, int32_t rows)
{
  if (single_cpu() || rows < 2 || pixels < 2 * PIXELS_PER_BAND)
    return 1;
  return int32_t(std::min<uint64_t>({ pixels / PIXELS_PER_BAND, uint64_t(rows), uint64_t(MAX_BANDS) }));
}

void run_in_bands(int32_t top, int32_t bottom, uint64_t pixels, BandWork work, void* context)
{
  int32_t bands = band_count(pixels, bottom - top);
  if (bands <= 1 || !pool().run(top, bottom, bands, work, context))
    work(context, top, bottom);
}

}
