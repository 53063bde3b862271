// Files of the device file system: CreateFileW, ReadFile, WriteFile,
// DeleteFileW, GetFileAttributesW and the folder calls.
#include "platform/core/api_boundary.h"
#include "platform/kernel/device_path.h"
#include "platform/kernel/kernel_objects.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kernel::OpenFile;

// The access and share bits that an open file records; other bits the caller passes are dropped.
constexpr DWORD ACCESS_BITS = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SHARE_BITS = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Sets the last error and hands back the failure value, so that a refusal is a single return
// statement.
template <typename T>
T fail(DWORD error, T result)
{
  SetLastError(error);
  return result;
}

// What a share mode must allow for an access to open beside it.
DWORD share_needed(DWORD access)
{
  // No access needs nothing and yields 0, which every share mode satisfies.
  return ((access & GENERIC_READ) ? FILE_SHARE_READ : 0) | ((access & GENERIC_WRITE) ? FILE_SHARE_WRITE : 0);
}

// An open of the same file that this one may not join: either side's share
// mode must allow the other's access. Opens without read or write access
// (to ask for attributes) take no part.
bool sharing_conflict(const struct stat& info, DWORD access, DWORD share)
{
  bool conflict = false;
  if (!(access & ACCESS_BITS))
    return false;
  // Files are told apart by device and inode rather than by path, so different names of one file
  // meet here. Objects of other kinds and opens without access are passed over.
  kernel::file_objects().for_each([&](uint64_t, const kernel::FileObject& object) {
    const OpenFile* open = std::get_if<OpenFile>(&object);
    if (!open || !open->access || open->device != info.st_dev || open->inode != info.st_ino)
      return;
    // Each mask leaves the bits that are needed but not granted. If a file is open with only
    // FILE_SHARE_READ, a new open for writing needs FILE_SHARE_WRITE, one bit is left, and the two
    // conflict.
    if ((share_needed(access) & ~open->share) || (share_needed(open->access) & ~share))
      conflict = true;
  });
  return conflict;
}

bool is_open(const struct stat& info)
{
  // Asks as an open that wants everything and shares nothing, which conflicts with every open that
  // has read or write access, however freely it shares. Opens without either are not noticed.
  return sharing_conflict(info, GENERIC_READ | GENERIC_WRITE, 0);
}

bool writable(const struct stat& info) { return info.st_mode & S_IWUSR; }

int host_flags(DWORD access, DWORD disposition)
{
  bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  // Truncating needs a writable descriptor even if the caller only reads: CREATE_ALWAYS with
  // GENERIC_READ opens as O_RDWR. WriteFile still refuses such a file, because it goes by the
  // access the caller asked for.
  bool writes = (access & GENERIC_WRITE) || truncates;
  int flags = writes ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
  switch (disposition) {
  case CREATE_NEW:
    flags |= O_CREAT | O_EXCL;
    break;
  case CREATE_ALWAYS:
    flags |= O_CREAT | O_TRUNC;
    break;
  case OPEN_ALWAYS:
    flags |= O_CREAT;
    break;
  case TRUNCATE_EXISTING:
    flags |= O_TRUNC;
    break;
  default:
    break;
  }
  // No link is followed, and a device file found in a race never blocks.
  return flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
}

// Checks that come before the host is asked: the error, or ERROR_SUCCESS.
DWORD refuse_open(const kernel::Location& where, DWORD access, DWORD share, DWORD disposition)
{
  // An empty host name stands for the root, which cannot be opened as a file.
  if (where.reserved || where.host_name.empty())
    return ERROR_ACCESS_DENIED;
  // With no entry, only the dispositions that create a file may go on.
  if (!where.entry)
    return disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
  const struct stat& info = where.entry->info;
  if (S_ISDIR(info.st_mode))
    return ERROR_ACCESS_DENIED;
  if (disposition == CREATE_NEW)
    return ERROR_FILE_EXISTS;
  bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  // The host lets a privileged process write in spite of the mode bits, so the read-only state is
  // enforced here.
  if (!writable(info) && ((access & GENERIC_WRITE) || truncates))
    return ERROR_ACCESS_DENIED;
  if (sharing_conflict(info, access, share))
    return ERROR_SHARING_VIOLATION;
  return ERROR_SUCCESS;
}

