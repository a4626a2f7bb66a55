// Row encoding (FORMAT.md 5.4): the bytes of one row from its values, for the table definition it is
// written under.
//
//   2          column count C = max_cols
//   ...        fixed area: every fixed column other than Yes/No at 2 + fixed_offset, zeros when Null
//   ...        non-null variable columns in variable-index order
//   2          eod: end of the variable data              } only when the table
//   2×V        variable-column offsets, slot V−1 first     } has variable columns
//   2          V = num_var                                 }
//   ceil(C/8)  null mask: bit = column number, 1 = present; Yes/No: 1 = Yes
#ifndef QUILLARK_JET_ROW_WRITER_H_
#define QUILLARK_JET_ROW_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/tdef.h"
#include "jet/value.h"

namespace quillark::jet {

// Encodes a row of `tdef` from `values`, one per column in descriptor order. Null is allowed in every column;
// a Null Yes/No is stored as No, the only states the column has. Text is stored as EncodeText (text.h) stores
// it, in "Unicode compression" form where the column allows it. Throws Error(kInvalidArgument) naming `table`
// and the column when a value does not suit its column (wrong kind, a text longer than the column or one that
// no stored form reads back unchanged, a row past the size limit), and Error(kUnsupported) for a non-null
// value in a column type the writer does not store (Memo, OLE Object, Decimal).
std::vector<uint8_t> EncodeRow(const TableDefinition& tdef, const std::vector<Value>& values, std::string_view table);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_ROW_WRITER_H_
