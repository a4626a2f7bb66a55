/*
 * Encodes a vector of Values into the row layout that RowView reads back. EncodeRow sizes the
 * fixed area from the furthest-reaching fixed column, and writes each present fixed value in place
 * through PutFixed. It collects each variable value's bytes through VariableBytes, then appends
 * the variable data, the offsets in reverse, the variable count and the null mask. A value of the
 * wrong kind or out of a column's range throws kInvalidArgument, naming the table and column; a
 * column type with no encoder throws kUnsupported.
 */
#include "jet/row_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/coding.h"
#include "common/error.h"
#include "common/utf.h"
#include "jet/text.h"

namespace quillark::jet {
namespace {

Error BadValue(std::string_view table, const Column& column, const std::string& what) {
  return MakeError(ErrorKind::kInvalidArgument, "table " + std::string(table) + ", column " + column.name, what);
}

// A fixed-size value, little-endian, as the column stores it.
void PutFixed(uint8_t* out, const Column& column, const Value& v, std::string_view table) {
  auto wrong = [&] { return BadValue(table, column, std::string("cannot store a ") + ValueKindName(v.kind())); };
  // Widens Byte, Integer and Long values to int64_t, so one range check serves each column width.
  auto integer = [&]() -> int64_t {
    switch (v.kind()) {
      case ValueKind::kLong: return v.long_value();
      case ValueKind::kInteger: return v.integer();
      case ValueKind::kByte: return v.byte();
      default: throw wrong();
    }
  };
  // Accepts the integer kinds too, converting them to double.
  auto real = [&]() -> double {
    switch (v.kind()) {
      case ValueKind::kDouble: return v.double_value();
      case ValueKind::kSingle: return v.single();
      case ValueKind::kLong: case ValueKind::kInteger: case ValueKind::kByte: return static_cast<double>(integer());
      default: throw wrong();
    }
  };
  // Storing 300 in a Byte column, for example, throws "value 300 out of range".
  auto in_range = [&](int64_t x, int64_t lo, int64_t hi) {
    if (x < lo || x > hi) throw BadValue(table, column, "value " + std::to_string(x) + " out of range");
    return x;
  };
  switch (column.type) {
    case ColumnType::kByte: out[0] = static_cast<uint8_t>(in_range(integer(), 0, 255)); break;
    case ColumnType::kInteger: EncodeFixed16LE(out, static_cast<uint16_t>(in_range(integer(), -32768, 32767))); break;
    case ColumnType::kLong: EncodeFixed32LE(out, static_cast<uint32_t>(integer())); break;
    case ColumnType::kCurrency:
      if (v.kind() != ValueKind::kCurrency) throw wrong();
      EncodeFixed64LE(out, static_cast<uint64_t>(v.currency().scaled));
      break;
    // The value is narrowed to float before its bits are stored.
    case ColumnType::kSingle: EncodeFixed32LE(out, std::bit_cast<uint32_t>(static_cast<float>(real()))); break;
    case ColumnType::kDouble: EncodeFixed64LE(out, std::bit_cast<uint64_t>(real())); break;
    case ColumnType::kDateTime:
      if (v.kind() != ValueKind::kDateTime) throw wrong();
      EncodeFixed64LE(out, std::bit_cast<uint64_t>(v.date_time().days));
      break;
    case ColumnType::kGuid:
      if (v.kind() != ValueKind::kGuid) throw wrong();
      std::memcpy(out, v.guid().bytes.data(), kGuidSize);
      break;
    default:
      throw MakeError(ErrorKind::kUnsupported, "table " + std::string(table) + ", column " + column.name,
                      "cannot write this column type");
  }
}

std::vector<uint8_t> VariableBytes(const Column& column, const Value& v, std::string_view table) {
  if (column.type == ColumnType::kText) {
    if (v.kind() != ValueKind::kText) {
      throw BadValue(table, column, std::string("cannot store a ") + ValueKindName(v.kind()));
    }
    auto wide = Utf8ToUtf16(v.text());
    if (!wide) throw BadValue(table, column, "text is not UTF-8");
    // column.length counts bytes at two per UTF-16 unit, so a length of 100 allows 50 units. The
    // check is made before compression, whatever size EncodeText then produces.
    const size_t max_chars = column.length / 2;
    if (wide->size() > max_chars) {
      throw BadValue(table, column,
                     "text of " + std::to_string(wide->size()) + " characters longer than " +
                         std::to_string(max_chars));
    }
    return EncodeText(*wide, column.compressed(), "table " + std::string(table) + ", column " + column.name);
  }
  if (column.type == ColumnType::kBinary) {
    if (v.kind() != ValueKind::kBytes) {
      throw BadValue(table, column, std::string("cannot store a ") + ValueKindName(v.kind()));
    }
    // For Binary, the limit is column.length bytes of the raw value.
    if (v.bytes().size() > column.length) throw BadValue(table, column, "value longer than the column");
    return v.bytes();
  }
  throw MakeError(ErrorKind::kUnsupported, "table " + std::string(table) + ", column " + column.name,
                  "cannot write this column type");
}

}  // namespace

std::vector<uint8_t> EncodeRow(const TableDefinition& tdef, const std::vector<Value>& values, std::string_view table) {
  if (values.size() != tdef.columns.size()) {
    throw MakeError(ErrorKind::kInvalidArgument, "table " + std::string(table),
                    std::to_string(values.size()) + " values for " + std::to_string(tdef.columns.size()) +
                        " columns");
  }
  // The fixed area ends at the largest fixed_offset + length; Yes/No columns take no space there.
  // Fixed columns at offset 0 length 4 and offset 4 length 8, for example, give 12 bytes, so the
  // row starts at 2 + 12 bytes.
  size_t fixed_size = 0;
  for (const auto& c : tdef.columns) {
    if (c.is_fixed() && c.type != ColumnType::kBoolean) {
      fixed_size = std::max<size_t>(fixed_size, c.fixed_offset + c.length);
    }
  }
  // The mask and the count field both use max_cols, which RowView reads back as the row's column
  // count.
  std::vector<uint8_t> null_mask(NullMaskSize(tdef.max_cols), 0);
  std::vector<uint8_t> row(kRowFixedAreaOffset + fixed_size, 0);
  EncodeFixed16LE(row.data(), tdef.max_cols);
  // Indexed by var_index. A Null variable column keeps an empty entry, which becomes a zero-length
  // field.
  std::vector<std::vector<uint8_t>> var_data(tdef.num_var);

  for (size_t i = 0; i < tdef.columns.size(); ++i) {
    const Column& c = tdef.columns[i];
    const Value& v = values[i];
    bool present = !v.is_null();
    if (c.type == ColumnType::kBoolean) {
      if (present && v.kind() != ValueKind::kBoolean) {
        throw BadValue(table, c, std::string("cannot store a ") + ValueKindName(v.kind()));
      }
      // A Yes/No value is only its mask bit: false and Null both leave the bit clear.
      present = present && v.boolean();
    } else if (present && c.is_fixed()) {
      PutFixed(&row[kRowFixedAreaOffset + c.fixed_offset], c, v, table);
    } else if (present) {
      var_data[c.var_index] = VariableBytes(c, v, table);
    }
    if (present) null_mask[c.number / 8] |= static_cast<uint8_t>(1u << (c.number % 8));
  }

  if (tdef.num_var > 0) {
    std::vector<uint16_t> offsets(tdef.num_var + 1);
    for (size_t k = 0; k < tdef.num_var; ++k) {
      // Each offset is the field's start from the beginning of the row, taken before its bytes are
      // appended.
      offsets[k] = static_cast<uint16_t>(row.size());
      row.insert(row.end(), var_data[k].begin(), var_data[k].end());
    }
    offsets[tdef.num_var] = static_cast<uint16_t>(row.size());
    // Written from eod down to offset 0, so offset 0 lands just below the count field, where
    // RowView looks for it.
    for (size_t k = tdef.num_var + 1; k-- > 0;) {
      uint8_t b[2];
      EncodeFixed16LE(b, offsets[k]);
      row.insert(row.end(), b, b + 2);
    }
    uint8_t b[2];
    EncodeFixed16LE(b, tdef.num_var);
    row.insert(row.end(), b, b + 2);
  }
  row.insert(row.end(), null_mask.begin(), null_mask.end());
  // Checked on the fully assembled row, trailer and mask included.
  if (row.size() > kMaxRowSize) {
    throw MakeError(ErrorKind::kInvalidArgument, "table " + std::string(table),
                    "row of " + std::to_string(row.size()) + " bytes is too long");
  }
  return row;
}

}  // namespace quillark::jet