bool copy_contents(int from, int to)
{
  char buffer[65536];
  // An interrupted read or write is tried again, and a short write goes on from where it stopped.
  // Only a read of 0 bytes, the end of the file, counts as success.
  for (ssize_t count; (count = ::read(from, buffer, sizeof buffer)) != 0;) {
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      return false;
    for (ssize_t done = 0; done < count;) {
      ssize_t written = ::write(to, buffer + done, size_t(count - done));
      if (written < 0 && errno != EINTR)
        return false;
      done += written > 0 ? written : 0;
    }
  }
  return true;
}

// A file that shares its data with another name (a hard link, maybe to a
// file outside the device folder) is never written into: a file of its own
// takes the name first, with the old contents when the open keeps them.
// Returns 0 or the host's error.
int unshare_file(const kernel::Location& where, bool keep_contents)
{
  const struct stat& info = where.entry->info;
  // The new file is built in the same folder, so that renameat can put it under the real name in
  // one step.
  std::string temporary = "." + where.host_name + ".unshared-" + std::to_string(getpid());
  // A long name leaves no room for the additions: 250 bytes with the dot and ".unshared-" already
  // make 261. The temporary name then goes without it.
  if (temporary.size() > 255)
    temporary = ".unshared-" + std::to_string(getpid());
  int folder = where.folder.get();
  ::unlinkat(folder, temporary.c_str(), 0);
  // A leftover of this name was removed just above. O_EXCL makes the open fail, rather than write
  // into a file that has appeared there since.
  kernel::HostFd copy(openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 07777));
  if (!copy)
    return errno;
  int error = 0;
  if (keep_contents) {
    kernel::HostFd original(openat(folder, where.host_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!original || !copy_contents(original.get(), copy.get()))
      error = errno ? errno : EIO;
  }
  // The mode is set again because the process's umask may have taken bits away at creation. Until
  // the rename succeeds the original keeps its name and contents; afterwards its other names still
  // lead to the old data.
  if (!error && (fchmod(copy.get(), info.st_mode & 07777) != 0 || renameat(folder, temporary.c_str(), folder, where.host_name.c_str()) != 0))
    error = errno;
  if (error)
    unlinkat(folder, temporary.c_str(), 0);
  return error;
}

HANDLE open_file(const kernel::Location& where, DWORD access, DWORD share, DWORD disposition, DWORD attributes)
{
  bool existed = where.entry.has_value();
  bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  // This has to come before the open below, whose O_TRUNC would empty the data for the other names
  // too. When the open truncates, the old contents are not copied, as they would be dropped at
  // once.
  if (existed && where.entry->info.st_nlink > 1 && ((access & GENERIC_WRITE) || truncates)) {
    if (int error = unshare_file(where, !truncates))
      return fail(kernel::error_from_errno(error), INVALID_HANDLE_VALUE);
  }
  // The mode applies only to a file this open creates. A new file with 0444 can still be written
  // through this descriptor, since the host applies the mode to later opens.
  mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  kernel::HostFd fd(openat(where.folder.get(), where.host_name.c_str(), host_flags(access, disposition), mode));
  if (!fd)
    return fail(errno == EEXIST && disposition == CREATE_NEW ? ERROR_FILE_EXISTS : kernel::error_from_errno(errno),
        INVALID_HANDLE_VALUE);
  struct stat info { };
  // The descriptor is asked again because the name may lead to something else by now, and because
  // unshare_file gives the name a new inode. The sharing checks compare the device and inode taken
  // here.
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  // Non-blocking mode was wanted only for the open itself; later reads and writes use the ordinary
  // mode.
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

  kernel::FileObject* object = nullptr;
  uint64_t value = kernel::file_objects().allocate(&object);
  if (!value)
    return fail(ERROR_TOO_MANY_OPEN_FILES, INVALID_HANDLE_VALUE);
  *object = OpenFile { std::move(fd), access & ACCESS_BITS, share & SHARE_BITS, info.st_dev, info.st_ino };
  // The last error is set on success as well: ERROR_ALREADY_EXISTS tells the caller that
  // CREATE_ALWAYS or OPEN_ALWAYS met an existing file, and ERROR_SUCCESS clears an older error.
  bool reports_existing = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return platform::handle_cast<HANDLE>(value);
}

