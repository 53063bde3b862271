// Any bytes as a dialog template, given as the dialog resource of a module
// (so that it is read within its size): it is created with its controls (any
// class, style, title, size and creation data), painted, sent the keys of
// the dialog manager and typed into, then destroyed. Nothing may crash, hang
// or leak, whatever the template says.
#include "platform/device/device.h"
#include "platform/kernel/module.h"
#include "platform/user/input.h"
#include "platform/win32.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

void put16(std::vector<uint8_t>& out, uint16_t value)
{
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
  put16(out, uint16_t(value));
  put16(out, uint16_t(value >> 16));
}

// A resource file's entry: sizes, type and name by number, then the
// language and the other header words, then the data padded to four bytes.
void put_entry(std::vector<uint8_t>& out, uint16_t type, uint16_t name, const uint8_t* data, size_t size)
{
  put32(out, uint32_t(size));
  put32(out, 32);
  for (uint16_t word : { uint16_t(0xFFFF), type, uint16_t(0xFFFF), name })
    put16(out, word);
  for (uint16_t word : { 0, 0, 0x1030, 0x0409, 0, 0, 0, 0 })
    put16(out, word);
  out.insert(out.end(), data, data + size);
  out.resize((out.size() + 3) / 4 * 4, 0);
}

INT_PTR CALLBACK fuzz_dialog_procedure(HWND, UINT message, WPARAM, LPARAM)
{
  return message == WM_INITDIALOG;
}

// Keys of the dialog manager and the controls, then a few characters.
void exercise(HWND dialog)
{
  for (UINT key : { UINT(VK_TAB), UINT(VK_RETURN), UINT(VK_SPACE), UINT(VK_LEFT), UINT(VK_DELETE), UINT(VK_TAB) }) {
    MSG msg { GetFocus(), WM_KEYDOWN, key, 0, 0, {} };
    IsDialogMessageW(dialog, &msg);
    msg.message = WM_KEYUP;
    IsDialogMessageW(dialog, &msg);
  }
  for (WCHAR ch : { u'a', u'\b', u'&' }) {
    MSG msg { GetFocus(), WM_CHAR, ch, 0, 0, {} };
    IsDialogMessageW(dialog, &msg);
  }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  device::DeviceConfig config;
  config.shell = true;
  config.folder = std::filesystem::temp_directory_path() / "vitrelo-fuzz-device";
  device::configure(config);
  user::set_current_process(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  std::vector<uint8_t> blob;
  put_entry(blob, 0, 0, nullptr, 0); // the format's empty first entry
  put_entry(blob, 5, 1, bytes, size);
  HINSTANCE module = kernel::register_module(u"\\Windows\\fuzz.dll", blob.data(), blob.size());
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_DIALOG);
  HGLOBAL loaded = LoadResource(module, found);
  HWND owner = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
      nullptr);
  HWND dialog = CreateDialogIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(loaded), owner, fuzz_dialog_procedure, 0);
  if (dialog) {
    ShowWindow(dialog, SW_SHOW);
    user::dispatch_pending();
    exercise(dialog);
    user::dispatch_pending();
    DestroyWindow(dialog);
  }
  DestroyWindow(owner);
  user::dispatch_pending();
  kernel::release_module(module);
  return 0;
}
