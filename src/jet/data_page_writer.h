// Building data pages (FORMAT.md 4; layout in format.h): rows packed from the end of the page downwards,
// slot i's row ending where slot i−1's starts, free space = 4096 − 14 − 2·N − bytes of all rows.
#ifndef QUILLARK_JET_DATA_PAGE_WRITER_H_
#define QUILLARK_JET_DATA_PAGE_WRITER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillark::jet {

// Writes an empty data page owned by `owner` into `page` (every byte written).
void InitDataPage(std::span<uint8_t> page, uint32_t owner);

// Free bytes of a data page, from its header.
size_t DataPageFreeSpace(std::span<const uint8_t> page);

// Appends `row` as a new slot. Returns the slot number, or nullopt when the page has no room for the row and
// its offset entry or already holds the most slots a row pointer can name. Throws Error(kCorrupt) when the
// page's slot table or free-space field does not add up.
std::optional<uint32_t> AppendRow(std::span<uint8_t> page, std::span<const uint8_t> row, uint32_t page_number);

// The rows of a page by slot, deleted and overflow slots included as stored. Throws Error(kCorrupt) when an
// offset lies outside the page or out of order.
std::vector<std::vector<uint8_t>> PageRows(std::span<const uint8_t> page, uint32_t page_number);

// Writes a data page owned by `owner` holding `rows` as slots 0, 1, ... (every byte written). Returns false,
// leaving `page` untouched, when they do not fit.
bool BuildDataPage(std::span<uint8_t> page, uint32_t owner, const std::vector<std::vector<uint8_t>>& rows);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_DATA_PAGE_WRITER_H_
