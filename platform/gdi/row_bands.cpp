#include "platform/gdi/row_bands.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace gdi {
namespace {

// A band under this many pixels (512 KB of 32-bit pixels, some 50 us of
// stores) gains less than waking a thread for it costs.
constexpr uint64_t PIXELS_PER_BAND = uint64_t(1) << 17;
// Past a few threads the memory's bandwidth, not the threads, sets the pace,
// and the X server wants a CPU of its own to take the picture.
constexpr int32_t MAX_BANDS = 4;

int32_t usable_cpus()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    return 1;
  return std::max(1, CPU_COUNT(&set));
}

class BandPool {
public:
  BandPool()
      : m_owner(getpid())
  {
    int32_t helpers = std::min(usable_cpus(), MAX_BANDS) - 1;
    try {
      for (int32_t index = 1; index <= helpers; ++index)
        m_workers.emplace_back([this, index] { serve(index); });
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

  // Bands the pool can run at once in this process.
  int32_t width() const { return getpid() == m_owner ? int32_t(m_workers.size()) + 1 : 1; }

  // False when another thread has the pool: the caller runs the loop alone.
  bool run(int32_t top, int32_t bottom, int32_t bands, BandWork work, void* context)
  {
    std::unique_lock busy(m_busy, std::try_to_lock);
    if (!busy)
      return false;
    {
      std::lock_guard lock(m_mutex);
      m_job = { top, bottom, bands, work, context };
      m_pending = int32_t(m_workers.size());
      ++m_generation;
    }
    m_start.notify_all();
    run_band(m_job, 0);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending == 0; });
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
    if (index >= job.bands)
      return;
    int64_t rows = job.bottom - job.top;
    int32_t from = job.top + int32_t(rows * index / job.bands);
    int32_t to = job.top + int32_t(rows * (index + 1) / job.bands);
    job.work(job.context, from, to);
  }

  void serve(int32_t index)
  {
    uint64_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_start.wait(lock, [&] { return m_stopping || m_generation != seen; });
      if (m_stopping)
        return;
      seen = m_generation;
      Job job = m_job;
      lock.unlock();
      run_band(job, index);
      lock.lock();
      if (--m_pending == 0)
        m_done.notify_one();
    }
  }

  pid_t m_owner;
  std::mutex m_busy;
  std::mutex m_mutex;
  std::condition_variable m_start;
  std::condition_variable m_done;
  Job m_job {};
  uint64_t m_generation { 0 };
  int32_t m_pending { 0 };
  bool m_stopping { false };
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
  uint64_t wanted = std::min<uint64_t>({ pixels / PIXELS_PER_BAND, uint64_t(rows), uint64_t(MAX_BANDS) });
  return std::min(int32_t(wanted), pool().width());
}

void run_in_bands(int32_t top, int32_t bottom, uint64_t pixels, BandWork work, void* context)
{
  int32_t bands = band_count(pixels, bottom - top);
  if (bands <= 1 || !pool().run(top, bottom, bands, work, context))
    work(context, top, bottom);
}

}
