/*
 * Decodes the bytes of one table row into Values. RowView's constructor parses and bounds-checks
 * the layout once: the column count at the front and the null mask at the back, plus, when the
 * table has variable columns, the variable count and offset table just before the mask. Get then
 * decodes one column from those saved positions, taking it from the fixed area or the variable
 * data and reading Memo and OLE values through ReadLongValue. DecodeRow builds one RowView and
 * calls Get for each wanted column. The anonymous-namespace helpers turn raw little-endian bytes
 * into numbers, decimal text and per-type sizes.
 */
#include "jet/row.h"

#include <cstring>

#include "common/coding.h"
#include "common/error.h"
#include "jet/long_value.h"
#include "jet/text.h"

namespace quillark::jet {
namespace {

// Copies the bits of the little-endian 64-bit word into a double through memcpy instead of a
// pointer cast; DecodeFloat does the same with 32 bits.
double DecodeDouble(const uint8_t* p) {
  const uint64_t bits = DecodeFixed64LE(p);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

float DecodeFloat(const uint8_t* p) {
  const uint32_t bits = DecodeFixed32LE(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Decimal: a sign byte and a 128-bit magnitude as four 32-bit little-endian words, most significant first,
// shown as its exact decimal text (the value type has no decimal kind).
std::string DecodeNumeric(const uint8_t* p, uint8_t scale) {
  // p[0] is the sign, so the words start at p + 1. Each pass shifts the value so far up 32 bits
  // and ORs in the next word.
  unsigned __int128 magnitude = 0;
  for (size_t word = 0; word < 4; ++word) magnitude = (magnitude << 32) | DecodeFixed32LE(p + 1 + word * 4);
  std::string digits;
  // do/while, so a zero magnitude still yields the digit "0" rather than an empty string.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  // Pads so at least one digit precedes the point. With scale 2, magnitude 5 becomes "005" and
  // then "0.05", and magnitude 1234 becomes "12.34".
  if (scale > 0) {
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, 1, '.');
  }
  // Any nonzero sign byte prefixes a minus.
  if (p[0] != 0) digits.insert(0, 1, '-');
  return digits;
}

// Bytes a fixed column takes in the fixed area. Text and Binary columns can be fixed-length too (flag 0x01,
// fixedTextTestV2000.mdb); they take their descriptor length.
size_t FixedSize(const Column& c) {
  // Returns 0 for types without a fixed encoding; Get rejects a 0 unless the column is Text or
  // Binary, whose own length may be 0.
  switch (c.type) {
    case ColumnType::kText:
    case ColumnType::kBinary:
      return c.length;
    case ColumnType::kByte:
      return kByteSize;
    case ColumnType::kInteger:
      return kIntegerSize;
    case ColumnType::kLong:
      return kLongSize;
    case ColumnType::kCurrency:
      return kCurrencySize;
    case ColumnType::kSingle:
      return kSingleSize;
    case ColumnType::kDouble:
      return kDoubleSize;
    case ColumnType::kDateTime:
      return kDateTimeSize;
    case ColumnType::kGuid:
      return kGuidSize;
    case ColumnType::kNumeric:
      return kNumericSize;
    default:
      return 0;
  }
}

// p is the column's start in the fixed area, and Get has already checked that FixedSize(c) bytes
// fit before data_end_. The 16- and 32-bit words are cast to signed types, so they read as two's
// complement.
Value DecodeFixed(const Column& c, const uint8_t* p) {
  switch (c.type) {
    case ColumnType::kByte:
      return Value::Byte(p[0]);
    case ColumnType::kInteger:
      return Value::Integer(static_cast<int16_t>(DecodeFixed16LE(p)));
    case ColumnType::kLong:
      return Value::Long(static_cast<int32_t>(DecodeFixed32LE(p)));
    case ColumnType::kCurrency:
      return Value::FromCurrency(Currency{static_cast<int64_t>(DecodeFixed64LE(p))});
    case ColumnType::kSingle:
      return Value::Single(DecodeFloat(p));
    case ColumnType::kDouble:
      return Value::Double(DecodeDouble(p));
    case ColumnType::kDateTime:
      return Value::FromDateTime(DateTime{DecodeDouble(p)});
    case ColumnType::kGuid: {
      Guid g;
      std::memcpy(g.bytes.data(), p, g.bytes.size());
      return Value::FromGuid(g);
    }
    case ColumnType::kNumeric:
      return Value::Text(DecodeNumeric(p, c.scale));
    case ColumnType::kText:
      return Value::Text(DecodeText(std::span<const uint8_t>(p, c.length)));
    case ColumnType::kBinary:
      return Value::FromBytes(Bytes(p, p + c.length));
    default:
      return Value();
  }
}

std::string ColumnContext(const std::string& context, const Column& c) {
  return context + ": column " + c.name;
}

// Marked noreturn, so the default branch of Get's switch needs no return after it.
[[noreturn]] void ThrowUnsupportedType(const std::string& context, const Column& c) {
  throw MakeError(ErrorKind::kUnsupported, ColumnContext(context, c),
                  "column type " + std::to_string(static_cast<int>(c.type)) + " is not supported");
}

}  // namespace

RowView::RowView(const TableDefinition& tdef, std::span<const uint8_t> row, const PageFile& file, std::string context)
    : tdef_(&tdef), row_(row), file_(&file), context_(std::move(context)) {
  // The 2-byte column count must be there before anything else can be read.
  if (row.size() < kRowColumnCountSize) throw MakeError(ErrorKind::kCorrupt, context_, "row shorter than 2 bytes");
  column_count_ = DecodeFixed16LE(row.data());
  // The mask is sized from the row's own count, not the table's, so a row written before columns
  // were added has a shorter mask; 10 columns, for example, give ceil(10/8) = 2 bytes.
  const size_t mask_size = NullMaskSize(column_count_);
  if (kRowColumnCountSize + mask_size > row.size()) {
    throw MakeError(ErrorKind::kCorrupt, context_,
                    "null mask of " + std::to_string(column_count_) + " columns does not fit the row (" +
                        std::to_string(row.size()) + " bytes)");
  }
  null_mask_ = row.data() + row.size() - mask_size;
  // `data_end_`: where the fixed and variable data end and the trailer starts.
  data_end_ = row.size() - mask_size;
  // Without variable columns there is no trailer: var_count_ stays 0 and the data runs up to the
  // mask.
  if (tdef.num_var == 0) return;

  if (data_end_ < kRowColumnCountSize + kRowVarCountSize) {
    throw MakeError(ErrorKind::kCorrupt, context_, "row too short for its variable-column count");
  }
  var_count_ = DecodeFixed16LE(row.data() + data_end_ - kRowVarCountSize);
  // For V = 3, the trailer is the 2-byte count, 3 × 2 offset bytes and the 2-byte eod: 10 bytes in
  // all.
  const size_t trailer = kRowVarCountSize + var_count_ * kRowVarOffsetSize + kRowEodSize;
  if (kRowColumnCountSize + trailer > data_end_) {
    throw MakeError(ErrorKind::kCorrupt, context_,
                    std::to_string(var_count_) + " variable-column offsets do not fit the row (" +
                        std::to_string(row.size()) + " bytes)");
  }
  const uint8_t* count_field = row.data() + data_end_ - kRowVarCountSize;
  var_offsets_.resize(var_count_ + 1);
  // Offsets are read downward from the count field: offset 0 sits just below it, and eod, entry
  // var_count_, is lowest.
  for (size_t k = 0; k <= var_count_; ++k) {
    // Offset k sits k + 1 fields below the count; offset var_count_ is eod.
    var_offsets_[k] = DecodeFixed16LE(count_field - (k + 1) * kRowVarOffsetSize);
  }
  // data_end_ now stops where eod starts, so fixed and variable data must lie below the trailer.
  data_end_ -= trailer;
  // Every offset, eod included, must lie within [2, data_end_] and never decrease. That keeps each
  // field that Get cuts with subspan inside the row, with a length that is not negative.
  for (size_t k = 0; k <= var_count_; ++k) {
    if (var_offsets_[k] < kRowColumnCountSize || var_offsets_[k] > data_end_ ||
        (k > 0 && var_offsets_[k] < var_offsets_[k - 1])) {
      throw MakeError(ErrorKind::kCorrupt, context_,
                      "variable-column offset " + std::to_string(k) + " (" + std::to_string(var_offsets_[k]) +
                          ") lies outside the row's data (" + std::to_string(data_end_) + " bytes)");
    }
  }
}

Value RowView::Get(size_t i) const {
  const Column& c = tdef_->columns[i];
  // Column numbers at or past the row's own count have no mask bit and read as absent.
  const bool in_row = c.number < column_count_;
  // Bit n lives in byte n / 8 at bit n % 8; column 10, for example, is byte 1, bit 2.
  const bool present = in_row && (null_mask_[c.number / 8] & (1u << (c.number % 8)));
  // A Yes/No column stores nothing but its bit, so an absent bit reads as No, not Null.
  if (c.type == ColumnType::kBoolean) return Value::Boolean(present);
  if (!present) return Value();
  if (c.is_fixed()) {
    const size_t size = FixedSize(c);
    if (size == 0 && c.type != ColumnType::kText && c.type != ColumnType::kBinary) ThrowUnsupportedType(context_, c);
    // Fixed offsets count from the start of the fixed area, which follows the column count.
    const size_t start = kRowFixedAreaOffset + c.fixed_offset;
    if (start + size > data_end_) {
      throw MakeError(ErrorKind::kCorrupt, ColumnContext(context_, c),
                      "fixed value at offset " + std::to_string(start) + " runs past the row's data (" +
                          std::to_string(data_end_) + " bytes)");
    }
    return DecodeFixed(c, row_.data() + start);
  }
  // A variable column with an index past the row's count was added after the row was written.
  if (c.var_index >= var_count_) return Value();
  // The field runs from this column's offset to the next one; the last variable column ends at
  // eod.
  const auto field =
      row_.subspan(var_offsets_[c.var_index], var_offsets_[c.var_index + 1] - var_offsets_[c.var_index]);
  switch (c.type) {
    case ColumnType::kText:
      return Value::Text(DecodeText(field));
    case ColumnType::kBinary:
      return Value::FromBytes(Bytes(field.begin(), field.end()));
    case ColumnType::kMemo:
    case ColumnType::kOle: {
      // A present but empty long value has no header at all.
      const Bytes bytes = field.empty() ? Bytes() : ReadLongValue(*file_, field, ColumnContext(context_, c));
      return c.type == ColumnType::kMemo ? Value::Text(DecodeText(bytes)) : Value::FromBytes(bytes);
    }
    default:
      ThrowUnsupportedType(context_, c);
  }
}

// When `wanted` is not empty it is indexed by every column position, so it needs one entry per
// column. Unwanted columns are never decoded, but the RowView constructor still checks the whole
// row layout.
std::vector<Value> DecodeRow(const TableDefinition& tdef, std::span<const uint8_t> row, const PageFile& file,
                             const std::string& context, const std::vector<bool>& wanted) {
  const RowView view(tdef, row, file, context);
  std::vector<Value> values;
  values.reserve(tdef.columns.size());
  for (size_t i = 0; i < tdef.columns.size(); ++i) {
    if (!wanted.empty() && !wanted[i]) {
      values.emplace_back();
    } else {
      values.push_back(view.Get(i));
    }
  }
  return values;
}

}  // namespace quillark::jet
