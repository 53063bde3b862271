// A large pixel loop split into bands of rows that the calling thread and
// a few helper threads claim one at a time. The helpers are a small pool
// started by the first loop that pays for them, and only when the process
// may run on more than one CPU; a loop too small to gain from the split, a
// process held to one CPU, or a child forked from the process that started
// the pool runs on the calling thread alone. The bands of one call never
// overlap, so work that writes only its own rows needs no locking.
#pragma once

#include <cstdint>

namespace gdi {

using BandWork = void (*)(void* context, int32_t top, int32_t bottom);

// Calls work(context, top, bottom) for bands that together make rows
// [top, bottom) of a loop over `pixels` pixels; returns when all are done.
void run_in_bands(int32_t top, int32_t bottom, uint64_t pixels, BandWork work, void* context);

template <typename Work>
void for_row_bands(int32_t top, int32_t bottom, uint64_t pixels, Work& work)
{
  run_in_bands(top, bottom, pixels, [](void* context, int32_t t, int32_t b) { (*static_cast<Work*>(context))(t, b); }, &work);
}

// How many bands a loop over `pixels` pixels and `rows` rows is split into.
int32_t band_count(uint64_t pixels, int32_t rows);

}
