// The registry functions of the platform API: argument checks and the size
// rules of the platform, over the trees of platform/registry/hives.h.
#include "platform/core/api_boundary.h"
#include "platform/registry/hives.h"
#include "platform/win32/registry.h"

#include <cstring>
#include <ctime>

using registry::Hives;
using registry::Key;
using registry::KeyPath;
using registry::OpenKey;
using registry::Tree;
using registry::Value;

namespace {

constexpr size_t longest_value_name = 16383;

int64_t now() { return int64_t(std::time(nullptr)); }

std::u16string_view value_name(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// "A\B\C" below a key; a trailing backslash is tolerated, empty names are not.
std::optional<KeyPath> subkey_path(const KeyPath& parent, LPCWSTR subkey)
{
  KeyPath path = parent;
  std::u16string_view rest = value_name(subkey);
  if (rest.ends_with(u'\\'))
    rest.remove_suffix(1);
  while (!rest.empty()) {
    size_t separator = rest.find(u'\\');
    std::u16string_view name = rest.substr(0, separator);
    if (name.empty() || name.size() > registry::longest_key_name || path.size() == registry::deepest_key_path)
      return std::nullopt;
    path.emplace_back(name);
    rest = separator == std::u16string_view::npos ? std::u16string_view() : rest.substr(separator + 1);
    if (separator != std::u16string_view::npos && rest.empty())
      return std::nullopt;
  }
  return path;
}

// The key a handle stands for, in the newest tree of its root. A handle
// stays valid while the key is missing from that tree (the file was
// replaced or edited meanwhile): it reads as a key without values.
LONG find_key(HKEY handle, const Key*& key)
{
  static const Key empty_key;
  Hives& hives = Hives::instance();
  const OpenKey* open = hives.resolve(handle);
  if (!open)
    return ERROR_INVALID_HANDLE;
  key = hives.store(open->root).read().find(open->path);
  if (!key)
    key = &empty_key;
  return ERROR_SUCCESS;
}

enum class Missing { Fail, Create };

// A change through a handle whose key is missing from the tree makes the
// key again when it sets something (`Missing::Create`).
template <typename EditKey>
LONG change_key(HKEY handle, Missing missing, EditKey&& edit)
{
  Hives& hives = Hives::instance();
  const OpenKey* open = hives.resolve(handle);
  if (!open)
    return ERROR_INVALID_HANDLE;
  const KeyPath& path = open->path;
  return hives.store(open->root).change([&](Tree& tree) -> LONG {
    Key* key = tree.find(path);
    if (!key && missing == Missing::Create) {
      tree.create(path, now());
      key = tree.find(path);
    }
    return key ? edit(*key) : ERROR_FILE_NOT_FOUND;
  });
}

// Reports type and data: the type when asked, the size alone when there is no
// buffer, ERROR_MORE_DATA and the size needed when the buffer is short.
LONG report_value(const Value& value, LPDWORD type, LPBYTE data, LPDWORD size)
{
  if (type)
    *type = value.type;
  if (!size)
    return ERROR_SUCCESS;
  DWORD needed = DWORD(value.data.size());
  bool fits = !data || *size >= needed;
  if (data && fits)
    std::memcpy(data, value.data.data(), needed);
  *size = needed;
  return fits ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

// Opens the key at `subkey` below `parent`, creating it when asked to;
// `created` tells whether it was made.
LONG open_key(HKEY parent, LPCWSTR subkey, PHKEY result, Missing missing, bool& created)
{
  if (!result)
    return ERROR_INVALID_PARAMETER;
  *result = NULL;
  Hives& hives = Hives::instance();
  const OpenKey* open = hives.resolve(parent);
  if (!open)
    return ERROR_INVALID_HANDLE;
  std::optional<KeyPath> path = subkey_path(open->path, subkey);
  if (!path)
    return ERROR_INVALID_PARAMETER;
  OpenKey key { open->root, std::move(*path) };
  registry::Store& store = hives.store(key.root);
  LONG status;
  if (missing == Missing::Create) {
    status = store.change([&](Tree& tree) -> LONG {
      created = tree.create(key.path, now());
      return ERROR_SUCCESS;
    });
  } else {
    status = store.read().find(key.path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  }
  if (status != ERROR_SUCCESS)
    return status;
  *result = hives.open(std::move(key));
  return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

}

LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY phkResult,
    LPDWORD lpdwDisposition)
try {
  bool created = false;
  LONG status = open_key(hKey, lpSubKey, phkResult, Missing::Create, created);
  if (status == ERROR_SUCCESS && lpdwDisposition)
    *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return status;
} catch (...) {
  return platform::api_status_failure();
}

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult)
try {
  bool created = false;
  return open_key(hKey, lpSubKey, phkResult, Missing::Fail, created);
} catch (...) {
  return platform::api_status_failure();
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
try {
  if (lpReserved || (lpData && !lpcbData))
    return ERROR_INVALID_PARAMETER;
  const Key* key = nullptr;
  if (LONG status = find_key(hKey, key); status != ERROR_SUCCESS)
    return status;
  const Value* value = key->find_value(value_name(lpValueName));
  if (!value)
    return ERROR_FILE_NOT_FOUND;
  return report_value(*value, lpType, lpData, lpcbData);
} catch (...) {
  return platform::api_status_failure();
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
try {
  std::u16string_view name = value_name(lpValueName);
  if ((!lpData && cbData) || name.size() > longest_value_name)
    return ERROR_INVALID_PARAMETER;
  std::vector<uint8_t> data(lpData, lpData + (lpData ? cbData : 0));
  return change_key(hKey, Missing::Create, [&](Key& key) -> LONG {
    key.set_value(name, dwType, std::move(data), now());
    return ERROR_SUCCESS;
  });
} catch (...) {
  return platform::api_status_failure();
}

LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
    LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
try {
  if (lpReserved || !lpValueName || !lpcchValueName || (lpData && !lpcbData))
    return ERROR_INVALID_PARAMETER;
  const Key* key = nullptr;
  if (LONG status = find_key(hKey, key); status != ERROR_SUCCESS)
    return status;
  if (dwIndex >= key->values().size())
    return ERROR_NO_MORE_ITEMS;
  const Value& value = key->values()[dwIndex];
  if (*lpcchValueName <= value.name.size())
    return ERROR_MORE_DATA;
  LONG status = report_value(value, lpType, lpData, lpcbData);
  if (status == ERROR_SUCCESS) {
    std::memcpy(lpValueName, value.name.c_str(), (value.name.size() + 1) * sizeof(WCHAR));
    *lpcchValueName = DWORD(value.name.size());
  }
  return status;
} catch (...) {
  return platform::api_status_failure();
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
try {
  std::u16string_view name = value_name(lpValueName);
  return change_key(hKey, Missing::Fail, [&](Key& key) -> LONG { return key.delete_value(name, now()) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND; });
} catch (...) {
  return platform::api_status_failure();
}

LONG RegCloseKey(HKEY hKey)
try {
  return Hives::instance().close(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
} catch (...) {
  return platform::api_status_failure();
}
