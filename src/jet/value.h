// One column value of a Jet row: Null or a value of one of the storage types the engine reads and writes.
#ifndef QUILLARK_JET_VALUE_H_
#define QUILLARK_JET_VALUE_H_

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillark::jet {

// Currency: the amount × 10000, as stored.
struct Currency {
  int64_t scaled = 0;
  bool operator==(const Currency&) const = default;
};

// Date/Time: days since 1899-12-30 00:00; the fraction is the time of day.
struct DateTime {
  double days = 0;
  bool operator==(const DateTime&) const = default;
};

// Replication ID: the 16 bytes as stored (first three groups little-endian).
struct Guid {
  std::array<uint8_t, 16> bytes{};
  bool operator==(const Guid&) const = default;
};

using Bytes = std::vector<uint8_t>;

// The kind of a Value; the order matches the alternatives of Value's variant.
enum class ValueKind {
  kNull,
  kBoolean,  // Yes/No
  kLong,     // Long Integer, int32
  kInteger,  // Integer, int16
  kByte,     // Byte, uint8
  kDouble,
  kSingle,  // float
  kCurrency,
  kDateTime,
  kGuid,
  kText,   // Text and Memo, UTF-8
  kBytes,  // Binary and OLE Object
};

class Value {
 public:
  Value() = default;  // Null

  static Value Null() { return Value(); }
  static Value Boolean(bool v) { return Value(Storage(std::in_place_index<1>, v)); }
  static Value Long(int32_t v) { return Value(Storage(std::in_place_index<2>, v)); }
  static Value Integer(int16_t v) { return Value(Storage(std::in_place_index<3>, v)); }
  static Value Byte(uint8_t v) { return Value(Storage(std::in_place_index<4>, v)); }
  static Value Double(double v) { return Value(Storage(std::in_place_index<5>, v)); }
  static Value Single(float v) { return Value(Storage(std::in_place_index<6>, v)); }
  static Value FromCurrency(Currency v) { return Value(Storage(std::in_place_index<7>, v)); }
  static Value FromDateTime(DateTime v) { return Value(Storage(std::in_place_index<8>, v)); }
  static Value FromGuid(const Guid& v) { return Value(Storage(std::in_place_index<9>, v)); }
  static Value Text(std::string utf8) { return Value(Storage(std::in_place_index<10>, std::move(utf8))); }
  static Value FromBytes(Bytes v) { return Value(Storage(std::in_place_index<11>, std::move(v))); }

  ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
  bool is_null() const { return kind() == ValueKind::kNull; }

  // Accessors. REQUIRES: kind() is the matching kind; otherwise they throw quillark::Error
  // (kInvalidArgument).
  bool boolean() const { return Get<1>("Yes/No"); }
  int32_t long_value() const { return Get<2>("Long Integer"); }
  int16_t integer() const { return Get<3>("Integer"); }
  uint8_t byte() const { return Get<4>("Byte"); }
  double double_value() const { return Get<5>("Double"); }
  float single() const { return Get<6>("Single"); }
  Currency currency() const { return Get<7>("Currency"); }
  DateTime date_time() const { return Get<8>("Date/Time"); }
  const Guid& guid() const { return Get<9>("GUID"); }
  const std::string& text() const { return Get<10>("Text"); }
  const Bytes& bytes() const { return Get<11>("bytes"); }

  bool operator==(const Value&) const = default;

 private:
  using Storage = std::variant<std::monostate, bool, int32_t, int16_t, uint8_t, double, float, Currency,
                               DateTime, Guid, std::string, Bytes>;

  explicit Value(Storage v) : v_(std::move(v)) {}

  template <size_t I>
  const std::variant_alternative_t<I, Storage>& Get(const char* what) const {
    if (v_.index() != I) ThrowKindMismatch(what);
    return std::get<I>(v_);
  }
  [[noreturn]] void ThrowKindMismatch(const char* wanted) const;

  Storage v_;
};

// Short name of a kind, for messages ("Null", "Long Integer", "Text", ...).
const char* ValueKindName(ValueKind kind);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_VALUE_H_
