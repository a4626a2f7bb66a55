// Decoding a table row (FORMAT.md 5) into values.
//
//   2          column count C (the table's max_cols when the row was written)
//   ...        fixed area: fixed column c at 2 + fixed_offset(c)
//   ...        variable data, then optional padding
//   2          eod: end of the variable data              } only when the table
//   2×V        variable-column offsets, reverse order      } has variable columns
//   2          number of variable columns V                } (num_var > 0)
//   ceil(C/8)  null mask: bit n for column number n, 1 = present; a Yes/No column's value is its bit
//
// Columns numbered C or more, and variable columns with index V or more, were added after the row was
// written and are Null (Yes/No: No).
#ifndef QUILLARK_JET_ROW_H_
#define QUILLARK_JET_ROW_H_

#include <span>
#include <string>
#include <vector>

#include "jet/page_file.h"
#include "jet/tdef.h"
#include "jet/value.h"

namespace quillark::jet {

// A row whose counts and offsets have been checked, its columns decoded one at a time on request.
// REQUIRES: `tdef`, the bytes of `row` and `file` outlive it.
class RowView {
 public:
  // Checks the row's column count, null mask and variable-column offsets. `context` prefixes messages
  // ("FILE: table T: page P row R"). Throws kCorrupt when they do not fit the row.
  RowView(const TableDefinition& tdef, std::span<const uint8_t> row, const PageFile& file, std::string context);

  // The value of column `i` of `tdef.columns`. Long values are read from the file. Throws kCorrupt when the
  // value does not fit the row, kUnsupported for a non-null value of a column type this program does not know.
  Value Get(size_t i) const;

 private:
  const TableDefinition* tdef_;
  std::span<const uint8_t> row_;
  const PageFile* file_;
  std::string context_;
  size_t column_count_ = 0;
  const uint8_t* null_mask_ = nullptr;
  size_t data_end_ = 0;            // where the fixed and variable data end
  size_t var_count_ = 0;
  std::vector<uint16_t> var_offsets_;  // var_count_ + 1 entries, the last one eod
};

// Returns one value per column of `tdef.columns`, in that order. Long values are read from `file`. `context`
// prefixes messages ("FILE: table T: page P row R"). When `wanted` is not empty, only columns whose entry is
// true are decoded and the others are returned as Null. Throws kCorrupt when a count or offset does not fit
// the row, kUnsupported for a non-null value of a column type this program does not know.
std::vector<Value> DecodeRow(const TableDefinition& tdef, std::span<const uint8_t> row, const PageFile& file,
                             const std::string& context, const std::vector<bool>& wanted = {});

}  // namespace quillark::jet

#endif  // QUILLARK_JET_ROW_H_
