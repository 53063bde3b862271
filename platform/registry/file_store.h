// A root kept in a registry file. Each change is made under an exclusive
// lock on a lock file beside it, on the file's newest contents, and saved
// at once by replacing the file atomically. Reads notice a file replaced by
// another process. The tree in memory is the registry: a file deleted while
// the device runs is written again, whole, at the next change. A file that
// cannot be parsed is moved aside and reported; one that cannot be read (a
// link, a folder, a file too large) is left alone and nothing is saved over
// it. The first failed save is reported, and its change is not kept.
#pragma once

#include "platform/registry/descriptor.h"
#include "platform/registry/store.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace registry {

class FileStore final : public Store {
public:
  explicit FileStore(std::filesystem::path file);
  ~FileStore() override;
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  const std::filesystem::path& file() const { return m_file; }
  const Tree& read() override;
  LONG change(const Edit& edit) override;

  // Which version of a file was read: a new file, or one edited in place, differs.
  struct Identity {
    dev_t device { 0 };
    ino_t inode { 0 };
    off_t size { 0 };
    timespec modified {};
    timespec changed {};
    bool operator==(const Identity& other) const;
  };

private:
  enum class Locking { Unlocked, Locked };
  enum class State { Ready, Unusable };

  State refresh(Locking locking);
  State handle_unparsable(Locking locking, const Identity& identity, int line, const std::string& reason);
  State refuse_unreadable(const Identity& identity, const std::string& reason);
  void hold(Descriptor descriptor, const Identity& identity);
  bool may_hide_an_edit(const Identity& identity) const;
  void lose_file();
  void remove_leftover();
  int save(const std::string& text); // 0, or the error that stopped it
  void report_unsaved(const char* reason);

  std::filesystem::path m_file;
  Tree m_tree;
  std::string m_saved_form;               // the tree as last read or written, in the file's form
  std::string m_contents;                 // the file's bytes as last read or written
  timespec m_confirmed {};                // when m_contents were last seen to be the file's
  std::optional<Identity> m_identity;     // of that file; none when there was no file
  std::optional<Identity> m_unusable;     // a bad file that could not be moved aside
  // The file last read or written stays open, so its inode number cannot be
  // reused by a later file and mistaken for it.
  Descriptor m_held;
  bool m_told_unsaved { false };
};

}