OpenFile* find_open_file(HANDLE file)
{
  kernel::FileObject* object = kernel::file_objects().find(file);
  // A handle to another kind of object gives null, just as an unknown handle does.
  return object ? std::get_if<OpenFile>(object) : nullptr;
}

// The checks ReadFile and WriteFile share: the file, or none with the
// last error set.
OpenFile* usable_file(HANDLE file, DWORD access, const void* buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED overlapped)
{
  // Cleared before any check, so a refused call reports 0 bytes.
  if (done)
    *done = 0;
  OpenFile* open = find_open_file(file);
  if (!open)
    return fail(ERROR_INVALID_HANDLE, nullptr);
  // Overlapped calls are not supported, and a null buffer passes only when no bytes are asked for.
  if (overlapped || (!buffer && bytes > 0))
    return fail(ERROR_INVALID_PARAMETER, nullptr);
  if (!(open->access & access))
    return fail(ERROR_ACCESS_DENIED, nullptr);
  return open;
}

// Where a call on a named path goes: ERROR_SUCCESS or the error.
DWORD locate_path(LPCWSTR path, kernel::Location& where)
{
  // A null path is a bad parameter, while an empty one gets ERROR_PATH_NOT_FOUND from the parser.
  if (!path)
    return ERROR_INVALID_PARAMETER;
  kernel::DevicePath parsed;
  if (DWORD error = kernel::parse_device_path(path, kernel::Wildcards::Refused, parsed))
    return error;
  return kernel::locate(parsed, where);
}

// An existing entry that a call may remove or change: ERROR_SUCCESS or
// the error.
DWORD locate_existing(LPCWSTR path, kernel::Location& where)
{
  if (DWORD error = locate_path(path, where))
    return error;
  // The root has no host name and can be neither deleted nor removed.
  if (where.reserved || where.host_name.empty())
    return ERROR_ACCESS_DENIED;
  return where.entry ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}

// Finds the place, applies the platform's refusals and only then opens on the host. The security
// attributes and the template handle are ignored. The try block spans the whole body, so an
// exception such as a failed allocation does not leave the call.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
    DWORD flagsAndAttributes, HANDLE)
