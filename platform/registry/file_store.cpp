#include "platform/registry/file_store.h"

#include "platform/registry/format.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry {
namespace {

// Far more than any registry a handheld holds, and little enough to read
// into memory at once.
constexpr off_t largest_file = off_t(64) << 20;
const char* const too_large = "it is larger than 64 MiB, more than a registry file holds";

FileStore::Identity identity_of(const struct stat& status)
{
  return FileStore::Identity { status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim };
}

timespec clock_now()
{
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

std::filesystem::path with_suffix(const std::filesystem::path& file, const std::string& suffix)
{
  return std::filesystem::path(file.native() + suffix);
}

std::filesystem::path folder_of(const std::filesystem::path& file)
{
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Holds an exclusive lock on the lock file while it lives. The lock file is
// opened anew each time: a descriptor shared with a forked process would
// share its lock too.
// A link planted in its place is not followed.
class LockFile {
public:
  explicit LockFile(const std::filesystem::path& path)
      : m_descriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644))
  {
    if (!m_descriptor.is_open())
      m_error = errno;
    while (m_descriptor.is_open() && ::flock(m_descriptor.get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        m_error = errno;
        m_descriptor.reset();
      }
    }
  }

  bool held() const { return m_descriptor.is_open(); }
  int error() const { return m_error; }

private:
  Descriptor m_descriptor;
  int m_error { 0 };
};

const char* describe(int error)
{
  return error == ELOOP ? "it is a symbolic link" : std::strerror(error);
}

// The file's bytes; none, with errno set, when it cannot be read or holds
// more than `limit` bytes (EFBIG).
std::optional<std::string> read_all(int descriptor, off_t limit)
{
  std::string text;
  char buffer[16384];
  while (true) {
    ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count == 0)
      return text;
    if (count < 0 && errno != EINTR)
      return std::nullopt;
    if (count > 0 && off_t(text.size()) + count > limit) {
      errno = EFBIG;
      return std::nullopt;
    }
    if (count > 0)
      text.append(buffer, size_t(count));
  }
}

bool write_all(int descriptor, std::string_view text)
{
  while (!text.empty()) {
    ssize_t count = ::write(descriptor, text.data(), text.size());
    if (count < 0 && errno != EINTR)
      return false;
    if (count > 0)
      text.remove_prefix(size_t(count));
  }
  return true;
}

void sync_folder(const std::filesystem::path& folder)
{
  Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (descriptor.is_open())
    ::fsync(descriptor.get());
}

std::string set_aside_suffix()
{
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char suffix[32];
  std::strftime(suffix, sizeof suffix, ".bad-%Y%m%d-%H%M%S", &local);
  return suffix;
}

// Renames `file` to a name no other file has, never replacing one.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file)
{
  std::filesystem::path base = with_suffix(file, set_aside_suffix());
  for (int number = 1; number < 1000; ++number) {
    std::filesystem::path target = number == 1 ? base : with_suffix(base, "-" + std::to_string(number));
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return target;
    // File systems without the no-replace rename: a hard link also refuses an existing name.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(file.c_str(), target.c_str()) == 0) {
      ::unlink(file.c_str());
      return target;
    }
    if (errno != EEXIST)
      return std::nullopt;
  }
  return std::nullopt;
}

}

