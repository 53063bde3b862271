// Typed handle tables: every platform object lives in a slot of a table, and
// its handle packs the object's kind, slot index and the slot's generation.
// A handle whose kind, index or generation does not match finds nothing.
//
// Slots are never freed: a released slot keeps its object (and whatever memory
// the object reserved), so creating and deleting objects in a steady loop does
// not allocate.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

enum class HandleKind : uint8_t {
  None = 0,
  Window,
  DeviceContext,
  Bitmap,
  Pen,
  Brush,
  Region,
  Font,
  Icon,
  Menu,
  Accelerators,
  RegistryKey,
  Module,
  Resource,
  File,
  Process,
  Count
};

// Layout of a handle value: bit 0 is always clear (the platform lets callers
// set it, as SetForegroundWindow's handle-OR-1 form does), bits 1..7 the kind,
// bits 8..31 the slot index plus one, bits 32..63 the generation (a slot would
// have to be reused four billion times before an old handle matched again).
struct HandleBits {
  static uint64_t pack(HandleKind kind, uint32_t index, uint32_t generation) {
    return (uint64_t(generation) << 32) | (uint64_t(index + 1) << 8) | (uint64_t(kind) << 1);
  }
  static HandleKind kind(uint64_t value) { return HandleKind((value >> 1) & 0x7f); }
  static uint32_t index(uint64_t value) { return uint32_t((value >> 8) & 0xffffff) - 1; }
  static uint32_t generation(uint64_t value) { return uint32_t(value >> 32); }
};

template <typename Object, HandleKind Kind>
class HandleTable {
public:
  struct Slot {
    Object object {};
    uint32_t generation { 1 };
    bool live { false };
  };

  // Takes a free slot (reusing released ones first) and returns its handle
  // value; the object keeps whatever state the slot's last user left, so
  // callers reset the fields they rely on.
  uint64_t allocate(Object** out)
  {
    uint32_t index;
    if (!m_free.empty()) {
      index = m_free.back();
      m_free.pop_back();
    } else {
      if (m_slots.size() >= 0xfffffe)
        return 0;
      index = uint32_t(m_slots.size());
      // Room for every slot in the free list, so that releasing one never
      // allocates (and never fails half-way through a destroy).
      if (m_free.capacity() < m_slots.size() + 1)
        m_free.reserve(std::max<size_t>(16, 2 * (m_slots.size() + 1)));
      m_slots.push_back(std::make_unique<Slot>());
    }
    Slot& slot = *m_slots[index];
    slot.live = true;
    if (out)
      *out = &slot.object;
    return HandleBits::pack(Kind, index, slot.generation);
  }

  Object* find(uint64_t value) const
  {
    if (value == 0 || (value & 1) || HandleBits::kind(value) != Kind)
      return nullptr;
    uint32_t index = HandleBits::index(value);
    if (index >= m_slots.size())
      return nullptr;
    Slot& slot = *m_slots[index];
    if (!slot.live || slot.generation != HandleBits::generation(value))
      return nullptr;
    return &slot.object;
  }

  template <typename Handle>
  Object* find(Handle handle) const { return find(uint64_t(reinterpret_cast<uintptr_t>(handle))); }

  // Frees the slot; the handle and every copy of it go stale.
  bool release(uint64_t value)
  {
    if (!find(value))
      return false;
    Slot& slot = *m_slots[HandleBits::index(value)];
    slot.live = false;
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    m_free.push_back(HandleBits::index(value));
    return true;
  }

  template <typename Handle>
  bool release(Handle handle) { return release(uint64_t(reinterpret_cast<uintptr_t>(handle))); }

  // Calls fn(handle_value, object) for every live object, in slot order.
  template <typename Fn>
  void for_each(Fn&& fn) const
  {
    for (uint32_t i = 0; i < m_slots.size(); ++i) {
      Slot& slot = *m_slots[i];
      if (slot.live)
        fn(HandleBits::pack(Kind, i, slot.generation), slot.object);
    }
  }

  size_t live_count() const { return m_slots.size() - m_free.size(); }

  // Reserves room so that the next n allocations do not grow the tables.
  void reserve(size_t n)
  {
    m_slots.reserve(n);
    m_free.reserve(n);
  }

private:
  std::vector<std::unique_ptr<Slot>> m_slots;
  std::vector<uint32_t> m_free;
};

template <typename Handle>
Handle handle_cast(uint64_t value) { return reinterpret_cast<Handle>(uintptr_t(value)); }

template <typename Handle>
uint64_t handle_value(Handle handle) { return uint64_t(reinterpret_cast<uintptr_t>(handle)); }

}