try {
  // The dispositions are consecutive numbers, so a range check covers them.
  if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING)
    return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  if (creationDisposition == TRUNCATE_EXISTING && !(desiredAccess & GENERIC_WRITE))
    return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  kernel::Location where;
  if (DWORD error = locate_path(fileName, where))
    return fail(error, INVALID_HANDLE_VALUE);
  // Must come before open_file, whose host open may already create or truncate the file.
  if (DWORD error = refuse_open(where, desiredAccess, shareMode, creationDisposition))
    return fail(error, INVALID_HANDLE_VALUE);
  return open_file(where, desiredAccess, shareMode, creationDisposition, flagsAndAttributes);
} catch (...) {
  return platform::api_failure<HANDLE>(INVALID_HANDLE_VALUE);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
try {
  OpenFile* open = usable_file(file, GENERIC_WRITE, buffer, bytesToWrite, bytesWritten, overlapped);
  if (!open)
    return FALSE;
  const char* data = static_cast<const char*>(buffer);
  DWORD written = 0;
  // The host may take fewer bytes than offered: if 4096 of 10000 are written, the next round
  // offers the remaining 5904 from where it stopped.
  while (written < bytesToWrite) {
    ssize_t result = ::write(open->fd.get(), data + written, bytesToWrite - written);
    if (result < 0 && errno == EINTR)
      continue;
    if (result <= 0) {
      // A failure part of the way still reports the bytes that were written before it.
      if (bytesWritten)
        *bytesWritten = written;
      // A write of 0 bytes sets no errno, so it is reported as a full disk without consulting it.
      return fail(result == 0 ? ERROR_DISK_FULL : kernel::error_from_errno(errno), FALSE);
    }
    written += DWORD(result);
  }
  if (bytesWritten)
    *bytesWritten = written;
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
try {
  OpenFile* open = usable_file(file, GENERIC_READ, buffer, bytesToRead, bytesRead, overlapped);
  if (!open)
    return FALSE;
  char* data = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < bytesToRead) {
    ssize_t result = ::read(open->fd.get(), data + done, bytesToRead - done);
    if (result < 0 && errno == EINTR)
      continue;
    if (result < 0) {
      if (bytesRead)
        *bytesRead = done;
      return fail(kernel::error_from_errno(errno), FALSE);
    }
    // The end of the file is not an error: the call succeeds with fewer bytes than asked, or with
    // 0 when it starts at the end.
    if (result == 0)
      break;
    done += DWORD(result);
  }
  if (bytesRead)
    *bytesRead = done;
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL DeleteFileW(LPCWSTR fileName)
try {
  kernel::Location where;
  if (DWORD error = locate_existing(fileName, where))
    return fail(error, FALSE);
  const struct stat& info = where.entry->info;
  // The host decides on unlinking by the folder's permissions and not the file's, so a read-only
  // file must be refused here.
  if (S_ISDIR(info.st_mode) || !writable(info))
    return fail(ERROR_ACCESS_DENIED, FALSE);
  // An open with read or write access blocks the deletion, even one that shares both.
  if (is_open(info))
    return fail(ERROR_SHARING_VIOLATION, FALSE);
  if (unlinkat(where.folder.get(), where.host_name.c_str(), 0) != 0)
    return fail(kernel::error_from_errno(errno), FALSE);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

DWORD GetFileAttributesW(LPCWSTR fileName)
try {
  kernel::Location where;
  if (DWORD error = locate_path(fileName, where))
    return fail(error, INVALID_FILE_ATTRIBUTES);
  // The root has no entry to take attributes from, so it is answered directly.
  if (where.host_name.empty())
    return FILE_ATTRIBUTE_DIRECTORY;
  if (!where.entry)
    return fail(where.reserved ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND, INVALID_FILE_ATTRIBUTES);
  return kernel::attributes_of(where.entry->info);
} catch (...) {
  return platform::api_failure<DWORD>(INVALID_FILE_ATTRIBUTES);
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
try {
  kernel::Location where;
  if (DWORD error = locate_path(pathName, where))
    return fail(error, FALSE);
  // A file of that name counts as existing too, not only a folder.
  if (where.entry || where.host_name.empty())
    return fail(ERROR_ALREADY_EXISTS, FALSE);
  if (where.reserved)
    return fail(ERROR_ACCESS_DENIED, FALSE);
  // Something may have taken the name since locate looked, and that gets the same error as the
  // check above.
  if (mkdirat(where.folder.get(), where.host_name.c_str(), 0777) != 0)
    return fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : kernel::error_from_errno(errno), FALSE);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
try {
  kernel::Location where;
  if (DWORD error = locate_existing(pathName, where))
    return fail(error, FALSE);
  if (!S_ISDIR(where.entry->info.st_mode))
    return fail(ERROR_DIRECTORY, FALSE);
  // Hosts may report a folder that is not empty as EEXIST or ENOTEMPTY, and both end as
  // ERROR_DIR_NOT_EMPTY. Host entries that the device does not show, such as links, also keep a
  // folder from being removed.
  if (unlinkat(where.folder.get(), where.host_name.c_str(), AT_REMOVEDIR) != 0)
    return fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : kernel::error_from_errno(errno), FALSE);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
