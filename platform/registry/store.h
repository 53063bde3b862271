// Where a root's tree lives. Every change goes through change(), so a store
// that persists can take its lock, catch up with other writers and save.
#pragma once

#include "platform/registry/tree.h"

#include <functional>

namespace registry {

// An edit returns ERROR_SUCCESS or the error of the call; it must leave the
// tree as it was when it fails.
using Edit = std::function<LONG(Tree&)>;

class Store {
public:
  virtual ~Store() = default;
  // The newest tree, for reading.
  virtual const Tree& read() = 0;
  // Applies the edit to the newest tree and keeps the result; returns the
  // edit's result, or an error when the result could not be kept.
  virtual LONG change(const Edit& edit) = 0;
};

// A root that lives as long as the process.
class MemoryStore final : public Store {
public:
  const Tree& read() override { return m_tree; }
  LONG change(const Edit& edit) override { return edit(m_tree); }

private:
  Tree m_tree;
};

}
