/*
 * Decides when two merge keys are equal, gives each key a hash that agrees with that equality, and
 * indexes keys by the row they came from. KeyIndex::Add hashes a key with KeyHash and drops keys
 * that have no hash. It doubles the slot table to keep it at most half full, then probes linearly
 * for an equal key or an empty slot. Find hashes the same way and follows the same probe, so equal
 * keys always meet in one chain.
 */
#include "addon_db/merge_key.h"

#include <functional>
#include <string_view>

namespace quillark {

namespace {

std::optional<double> AsNumber(const Variant& v) {
  switch (v.kind()) {
    case jet::ValueKind::kLong: return v.long_value();
    case jet::ValueKind::kInteger: return v.integer();
    case jet::ValueKind::kByte: return v.byte();
    case jet::ValueKind::kDouble: return v.double_value();
    case jet::ValueKind::kSingle: return v.single();
    // The scaled value is divided by 10000: a scaled value of 12345 compares as 1.2345.
    case jet::ValueKind::kCurrency: return static_cast<double>(v.currency().scaled) / 10000.0;
    default: return std::nullopt;
  }
}

// -0.0 equals 0.0 but differs in its bits.
size_t HashDouble(double d) { return std::hash<double>{}(d == 0 ? 0.0 : d); }

// Hashes the raw bytes as if they were a string of chars, so equal byte runs hash alike whatever
// their kind.
size_t HashBytes(const void* data, size_t size) {
  return std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size));
}

}  // namespace

bool KeyEquals(const Variant& a, const Variant& b) {
  // A Null is settled here, before any conversion, so it never reaches AsNumber or the Variant
  // comparison.
  if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
  // Two longs, and then two texts, are compared directly without the conversion to double below.
  if (a.kind() == jet::ValueKind::kLong && b.kind() == jet::ValueKind::kLong) return a.long_value() == b.long_value();
  if (a.kind() == jet::ValueKind::kText && b.kind() == jet::ValueKind::kText) return a.text() == b.text();
  std::optional<double> x = AsNumber(a), y = AsNumber(b);
  if (x && y) return *x == *y;
  // Any pair not settled above, such as a text against a number, falls to the Variant's own
  // comparison.
  return a == b;
}

std::optional<size_t> KeyHash(const Variant& key) {
  // Only a key unequal to itself, such as a double NaN, fails here, so it gets no hash.
  if (!KeyEquals(key, key)) return std::nullopt;
  // Every number hashes by its value as a double, whatever its kind, since KeyEquals compares them so; the
  // other kinds equal only themselves, so their kind goes into the hash.
  if (std::optional<double> d = AsNumber(key)) return HashDouble(*d);
  // The kind is scaled by a fixed constant so each kind's hashes start from a different value
  // before the value is mixed in.
  const size_t kind = static_cast<size_t>(key.kind()) * 0x9e3779b97f4a7c15ull;
  switch (key.kind()) {
    case jet::ValueKind::kNull: return kind;
    case jet::ValueKind::kBoolean: return kind ^ (key.boolean() ? 1 : 0);
    case jet::ValueKind::kDateTime: return kind ^ HashDouble(key.date_time().days);
    case jet::ValueKind::kGuid: return kind ^ HashBytes(key.guid().bytes.data(), key.guid().bytes.size());
    case jet::ValueKind::kText: return kind ^ HashBytes(key.text().data(), key.text().size());
    case jet::ValueKind::kBytes: return kind ^ HashBytes(key.bytes().data(), key.bytes().size());
    default: return kind;  // a number, handled above
  }
}

size_t KeyIndex::Probe(const Variant& key, size_t hash) const {
  // This mask works only because the slot count is a power of two: with 16 slots the mask is 15,
  // and a hash of 35 starts at slot 3.
  const size_t mask = slots_.size() - 1;
  // The loop always ends, because Add keeps at least half the slots empty; Find never probes an
  // empty table.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (slot == 0) return i;
    const Entry& e = entries_[slot - 1];
    // The stored hash is compared first, so KeyEquals runs only on likely matches.
    if (e.hash == hash && KeyEquals(e.key, key)) return i;
  }
}

void KeyIndex::Grow() {
  slots_.assign(slots_.empty() ? 16 : slots_.size() * 2, 0);
  // Entries are reinserted in their original order and are all distinct, so each lands in an empty
  // slot under the new mask.
  for (size_t i = 0; i < entries_.size(); ++i) slots_[Probe(entries_[i].key, entries_[i].hash)] = static_cast<uint32_t>(i + 1);
}

void KeyIndex::Add(const Variant& key, size_t position) {
  std::optional<size_t> hash = KeyHash(key);
  if (!hash) return;
  // This check runs before the duplicate test, so adding a duplicate may still grow the table. The
  // first Add grows 0 slots to 16. With 16 slots the ninth entry gives (8+1)*2 = 18 > 16, which
  // doubles the table to 32.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const size_t at = Probe(key, *hash);
  // An equal key is already present, so the earlier row keeps its position.
  if (slots_[at] != 0) return;
  entries_.push_back(Entry{key, *hash, position});
  slots_[at] = static_cast<uint32_t>(entries_.size());
}

std::optional<size_t> KeyIndex::Find(const Variant& key) const {
  std::optional<size_t> hash = KeyHash(key);
  if (!hash || slots_.empty()) return std::nullopt;
  const uint32_t slot = slots_[Probe(key, *hash)];
  // Reaching an empty slot means no equal key was ever added.
  if (slot == 0) return std::nullopt;
  return entries_[slot - 1].position;
}

}  // namespace quillark
