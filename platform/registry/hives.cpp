/*
 * Turns a key handle into a root and a path, and a root into the store that holds its tree. A
 * caller resolves the handle first, then asks for the store of the root it names. Open handles
 * hold no pointer into a tree, so they outlast a replaced store.
 */
#include "platform/registry/hives.h"

#include "platform/device/device.h"

#include <iterator>

namespace registry {
namespace {

const OpenKey* predefined(HKEY key)
{
  static const OpenKey roots[] = { { Root::ClassesRoot, {} }, { Root::CurrentUser, {} }, { Root::LocalMachine, {} } };
  uint64_t value = platform::handle_value(key);
  uint64_t first = platform::handle_value(HKEY_CLASSES_ROOT);
  // Needs the predefined handles to be consecutive, in the order of roots.
  return value >= first && value - first < std::size(roots) ? &roots[value - first] : nullptr;
}

}

Hives& Hives::instance()
{
  static Hives hives;
  return hives;
}

Store& Hives::store(Root root)
{
  switch (root) {
  case Root::ClassesRoot:
    return m_classes;
  case Root::CurrentUser:
    return m_user;
  case Root::LocalMachine:
    break;
  }
  std::filesystem::path file = device::folder() / "system.reg";
  if (!m_machine || m_machine->file() != file || m_machine_generation != device::generation()) {
    // Destroys the previous store, so a reference from an earlier call must not be kept.
    m_machine.emplace(file);
    m_machine_generation = device::generation();
  }
  return *m_machine;
}

const OpenKey* Hives::resolve(HKEY key) const
{
  if (const OpenKey* root = predefined(key))
    return root;
  return m_handles.find(key);
}

HKEY Hives::open(OpenKey key)
{
  OpenKey* slot = nullptr;
  uint64_t handle = m_handles.allocate(&slot);
  if (slot)
    *slot = std::move(key);
  return platform::handle_cast<HKEY>(handle);
}

bool Hives::close(HKEY key)
{
  return predefined(key) || m_handles.release(key);
}

}
