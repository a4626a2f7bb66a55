/*
 * Reads a Memo or OLE long value from the 12-byte header kept in a row field. The form bits select
 * one of three paths: bytes inline after the header, a single row, or a chain of rows. Each stated
 * length is checked against the field, row or file that should hold it. The chain walk records
 * every row pointer it visits, so a damaged header or chain raises kCorrupt instead of overrunning
 * a buffer or looping.
 */
#include "jet/long_value.h"

#include <unordered_set>

#include "common/coding.h"
#include "common/error.h"
#include "jet/data_page.h"

namespace quillark::jet {

Bytes ReadLongValue(const PageFile& file, std::span<const uint8_t> field, const std::string& context) {
  if (field.size() < kLongValueHeaderSize) {
    throw MakeError(
        ErrorKind::kCorrupt, context,
        "long value field of " + std::to_string(field.size()) + " bytes is shorter than its header");
  }
  // The top two bits give the form and the low 30 the length, so 0x80000005 is an inline value of
  // 5 bytes.
  const uint32_t word = DecodeFixed32LE(&field[kLongValueLengthOffset]);
  const uint32_t length = word & kLongValueLengthMask;
  const uint32_t form = word & kLongValueFormMask;
  const uint32_t pointer = DecodeFixed32LE(&field[kLongValuePointerOffset]);
  const std::string what = context + ": long value";

  if (form == kLongValueInline) {
    // field.size() is at least the header size here, so this subtraction cannot wrap.
    if (length > field.size() - kLongValueHeaderSize) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "inline long value of " + std::to_string(length) + " bytes overruns its field");
    }
    return Bytes(field.begin() + kLongValueHeaderSize, field.begin() + kLongValueHeaderSize + length);
  }
  if (form == kLongValueSingleRow) {
    const RowAt row = ReadRowAt(file, pointer, what);
    // The row may be longer than the value; only the stated length is returned.
    if (row.bytes.size() < length) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "long value of " + std::to_string(length) + " bytes is longer than its row (" +
                          std::to_string(row.bytes.size()) + " bytes)");
    }
    return Bytes(row.bytes.begin(), row.bytes.begin() + length);
  }
  if (form != kLongValueChain) {
    // Shifting by 30 turns the top two bits into a number from 0 to 3 for the message.
    throw MakeError(ErrorKind::kCorrupt, context, "unknown long value form " + std::to_string(form >> 30));
  }
  // A value can never be longer than the file that holds it.
  if (uint64_t{length} > uint64_t{file.page_count()} * kPageSize) {
    throw MakeError(ErrorKind::kCorrupt, context,
                    "long value length " + std::to_string(length) + " is larger than the file");
  }
  Bytes value;
  value.reserve(length);
  std::unordered_set<uint32_t> visited;
  uint32_t next = pointer;
  // The walk stops once the stated length is gathered, whether or not the last row's next pointer
  // is 0.
  while (value.size() < length) {
    if (next == 0) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "long value chain ends after " + std::to_string(value.size()) + " of " +
                          std::to_string(length) + " bytes");
    }
    // Each row names the next one, so a row seen twice would repeat forever.
    if (!visited.insert(next).second) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "long value chain forms a cycle at page " + std::to_string(RowPointerPage(next)) +
                          " row " + std::to_string(RowPointerRow(next)));
    }
    const RowAt row = ReadRowAt(file, next, what);
    if (row.bytes.size() < kLongValueChainPointerSize) {
      throw MakeError(ErrorKind::kCorrupt, context, "long value chain row too short for its pointer");
    }
    next = DecodeFixed32LE(row.bytes.data());
    // Each row contributes the bytes after its pointer, capped at what is still missing. With a
    // length of 10 and rows carrying 8 bytes each, the walk takes 8 bytes, then 2, and reads no
    // third row.
    const size_t take =
        std::min<size_t>(row.bytes.size() - kLongValueChainPointerSize, length - value.size());
    value.insert(value.end(), row.bytes.begin() + kLongValueChainPointerSize,
                 row.bytes.begin() + kLongValueChainPointerSize + take);
  }
  return value;
}

}  // namespace quillark::jet
