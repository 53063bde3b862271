// The vector instructions the pixel loops may use: the widest the processor
// has, unless narrowed, so that tests check every path on one machine.
#pragma once

namespace gdi {

enum class VectorWidth { Sse2, Avx2 };

VectorWidth vector_width();
void limit_vector_width(VectorWidth widest);

}
