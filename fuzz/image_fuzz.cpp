// Any bytes decode to a consistent image or to a message.
#include "platform/device/image_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  device::ImageReadResult result = device::decode_image(data, size);
  if (result && result.image.rgb.size() != size_t(result.image.width) * size_t(result.image.height) * 3)
    std::abort();
  return 0;
}
