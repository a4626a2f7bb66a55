// Key equality of the table merge, and an index that answers its searches without walking a table.
#ifndef QUILLARK_ADDON_DB_MERGE_KEY_H_
#define QUILLARK_ADDON_DB_MERGE_KEY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ado/variant.h"

namespace quillark {

// Key equality of the merge: two Nulls are equal, a Null equals nothing else (not even empty text); two texts
// are equal when they are the same characters, case included; two numbers when numerically equal (compared
// as doubles). A text and a number, or values of other kinds, are equal only when of one kind and the same
// value.
bool KeyEquals(const Variant& a, const Variant& b);

// A hash that agrees with KeyEquals: keys it calls equal hash alike. nullopt for a key equal to nothing, not
// even to itself (a NaN), which no search can find.
std::optional<size_t> KeyHash(const Variant& key);

// Keys with a position each (the row they came from), looked up under KeyEquals. When equal keys are added,
// the first one keeps its position, as a walk from the first row stops at the first equal key. An open
// hash table over a vector of entries: a few dozen bytes per key, and one cache line per lookup or so.
class KeyIndex {
 public:
  void Add(const Variant& key, size_t position);
  // The position of the first added key equal to `key`; nullopt when none is.
  std::optional<size_t> Find(const Variant& key) const;

 private:
  struct Entry {
    Variant key;
    size_t hash;
    size_t position;
  };
  // The slot of the entry equal to `key`, or the empty slot where it would go.
  size_t Probe(const Variant& key, size_t hash) const;
  void Grow();

  std::vector<Entry> entries_;  // at most one per class of equal keys
  std::vector<uint32_t> slots_;  // entry index + 1, 0 when empty; a power of two, at most half full
};

}  // namespace quillark

#endif  // QUILLARK_ADDON_DB_MERGE_KEY_H_
