// Any bytes as a module's compiled resources: every lookup finds a resource
// that lies wholly inside the bytes, or nothing.
#include "platform/kernel/module.h"
#include "platform/win32.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

namespace {

volatile uint8_t sink;

void read_all(const void* data, size_t size)
{
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i)
    sink = bytes[i];
}

void look_up_raw(HINSTANCE module)
{
  for (WORD type = 1; type <= 24; ++type)
    for (WORD id : { 1, 2, 3, 101, 102, 103, 104 }) {
      HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
      if (!found)
        continue;
      const void* data = LockResource(LoadResource(module, found));
      read_all(data, data ? SizeofResource(module, found) : 0);
    }
}

void look_up_strings(HINSTANCE module)
{
  WCHAR buffer[64];
  for (UINT id : { 0u, 1u, 3u, 15u, 16u, 104u, 4095u, 65535u }) {
    LoadStringW(module, id, buffer, int(std::size(buffer)));
    const WCHAR* text = nullptr;
    int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    read_all(text, text ? size_t(length) * sizeof(WCHAR) : 0);
  }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  // A copy of just the input's size, so a read past its end is caught.
  std::vector<unsigned char> blob(bytes, bytes + size);
  HINSTANCE module = kernel::register_module(u"\\Windows\\fuzz.dll", blob.data(), blob.size());
  if (!module)
    return 0;
  look_up_raw(module);
  look_up_strings(module);
  for (WORD id : { 1, 3, 101 }) {
    if (HICON icon = LoadIconW(module, MAKEINTRESOURCEW(id)))
      DestroyIcon(icon);
    LoadAcceleratorsW(module, MAKEINTRESOURCEW(id));
  }
  kernel::release_module(module);
  return 0;
}
