// Index keys (FORMAT.md section 11): the bytes an index entry starts with, built so that comparing them as
// unsigned bytes gives the index order. Only the segments our writer needs are here: Long Integer (11.2)
// and Text in the General sort order (11.3), the one every MSysObjects name key of Access 2000-2003 uses.
//
//   segment = flag (7F present ascending, 00 Null ascending) + value bytes
//   Long    = 7F + value big-endian with the top bit flipped        e.g. 1 -> 7F 80 00 00 01
//   Text    = 7F + one weight (1 or 2 bytes) per character + 01 00  e.g. "Tables" -> 7F 6D 4A 4C 5E 51 6B 01 00
#ifndef QUILLARK_JET_INDEX_KEY_H_
#define QUILLARK_JET_INDEX_KEY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/tdef.h"
#include "jet/value.h"

namespace quillark::jet {

// Ascending Long Integer segment (5 bytes), or the single Null flag.
std::string EncodeLongKey(std::optional<int32_t> value);

// Ascending General-sort-order text segment of UTF-16 `text`. Trailing blanks are dropped and at most the
// first 255 characters count, as the engine does. Returns nullopt when a character lies outside the set whose
// weights we know (printable ASCII without the apostrophe and the hyphen, which the engine treats as
// ignorable characters with a key form of their own): a guessed key would put the entry out of order.
std::optional<std::string> EncodeTextKey(std::u16string_view text);

// The key of `index` for a row of `tdef` whose values are `values` (one per column, descriptor order). Throws
// Error(kUnsupported) naming `table` when a key column is descending, of a type we do not key (anything but
// Long Integer, Integer, Byte, Yes/No and General-sort-order Text), or a text with characters of unknown weight.
std::string EncodeIndexKey(const TableDefinition& tdef, const RealIndex& index, const std::vector<Value>& values,
                           std::string_view table);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_INDEX_KEY_H_
