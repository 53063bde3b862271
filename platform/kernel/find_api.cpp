// Searches of a device folder: FindFirstFileW, FindNextFileW, FindClose.
// The matches are listed once, when the search begins.
#include "platform/core/api_boundary.h"
#include "platform/kernel/device_path.h"
#include "platform/kernel/kernel_objects.h"
#include "platform/kernel/wide_string.h"

#include <algorithm>
#include <cstring>

namespace {

// 100-nanosecond intervals from 1601 to 1970.
constexpr uint64_t EPOCH_DIFFERENCE = 116444736000000000ull;

bool has_wildcards(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

// "*" any run of characters, "?" any one, letters ignoring case.
bool matches_pattern(std::u16string_view pattern, std::u16string_view name)
{
  // `star` holds the position of the latest "*" and `resume` the name index where its run ends. On
  // a mismatch the run grows by one character and matching restarts after the star, so earlier
  // stars need no second try. "a*c" against "abcc": the star first takes nothing, then "b", then
  // "bc" because a character was left over, and the last "c" matches.
  size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || kernel::fold_case(pattern[p]) == kernel::fold_case(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  // The name is used up here, so what remains of the pattern may only be stars, each matching an
  // empty run. An empty pattern therefore matches only an empty name.
  while (p < pattern.size() && pattern[p] == u'*')
    ++p;
  return p == pattern.size();
}

// As on the platform, "*.*" and "name.*" also match names without a dot.
bool matches(std::u16string_view pattern, std::u16string_view name)
{
  if (matches_pattern(pattern, name))
    return true;
  // "readme.*" fails against "readme" at the dot, then succeeds against "readme." with an empty
  // run for the star. Names that already contain a dot get no second try.
  bool dot_star = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*";
  return dot_star && name.find(u'.') == std::u16string_view::npos && matches_pattern(pattern, std::u16string(name) + u".");
}

FILETIME file_time(const struct timespec& time)
{
  // The clamp stops at 1601, where the sum is 0; an earlier time would wrap to a huge value. Times
  // between 1601 and 1970 are negative, but the unsigned sum wraps back correctly: -1 second gives
  // 116444736000000000 - 10000000.
  uint64_t ticks = EPOCH_DIFFERENCE + uint64_t(std::max<int64_t>(time.tv_sec, -11644473600)) * 10000000ull
      + uint64_t(time.tv_nsec / 100);
  return FILETIME { DWORD(ticks), DWORD(ticks >> 32) };
}

void fill_find_data(const kernel::FolderEntry& entry, WIN32_FIND_DATAW& data)
{
  // Zeroing first clears whatever an earlier match left in the caller's structure, and it supplies
  // the terminator of cFileName, since the copy below writes only the name's own characters.
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = kernel::attributes_of(entry.info);
  // The modification time stands in for the creation time, so both fields always agree.
  data.ftCreationTime = file_time(entry.info.st_mtim);
  data.ftLastAccessTime = file_time(entry.info.st_atim);
  data.ftLastWriteTime = file_time(entry.info.st_mtim);
  // Folders report size 0. A file of 5368709120 bytes is split into high 1 and low 1073741824.
  uint64_t size = S_ISDIR(entry.info.st_mode) ? 0 : uint64_t(entry.info.st_size);
  data.nFileSizeHigh = DWORD(size >> 32);
  data.nFileSizeLow = DWORD(size);
  std::copy(entry.device_name.begin(), entry.device_name.end(), data.cFileName);
}

HANDLE fail(DWORD error)
{
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Open files share this table, so finding the handle is not enough: get_if yields null for a slot
// that holds anything but a Search.
kernel::Search* find_search(HANDLE search)
{
  kernel::FileObject* object = kernel::file_objects().find(search);
  return object ? std::get_if<kernel::Search>(object) : nullptr;
}

}

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData)
try {
  if (!fileName || !findData)
    return fail(ERROR_INVALID_PARAMETER);
  kernel::DevicePath path;
  if (DWORD error = kernel::parse_device_path(fileName, kernel::Wildcards::InLastComponent, path))
    return fail(error);
  // A path without components has no last name to use as a pattern, and back() below needs at
  // least one.
  if (path.components.empty())
    return fail(ERROR_FILE_NOT_FOUND);
  kernel::Location where;
  if (DWORD error = kernel::locate(path, where))
    return fail(error);

  const std::u16string& pattern = path.components.back();
  kernel::Search search;
  if (!has_wildcards(pattern)) {
    // A plain name was already resolved by locate, so the folder is not listed and there is at
    // most one match.
    if (where.entry)
      search.matches.push_back(*where.entry);
  } else {
    for (kernel::FolderEntry& entry : kernel::list_folder(where.folder.get(), where.folder_is_root)) {
      if (matches(pattern, entry.device_name))
        search.matches.push_back(std::move(entry));
    }
  }
  if (search.matches.empty())
    return fail(ERROR_FILE_NOT_FOUND);
  // Names that differ only in case compare equal at first; the exact comparison then decides, so
  // their order does not depend on how the host lists the folder.
  std::sort(search.matches.begin(), search.matches.end(), [](const kernel::FolderEntry& a, const kernel::FolderEntry& b) {
    int order = kernel::compare_ignoring_case(a.device_name, b.device_name);
    return order != 0 ? order < 0 : a.device_name < b.device_name;
  });

  // The slot is taken only once there is a match, so none of the failures above has a handle to
  // give back.
  kernel::FileObject* object = nullptr;
  uint64_t value = kernel::file_objects().allocate(&object);
  if (!value)
    return fail(ERROR_TOO_MANY_OPEN_FILES);
  // The first match must be copied out before the move below empties `search`. It is delivered by
  // this call, hence FindNextFileW starts at index 1.
  fill_find_data(search.matches[0], *findData);
  search.next = 1;
  *object = std::move(search);
  SetLastError(ERROR_SUCCESS);
  return platform::handle_cast<HANDLE>(value);
} catch (...) {
  return platform::api_failure<HANDLE>(INVALID_HANDLE_VALUE);
}

BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW findData)
try {
  kernel::Search* found = find_search(search);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!findData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reaching the end leaves the search open and `findData` untouched; further calls fail the same
  // way until FindClose releases the handle.
  if (found->next >= found->matches.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  fill_find_data(found->matches[found->next++], *findData);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL FindClose(HANDLE search)
try {
  // release_file_object would close an open file just as readily, so this check keeps FindClose
  // from ending anything but a search.
  if (!find_search(search)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  kernel::release_file_object(search);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
