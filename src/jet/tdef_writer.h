// Writing table definitions (FORMAT.md 8; the layout is in tdef.h and format.h). The writer keeps a
// definition to one page: the project's tables need at most 1 344 bytes.
#ifndef QUILLARK_JET_TDEF_WRITER_H_
#define QUILLARK_JET_TDEF_WRITER_H_

#include <span>

#include "jet/tdef.h"

namespace quillark::jet {

// Sets var_index and fixed_offset of every column from the column numbers and types (FORMAT.md 8.3): fixed
// columns other than Yes/No are packed in column-number order, variable columns get slots 0, 1, ... in
// column-number order, and a fixed column's var_index counts the variable columns numbered before it, as
// Access writes it. Also sets max_cols and num_var.
void AssignColumnLayout(TableDefinition& tdef);

// Bytes of the encoded definition (tdef_len).
size_t TdefLength(const TableDefinition& tdef);

// Writes `tdef` as one TDEF page into `page` (kPageSize bytes, every byte written). Descriptor offset 9 holds
// the column number in user tables and 0 in system tables, as the engine writes them. Throws
// Error(kUnsupported) when the definition does not fit one page.
void EncodeTdefPage(const TableDefinition& tdef, std::span<uint8_t> page);

// Rewrites, in the one-page definition `page` that `tdef` was decoded from or encoded to, only the fields
// inserts change: the row count, the AutoNumber value, the real-index counters and root pages. Bytes the
// engine left there that we do not model stay as they are. Throws Error(kUnsupported) when the definition
// continues on another page, Error(kCorrupt) when the page does not match `tdef`.
void UpdateTdefCounters(const TableDefinition& tdef, std::span<uint8_t> page);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_TDEF_WRITER_H_
