// The registry held in memory: a tree of keys, each with its values in the
// order they were first set. Names compare case-insensitively and keep the
// case they were first written with.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

struct Value {
  std::u16string name; // empty for the key's default value
  DWORD type { 0 };
  std::vector<uint8_t> data;
};

// A key path below a root, one name per level.
using KeyPath = std::vector<std::u16string>;

// The platform's limit on the depth of a key tree; it also keeps the
// recursive walks over a tree (writing, destroying) off the end of the stack.
constexpr size_t deepest_key_path = 512;
constexpr size_t longest_key_name = 255; // characters

// Upper-cases ASCII, Latin-1, Greek and Cyrillic letters, so that names
// differing only in case compare equal.
std::u16string fold_case(std::u16string_view name);

class Key {
public:
  Key() = default;
  Key(std::u16string name, int64_t modified);

  const std::u16string& name() const { return m_name; }
  int64_t modified() const { return m_modified; }
  const std::vector<Value>& values() const { return m_values; }
  // Sorted by case-folded name, so a key's subkeys always come out in the same order.
  const std::vector<Key>& subkeys() const { return m_subkeys; }

  const Key* find_subkey(std::u16string_view name) const;
  Key* find_subkey(std::u16string_view name);
  // Returns the subkey, creating it when missing; `created` tells which.
  Key& ensure_subkey(std::u16string_view name, int64_t now, bool& created);

  void set_modified(int64_t time) { m_modified = time; }

  // Lines of the file the device does not use (#time=, #class=, #link),
  // kept as they were read and written back after the key's own line.
  const std::vector<std::string>& options() const { return m_options; }
  void add_option(std::string line) { m_options.push_back(std::move(line)); }

  const Value* find_value(std::u16string_view name) const;
  // Both touch the key's time only when they change something.
  void set_value(std::u16string_view name, DWORD type, std::vector<uint8_t> data, int64_t now);
  bool delete_value(std::u16string_view name, int64_t now);

private:
  std::vector<Key>::const_iterator subkey_position(std::u16string_view folded) const;

  std::u16string m_name;
  std::u16string m_folded;
  int64_t m_modified { 0 };
  std::vector<Value> m_values;
  std::vector<Key> m_subkeys;
  std::vector<std::string> m_options;
};

class Tree {
public:
  const Key& root() const { return m_root; }

  const Key* find(const KeyPath& path) const;
  Key* find(const KeyPath& path);
  // Creates the key and any missing key above it; returns whether the key itself was new.
  bool create(const KeyPath& path, int64_t now);
  // For reading a file: the key gets the file's time for it; keys created
  // above it get that time too, and keys that exist keep theirs.
  void load_key(const KeyPath& path, int64_t time);

  // The file's option lines before its first key (#arch=), kept likewise.
  const std::vector<std::string>& options() const { return m_options; }
  void add_option(std::string line) { m_options.push_back(std::move(line)); }

private:
  Key m_root;
  std::vector<std::string> m_options;
};

}
