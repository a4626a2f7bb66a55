#include "jet/index_key.h"

#include <array>

#include "common/coding.h"
#include "common/error.h"
#include "common/utf.h"
#include "jet/format.h"

namespace quillark::jet {
namespace {

// General sort order weights of printable ASCII (U+0020..U+007E), FORMAT.md 11.3; case is folded, so a letter
// has one weight for both cases. A second byte of 0 means a one-byte weight; {0, 0} marks a character we
// refuse (the apostrophe and the hyphen are ignorable and need the extra key section).
struct Weight {
  uint8_t first;
  uint8_t second;
};

constexpr std::array<Weight, 0x7F - 0x20> kAsciiWeights = {{
    {0x07, 0}, {0x09, 0}, {0x0A, 0}, {0x0C, 0}, {0x0E, 0}, {0x10, 0}, {0x12, 0}, {0x00, 0},  //  !"#$%&'
    {0x14, 0}, {0x16, 0}, {0x18, 0}, {0x2C, 0}, {0x1A, 0}, {0x00, 0}, {0x1C, 0}, {0x1E, 0},  // ()*+,-./
    {0x36, 0}, {0x38, 0}, {0x3A, 0}, {0x3C, 0}, {0x3E, 0}, {0x40, 0}, {0x42, 0}, {0x44, 0},  // 01234567
    {0x46, 0}, {0x48, 0}, {0x20, 0}, {0x22, 0}, {0x2E, 0}, {0x30, 0}, {0x32, 0}, {0x24, 0},  // 89:;<=>?
    {0x26, 0}, {0x4A, 0}, {0x4C, 0}, {0x4D, 0}, {0x4F, 0}, {0x51, 0}, {0x53, 0}, {0x55, 0},  // @ABCDEFG
    {0x57, 0}, {0x59, 0}, {0x5B, 0}, {0x5C, 0}, {0x5E, 0}, {0x60, 0}, {0x62, 0}, {0x64, 0},  // HIJKLMNO
    {0x66, 0}, {0x68, 0}, {0x69, 0}, {0x6B, 0}, {0x6D, 0}, {0x6F, 0}, {0x71, 0}, {0x73, 0},  // PQRSTUVW
    {0x75, 0}, {0x76, 0}, {0x78, 0}, {0x27, 0}, {0x29, 0}, {0x2A, 0}, {0x2B, 0x02}, {0x2B, 0x03},  // XYZ[\]^_
    {0x2B, 0x07}, {0x4A, 0}, {0x4C, 0}, {0x4D, 0}, {0x4F, 0}, {0x51, 0}, {0x53, 0}, {0x55, 0},  // `abcdefg
    {0x57, 0}, {0x59, 0}, {0x5B, 0}, {0x5C, 0}, {0x5E, 0}, {0x60, 0}, {0x62, 0}, {0x64, 0},     // hijklmno
    {0x66, 0}, {0x68, 0}, {0x69, 0}, {0x6B, 0}, {0x6D, 0}, {0x6F, 0}, {0x71, 0}, {0x73, 0},     // pqrstuvw
    {0x75, 0}, {0x76, 0}, {0x78, 0}, {0x2B, 0x09}, {0x2B, 0x0B}, {0x2B, 0x0D}, {0x2B, 0x0F},     // xyz{|}~
}};


}  // namespace

std::string EncodeLongKey(std::optional<int32_t> value) {
  if (!value) return std::string(1, static_cast<char>(kKeyFlagNullAscending));
  uint8_t b[5];
  b[0] = kKeyFlagAscending;
  EncodeFixed32BE(b + 1, static_cast<uint32_t>(*value) ^ (uint32_t{kKeySignFlip} << 24));
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

std::optional<std::string> EncodeTextKey(std::u16string_view text) {
  if (text.size() > kMaxKeyTextChars) text = text.substr(0, kMaxKeyTextChars);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  std::string key(1, static_cast<char>(kKeyFlagAscending));
  for (char16_t c : text) {
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    const Weight w = kAsciiWeights[c - 0x20];
    if (w.first == 0) return std::nullopt;
    key.push_back(static_cast<char>(w.first));
    if (w.second != 0) key.push_back(static_cast<char>(w.second));
  }
  key.append(reinterpret_cast<const char*>(kKeyTextEnd), sizeof kKeyTextEnd);
  return key;
}

std::string EncodeIndexKey(const TableDefinition& tdef, const RealIndex& index, const std::vector<Value>& values,
                           std::string_view table) {
  std::string key;
  for (const IndexColumn& ic : index.columns) {
    const Column* column = nullptr;
    size_t at = 0;
    for (size_t i = 0; i < tdef.columns.size(); ++i) {
      if (tdef.columns[i].number == ic.column_number) column = &tdef.columns[i], at = i;
    }
    auto unsupported = [&](const std::string& what) {
      return MakeError(ErrorKind::kUnsupported, "table " + std::string(table), what);
    };
    if (column == nullptr || at >= values.size()) throw unsupported("index names a missing column");
    if (!ic.ascending) throw unsupported("descending index on column " + column->name);
    const Value& v = values[at];
    if (column->type == ColumnType::kBoolean) {
      key.push_back(static_cast<char>(!v.is_null() && v.boolean() ? kKeyBooleanYes : kKeyBooleanNo));
      continue;
    }
    if (v.is_null()) {
      key.push_back(static_cast<char>(kKeyFlagNullAscending));
      continue;
    }
    auto integer = [&]() -> int32_t {
      switch (v.kind()) {
        case ValueKind::kLong: return v.long_value();
        case ValueKind::kInteger: return v.integer();
        case ValueKind::kByte: return v.byte();
        default: throw unsupported(std::string("no index key for a ") + ValueKindName(v.kind()));
      }
    };
    switch (column->type) {
      case ColumnType::kLong:
        key += EncodeLongKey(integer());
        break;
      case ColumnType::kInteger: {
        const auto x = static_cast<uint16_t>(integer());
        const uint8_t b[3] = {kKeyFlagAscending, static_cast<uint8_t>((x >> 8) ^ kKeySignFlip), static_cast<uint8_t>(x)};
        key.append(reinterpret_cast<const char*>(b), sizeof b);
        break;
      }
      case ColumnType::kByte:
        key.push_back(static_cast<char>(kKeyFlagAscending));
        key.push_back(static_cast<char>(integer()));
        break;
      case ColumnType::kText: {
        if (column->sort_order != kSortOrderGeneral) throw unsupported("text index in another sort order");
        auto wide = Utf8ToUtf16(v.text());
        auto segment = wide ? EncodeTextKey(*wide) : std::nullopt;
        if (!segment) throw unsupported("no index key for the text \"" + v.text() + "\"");
        key += *segment;
        break;
      }
      default:
        throw unsupported("index on column " + column->name + " of a type we do not key");
    }
  }
  return key;
}

}  // namespace quillark::jet
