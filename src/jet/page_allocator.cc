#include "jet/page_allocator.h"

#include <vector>

#include "common/coding.h"
#include "common/error.h"
#include "jet/data_page_writer.h"
#include "jet/usage_map_writer.h"

namespace quillark::jet {

uint32_t AllocatePage(PageFile& file, std::span<const uint8_t> contents) {
  const std::string context = file.path() + ": free-page map";
  const PageRef page1 = file.ReadPage(kGlobalUsageMapPage);
  if ((*page1)[kPageTypeOffset] != static_cast<uint8_t>(PageType::kData) ||
      DecodeFixed32LE(page1->data() + kDataPageOwnerOffset) != kGlobalUsageMapOwner) {
    throw MakeError(ErrorKind::kCorrupt, context, "page 1 is not the free-page map");
  }
  std::vector<std::vector<uint8_t>> rows = PageRows(*page1, kGlobalUsageMapPage);
  if (rows.size() < 2) throw MakeError(ErrorKind::kCorrupt, context, "missing rows");
  auto map = InlineUsageMap::Decode(rows[kGlobalUsageMapRow], true);
  if (!map) throw MakeError(ErrorKind::kUnsupported, context, "not an inline map");

  // Settle the new map first, so that a map that no longer fits page 1 leaves the file untouched.
  const auto free = map->FindSet(0);
  const bool reuse = free && *free > kGlobalUsageMapPage && *free < file.page_count();
  const uint32_t number = reuse ? *free : file.page_count();
  if (!reuse && uint64_t{number + 1} * kPageSize > kMaxFileSize) {
    throw MakeError(ErrorKind::kUnsupported, file.path(), "database would pass 2 GiB");
  }
  map->Set(number, false);
  rows[kGlobalUsageMapRow] = map->Encode();
  // The second row keeps the size of the first, as the engine grows both together.
  if (rows[kGlobalUsageMapSecondRow].size() < rows[kGlobalUsageMapRow].size()) {
    rows[kGlobalUsageMapSecondRow].resize(rows[kGlobalUsageMapRow].size(), 0);
  }
  Page rebuilt;
  if (!BuildDataPage(rebuilt, kGlobalUsageMapOwner, rows)) {
    throw MakeError(ErrorKind::kUnsupported, context, "database too large for the free-page map");
  }
  if (reuse) {
    file.WritePage(number, contents);
  } else if (file.AppendPage(contents) != number) {
    throw MakeError(ErrorKind::kIo, file.path(), "page appended at an unexpected place");
  }
  file.WritePage(kGlobalUsageMapPage, rebuilt);
  return number;
}

}  // namespace quillark::jet
