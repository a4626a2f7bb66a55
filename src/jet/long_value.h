// Long values, the data of Memo and OLE Object columns (FORMAT.md 7). The row holds a 12-byte header:
//
//   0  4  length in the low 30 bits; top two bits the form: 0x80 inline, 0x40 one LVAL row, 0x00 chain
//   4  4  row pointer of the LVAL row (forms 0x40 and 0x00)
//   8  4  unknown
//
// Inline: the value follows the header. One row: the value is the row at the pointer. Chain: each row starts
// with the row pointer of the next piece (0 at the end), then a piece of the value.
#ifndef QUILLARK_JET_LONG_VALUE_H_
#define QUILLARK_JET_LONG_VALUE_H_

#include <cstdint>
#include <span>
#include <string>

#include "jet/page_file.h"
#include "jet/value.h"

namespace quillark::jet {

// Returns the bytes of the long value whose row field is `field`. `context` prefixes messages. Throws
// kCorrupt when the header is short, a pointer leaves the file, the chain loops or ends before the stated
// length.
Bytes ReadLongValue(const PageFile& file, std::span<const uint8_t> field, const std::string& context);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_LONG_VALUE_H_
