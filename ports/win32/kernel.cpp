// The handheld's kernel calls that differ from the desktop's.
#include "platform/win32.h"

#include <string>
#include <string_view>

#undef CreateProcessW

namespace {

constexpr std::wstring_view DEVICE_SYSTEM_FOLDER = L"\\Windows\\";

// The folder of the program's executable, with its trailing separator.
std::wstring program_folder()
{
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return {};
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// The handheld's "\Windows\NAME" (its system folder, where the shell's
// programs and the help pages are) is the program's own folder on the
// desktop, where the port's help viewer and the help page are installed.
std::wstring desktop_path(LPCWSTR path)
{
  std::wstring_view view(path);
  if (view.size() > DEVICE_SYSTEM_FOLDER.size()
      && CompareStringOrdinal(view.data(), int(DEVICE_SYSTEM_FOLDER.size()), DEVICE_SYSTEM_FOLDER.data(),
             int(DEVICE_SYSTEM_FOLDER.size()), TRUE)
          == CSTR_EQUAL) {
    std::wstring folder = program_folder();
    if (!folder.empty())
      return folder + std::wstring(view.substr(DEVICE_SYSTEM_FOLDER.size()));
  }
  return std::wstring(view);
}

}

FARPROC WINAPI GetProcAddressW(HMODULE module, LPCWSTR name)
{
  if (IS_INTRESOURCE(name))
    return GetProcAddress(module, reinterpret_cast<LPCSTR>(name));
  // Entry-point names are ASCII; any other name names no entry point.
  std::string narrow;
  for (LPCWSTR c = name; *c; ++c) {
    if (*c > 0x7F) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return NULL;
    }
    narrow.push_back(char(*c));
  }
  return GetProcAddress(module, narrow.c_str());
}

BOOL WINAPI HandheldCreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation)
{
  STARTUPINFOW defaultStartup {};
  defaultStartup.cb = sizeof(defaultStartup);
  PROCESS_INFORMATION ownInformation {};
  std::wstring application = applicationName ? desktop_path(applicationName) : std::wstring();
  BOOL started = CreateProcessW(applicationName ? application.c_str() : NULL, commandLine, processAttributes,
      threadAttributes, inheritHandles, creationFlags, environment, currentDirectory,
      startupInfo ? startupInfo : &defaultStartup, processInformation ? processInformation : &ownInformation);
  if (started && !processInformation) {
    CloseHandle(ownInformation.hThread);
    CloseHandle(ownInformation.hProcess);
  }
  return started;
}
