// The process's registry: a store for each predefined root and the table of
// open key handles. HKEY_LOCAL_MACHINE lives in the device folder's
// system.reg; HKEY_CURRENT_USER and HKEY_CLASSES_ROOT live in memory for the
// life of the process.
#pragma once

#include "platform/core/handle_table.h"
#include "platform/registry/file_store.h"
#include "platform/win32/registry.h"

#include <optional>

namespace registry {

enum class Root { ClassesRoot, CurrentUser, LocalMachine };

// What a key handle stands for. The key is found again by its path on every
// call, since another process may have replaced the tree meanwhile.
struct OpenKey {
  Root root { Root::LocalMachine };
  KeyPath path;
};

class Hives {
public:
  static Hives& instance();

  // HKEY_LOCAL_MACHINE's store follows the device folder, and is made
  // anew, from its file, each time the device comes up.
  Store& store(Root root);
  // The key a predefined root or an open handle stands for; null when stale or forged.
  const OpenKey* resolve(HKEY key) const;
  HKEY open(OpenKey key);
  // Predefined roots close without effect; false for a stale or forged handle.
  bool close(HKEY key);

private:
  std::optional<FileStore> m_machine;
  uint64_t m_machine_generation { 0 }; // the device's, when m_machine was made
  MemoryStore m_user;
  MemoryStore m_classes;
  platform::HandleTable<OpenKey, platform::HandleKind::RegistryKey> m_handles;
};

}
