#include "jet/index_page.h"

#include <cassert>
#include <cstring>

#include "common/coding.h"
#include "common/error.h"

namespace quillark::jet {
namespace {

Error Corrupt(uint32_t page_number, const std::string& what) {
  return MakeError(ErrorKind::kCorrupt, "index page " + std::to_string(page_number), what);
}

}  // namespace

size_t IndexPage::EntryBytes() const {
  size_t n = 0;
  for (const auto& e : entries) n += e.size();
  return n;
}

IndexPage DecodeIndexPage(std::span<const uint8_t> page, uint32_t page_number) {
  if (page.size() != kPageSize) throw Corrupt(page_number, "short page");
  const uint8_t* p = page.data();
  IndexPage out;
  if (p[0] == static_cast<uint8_t>(PageType::kIndexLeaf)) {
    out.leaf = true;
  } else if (p[0] == static_cast<uint8_t>(PageType::kIndexNode)) {
    out.leaf = false;
  } else {
    throw Corrupt(page_number, "not an index page");
  }
  out.tdef_page = DecodeFixed32LE(p + kIndexOwnerOffset);
  out.prev = DecodeFixed32LE(p + kIndexPrevPageOffset);
  out.next = DecodeFixed32LE(p + kIndexNextPageOffset);
  out.tail = DecodeFixed32LE(p + kIndexTailPageOffset);
  out.level = p[kIndexLevelOffset];
  const size_t prefix = DecodeFixed16LE(p + kIndexPrefixLengthOffset);
  const size_t min_entry = out.leaf ? kIndexEntryRowPointerSize : kIndexEntryRowPointerSize + kIndexEntryChildPageSize;

  size_t start = 0;
  std::string first;
  for (size_t pos = 0; pos <= kIndexEntryAreaSize; ++pos) {
    if (!(p[kIndexBitmapOffset + pos / 8] & (1u << (pos % 8)))) continue;
    const size_t end = pos;
    if (end <= start) throw Corrupt(page_number, "empty index entry");
    std::string entry;
    if (out.entries.empty()) {
      entry.assign(reinterpret_cast<const char*>(p + kIndexEntriesOffset + start), end - start);
      if (prefix > entry.size()) throw Corrupt(page_number, "prefix longer than the first entry");
      first = entry;
    } else {
      entry = first.substr(0, prefix);
      entry.append(reinterpret_cast<const char*>(p + kIndexEntriesOffset + start), end - start);
    }
    if (entry.size() < min_entry) throw Corrupt(page_number, "index entry too short");
    out.entries.push_back(std::move(entry));
    start = end;
  }
  // The bitmap has 3624 bits for 3616 bytes: a bit past the area would put an entry off the page.
  for (size_t pos = kIndexEntryAreaSize + 1; pos < kIndexBitmapSize * 8; ++pos) {
    if (p[kIndexBitmapOffset + pos / 8] & (1u << (pos % 8))) throw Corrupt(page_number, "entry past the page");
  }
  return out;
}

void EncodeIndexPage(const IndexPage& index_page, std::span<uint8_t> out) {
  assert(out.size() == kPageSize);
  assert(index_page.EntryBytes() <= kIndexEntryAreaSize);
  uint8_t* p = out.data();
  std::memset(p, 0, kPageSize);
  p[0] = index_page.leaf ? static_cast<uint8_t>(PageType::kIndexLeaf) : static_cast<uint8_t>(PageType::kIndexNode);
  p[1] = 0x01;
  EncodeFixed32LE(p + kIndexOwnerOffset, index_page.tdef_page);
  EncodeFixed32LE(p + kIndexPrevPageOffset, index_page.prev);
  EncodeFixed32LE(p + kIndexNextPageOffset, index_page.next);
  EncodeFixed32LE(p + kIndexTailPageOffset, index_page.leaf ? 0 : index_page.tail);
  p[kIndexLevelOffset] = index_page.leaf ? 0 : index_page.level;
  size_t pos = 0;
  for (const auto& e : index_page.entries) {
    std::memcpy(p + kIndexEntriesOffset + pos, e.data(), e.size());
    pos += e.size();
    p[kIndexBitmapOffset + pos / 8] |= static_cast<uint8_t>(1u << (pos % 8));
  }
  EncodeFixed16LE(p + kIndexFreeSpaceOffset, static_cast<uint16_t>(kIndexEntryAreaSize - pos));
}

std::string_view EntryWithoutChild(const IndexPage& page, const std::string& entry) {
  std::string_view v = entry;
  if (!page.leaf) v.remove_suffix(kIndexEntryChildPageSize);
  return v;
}

uint32_t EntryChild(const std::string& entry) {
  return DecodeFixed32BE(reinterpret_cast<const uint8_t*>(entry.data() + entry.size() - kIndexEntryChildPageSize));
}

uint32_t LeafEntryRowPointer(std::string_view leaf_entry) {
  const auto* p = reinterpret_cast<const uint8_t*>(leaf_entry.data() + leaf_entry.size() - kIndexEntryRowPointerSize);
  return (DecodeFixed24BE(p) << 8) | p[3];
}

std::string_view LeafEntryKey(std::string_view leaf_entry) {
  return leaf_entry.substr(0, leaf_entry.size() - kIndexEntryRowPointerSize);
}

std::string MakeLeafEntry(std::string_view key, uint32_t row_pointer) {
  std::string e(key);
  uint8_t b[kIndexEntryRowPointerSize];
  EncodeFixed24BE(b, row_pointer >> 8);
  b[3] = static_cast<uint8_t>(row_pointer);
  e.append(reinterpret_cast<const char*>(b), sizeof b);
  return e;
}

std::string MakeNodeEntry(std::string_view leaf_entry, uint32_t child_page) {
  std::string e(leaf_entry);
  uint8_t b[kIndexEntryChildPageSize];
  EncodeFixed32BE(b, child_page);
  e.append(reinterpret_cast<const char*>(b), sizeof b);
  return e;
}

}  // namespace quillark::jet