bool FileStore::Identity::operator==(const Identity& other) const
{
  return device == other.device && inode == other.inode && size == other.size
      && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
      && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

FileStore::FileStore(std::filesystem::path file)
    : m_file(std::move(file))
    , m_saved_form(write_registry(m_tree))
{
  remove_leftover();
}

// A save cut short (the process killed) leaves its temporary file. No save
// runs while the lock is held, so whatever has that name then is a leftover.
void FileStore::remove_leftover()
{
  std::filesystem::path temporary = with_suffix(m_file, ".tmp");
  struct stat status;
  if (::lstat(temporary.c_str(), &status) != 0)
    return;
  LockFile lock(with_suffix(m_file, ".lock"));
  if (lock.held())
    ::unlink(temporary.c_str());
}

FileStore::~FileStore() = default;

const Tree& FileStore::read()
{
  refresh(Locking::Unlocked);
  return m_tree;
}

LONG FileStore::change(const Edit& edit)
{
  std::filesystem::path lock_path = with_suffix(m_file, ".lock");
  LockFile lock(lock_path);
  if (!lock.held()) {
    report_unsaved((lock_path.filename().string() + ": " + describe(lock.error())).c_str());
    return ERROR_CANTWRITE;
  }
  if (refresh(Locking::Locked) == State::Unusable)
    return ERROR_BADDB;
  Tree before = m_tree;
  LONG result = edit(m_tree);
  if (result != ERROR_SUCCESS)
    return result;
  std::string text = write_registry(m_tree);
  if (text == m_saved_form)
    return ERROR_SUCCESS;
  if (int error = save(text)) {
    report_unsaved(std::strerror(error));
    m_tree = std::move(before); // the call failed: the change is not kept
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

FileStore::State FileStore::refresh(Locking locking)
{
  struct stat status;
  if (::lstat(m_file.c_str(), &status) != 0) {
    if (errno == ENOENT && m_identity)
      lose_file();
    return State::Ready;
  }
  Identity current = identity_of(status);
  bool known = m_identity && *m_identity == current;
  if (known && !may_hide_an_edit(current))
    return State::Ready;
  if (m_unusable && *m_unusable == current)
    return State::Unusable;
  if (S_ISLNK(status.st_mode))
    return refuse_unreadable(current, describe(ELOOP));
  if (!S_ISREG(status.st_mode))
    return refuse_unreadable(current, "it is not a regular file");
  if (status.st_size > largest_file)
    return refuse_unreadable(current, too_large);
  timespec started = clock_now();
  Descriptor descriptor(::open(m_file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!descriptor.is_open())
    return refuse_unreadable(current, describe(errno));
  std::optional<std::string> text;
  if (::fstat(descriptor.get(), &status) == 0)
    text = read_all(descriptor.get(), largest_file);
  Identity opened = identity_of(status);
  if (!text)
    return refuse_unreadable(opened, errno == EFBIG ? too_large : std::strerror(errno));
  if (known && opened == current && *text == m_contents) {
    m_confirmed = started;
    return State::Ready;
  }
  ParseResult parsed = parse_registry(*text);
  if (parsed.tree) {
    hold(std::move(descriptor), opened);
    m_contents = std::move(*text);
    m_confirmed = started;
    m_tree = std::move(*parsed.tree);
    m_saved_form = write_registry(m_tree);
    return State::Ready;
  }
  return handle_unparsable(locking, opened, parsed.line, parsed.reason);
}

// File times are coarse: a file rewritten in place soon after it was read
// can keep its size and times. Until its time is well before the moment its
// contents were last seen, the contents are compared as well.
bool FileStore::may_hide_an_edit(const Identity& identity) const
{
  constexpr time_t coarsest_file_time = 2; // seconds, FAT's resolution
  return identity.modified.tv_sec + coarsest_file_time >= m_confirmed.tv_sec;
}

// A bad file is moved aside only under the lock, where no writer can have
// replaced it since it was read.
FileStore::State FileStore::handle_unparsable(Locking locking, const Identity& identity, int line, const std::string& reason)
{
  if (locking == Locking::Unlocked) {
    LockFile lock(with_suffix(m_file, ".lock"));
    if (lock.held())
      return refresh(Locking::Locked);
  } else if (std::optional<std::filesystem::path> moved = move_aside(m_file)) {
    sync_folder(folder_of(m_file));
    bool empty = m_tree.root().subkeys().empty() && m_tree.root().values().empty();
    std::fprintf(stderr, "registry: %s cannot be read (line %d: %s); it was moved to %s and %s\n", m_file.c_str(), line,
        reason.c_str(), moved->c_str(),
        empty ? "the registry starts empty" : "the registry goes on with the keys the device holds, saved at the next change");
    lose_file();
    return State::Ready;
  }
  std::fprintf(stderr, "registry: %s cannot be read (line %d: %s) and cannot be moved aside; nothing is saved until it is repaired or removed\n",
      m_file.c_str(), line, reason.c_str());
  lose_file();
  m_unusable = identity;
  return State::Unusable;
}

// A file that exists but cannot be read may hold values: it is left as it
// is and nothing is saved over it.
FileStore::State FileStore::refuse_unreadable(const Identity& identity, const std::string& reason)
{
  std::fprintf(stderr, "registry: %s cannot be read (%s); nothing is saved until it is repaired or removed\n",
      m_file.c_str(), reason.c_str());
  lose_file();
  m_unusable = identity;
  return State::Unusable;
}

void FileStore::hold(Descriptor descriptor, const Identity& identity)
{
  m_held = std::move(descriptor);
  m_identity = identity;
  m_unusable.reset();
}

// The file is gone, moved aside or unusable; the device's registry is what
// it holds in memory, and the next change saves all of it.
void FileStore::lose_file()
{
  m_held.reset();
  m_identity.reset();
  m_saved_form.clear();
  m_contents.clear();
}

// The temporary file can only be a new regular file of ours: whatever has
// its name (a leftover of an interrupted save, or a planted link) is removed
// first, and the file is created exclusively, following no link.
int FileStore::save(const std::string& text)
{
  timespec started = clock_now();
  std::filesystem::path temporary = with_suffix(m_file, ".tmp");
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
    return errno;
  Descriptor descriptor(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!descriptor.is_open())
    return errno;
  if (!write_all(descriptor.get(), text) || ::fsync(descriptor.get()) != 0
      || ::rename(temporary.c_str(), m_file.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return error;
  }
  sync_folder(folder_of(m_file));
  struct stat status;
  if (::fstat(descriptor.get(), &status) != 0) {
    lose_file();
    return 0;
  }
  hold(std::move(descriptor), identity_of(status));
  m_saved_form = text;
  m_contents = text;
  m_confirmed = started;
  return 0;
}

// The program only sees the error of its call; the user is told once.
void FileStore::report_unsaved(const char* reason)
{
  if (m_told_unsaved)
    return;
  m_told_unsaved = true;
  std::fprintf(stderr, "registry: %s cannot be saved (%s); changes to it are lost\n", m_file.c_str(), reason);
}

}
