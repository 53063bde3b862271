/*
 * Holds keys in nested vectors and finds them by case-folded name. Tree walks a path from the root
 * one level at a time; each Key keeps its subkeys sorted by folded name for a binary search, and
 * its values unsorted, searched in turn. Adding or removing an entry can move its neighbours, so a
 * pointer or reference to a key or value must not be held across such a change. The caller
 * supplies the time that marks a changed key.
 */
#include "platform/registry/tree.h"

#include <algorithm>
#include <utility>

namespace registry {
namespace {

char16_t fold_unit(char16_t c)
{
  if (c >= u'a' && c <= u'z')
    return char16_t(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) // Latin-1 small letters
    return char16_t(c - 0x20);
  // 0x3C2, the final sigma, has no capital 0x20 below it and stays as it is.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) // Greek small letters
    return char16_t(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) // Cyrillic small letters
    return char16_t(c - 0x20);
  // Here the capitals lie 0x50 lower: 0x451 becomes 0x401.
  if (c >= 0x450 && c <= 0x45F)
    return char16_t(c - 0x50);
  return c;
}

bool same_name(std::u16string_view a, std::u16string_view b)
{
  return a.size() == b.size()
      && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return fold_unit(x) == fold_unit(y); });
}

}

std::u16string fold_case(std::u16string_view name)
{
  std::u16string folded(name);
  for (char16_t& c : folded)
    c = fold_unit(c);
  return folded;
}

Key::Key(std::u16string name, int64_t modified)
    : m_name(std::move(name))
    , m_folded(fold_case(m_name))
    , m_modified(modified)
{
}

std::vector<Key>::const_iterator Key::subkey_position(std::u16string_view folded) const
{
  // Needs an already folded name, and gives the place where a missing one must be inserted to keep
  // the order.
  return std::lower_bound(m_subkeys.begin(), m_subkeys.end(), folded,
      [](const Key& key, std::u16string_view name) { return std::u16string_view(key.m_folded) < name; });
}

const Key* Key::find_subkey(std::u16string_view name) const
{
  std::u16string folded = fold_case(name);
  auto position = subkey_position(folded);
  return position != m_subkeys.end() && position->m_folded == folded ? &*position : nullptr;
}

Key* Key::find_subkey(std::u16string_view name)
{
  return const_cast<Key*>(std::as_const(*this).find_subkey(name));
}

Key& Key::ensure_subkey(std::u16string_view name, int64_t now, bool& created)
{
  std::u16string folded = fold_case(name);
  auto position = subkey_position(folded);
  created = position == m_subkeys.end() || position->m_folded != folded;
  if (!created)
    return m_subkeys[size_t(position - m_subkeys.begin())];
  // Only a new subkey touches this key's time.
  m_modified = now;
  return *m_subkeys.insert(position, Key(std::u16string(name), now));
}

const Value* Key::find_value(std::u16string_view name) const
{
  auto found = std::find_if(m_values.begin(), m_values.end(), [&](const Value& value) { return same_name(value.name, name); });
  return found == m_values.end() ? nullptr : &*found;
}

void Key::set_value(std::u16string_view name, DWORD type, std::vector<uint8_t> data, int64_t now)
{
  Value* value = const_cast<Value*>(find_value(name));
  if (!value) {
    m_values.push_back(Value { std::u16string(name), type, std::move(data) });
  } else if (value->type != type || value->data != data) {
    value->type = type;
    value->data = std::move(data);
  } else {
    return;
  }
  m_modified = now;
}

bool Key::delete_value(std::u16string_view name, int64_t now)
{
  const Value* value = find_value(name);
  if (!value)
    return false;
  m_values.erase(m_values.begin() + (value - m_values.data()));
  m_modified = now;
  return true;
}

const Key* Tree::find(const KeyPath& path) const
{
  const Key* key = &m_root;
  for (size_t i = 0; key && i < path.size(); ++i)
    key = key->find_subkey(path[i]);
  return key;
}

Key* Tree::find(const KeyPath& path)
{
  return const_cast<Key*>(std::as_const(*this).find(path));
}

bool Tree::create(const KeyPath& path, int64_t now)
{
  Key* key = &m_root;
  bool created = false;
  // Each level overwrites created, so the last name decides; an empty path creates nothing and
  // returns false.
  for (const std::u16string& name : path)
    key = &key->ensure_subkey(name, now, created);
  return created;
}

void Tree::load_key(const KeyPath& path, int64_t time)
{
  Key* key = &m_root;
  bool created = false;
  for (const std::u16string& name : path) {
    int64_t kept = key->modified();
    Key* subkey = &key->ensure_subkey(name, time, created);
    // Undoes the time ensure_subkey gives the parent of a new key. With [A\\B] at 20 and then [A]
    // at 10, A is made with 20 and then set to 10; a later [A\\C] at 30 leaves it at 10.
    key->set_modified(kept);
    key = subkey;
  }
  key->set_modified(time);
}

}
