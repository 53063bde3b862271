/*
 * Gives the smaller of the detected width and a settable limit, which relies on VectorWidth
 * listing the narrower set first.
 */
#include "platform/gdi/vector_width.h"

#include <algorithm>

namespace gdi {
namespace {

VectorWidth detected_width()
{
#if defined(__x86_64__) || defined(__i386__)
  static const VectorWidth width = __builtin_cpu_supports("avx2") ? VectorWidth::Avx2 : VectorWidth::Sse2;
  return width;
#else
  return VectorWidth::Sse2;
#endif
}

VectorWidth limit = VectorWidth::Avx2;

}

VectorWidth vector_width() { return std::min(detected_width(), limit); }

void limit_vector_width(VectorWidth widest) { limit = widest; }

}
