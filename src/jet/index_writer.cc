#include "jet/index_writer.h"

#include <algorithm>
#include <set>

#include "common/error.h"

namespace quillark::jet {
namespace {

// Longer than any real tree; a deeper walk means the pages form a loop.
constexpr size_t kMaxDepth = 32;

std::string LastEntryKey(const IndexPage& page) { return std::string(EntryWithoutChild(page, page.entries.back())); }

}  // namespace

IndexWriter::IndexWriter(PageFile& file, uint32_t tdef_page, uint32_t root_page, std::function<uint32_t()> allocate,
                         size_t entry_area)
    : file_(file), tdef_page_(tdef_page), root_(root_page), allocate_(std::move(allocate)), entry_area_(entry_area) {}

IndexPage IndexWriter::Read(uint32_t number) {
  if (number == 0 || number >= file_.page_count()) {
    throw MakeError(ErrorKind::kCorrupt, file_.path() + ": index of table page " + std::to_string(tdef_page_),
                    "page " + std::to_string(number) + " outside the file");
  }
  IndexPage page = DecodeIndexPage(*file_.ReadPage(number), number);
  if (page.tdef_page != tdef_page_) {
    throw MakeError(ErrorKind::kCorrupt, file_.path() + ": index page " + std::to_string(number),
                    "belongs to another table");
  }
  return page;
}

void IndexWriter::Write(uint32_t number, const IndexPage& page) {
  Page bytes;
  EncodeIndexPage(page, bytes);
  file_.WritePage(number, bytes);
}

std::vector<IndexWriter::Frame> IndexWriter::Descend(std::string_view probe) {
  std::vector<Frame> path;
  uint32_t number = root_;
  for (;;) {
    if (path.size() > kMaxDepth) {
      throw MakeError(ErrorKind::kCorrupt, file_.path() + ": index page " + std::to_string(number), "index loops");
    }
    IndexPage page = Read(number);
    if (page.leaf) {
      path.push_back({number, std::move(page), 0});
      return path;
    }
    size_t i = 0;
    while (i < page.entries.size() && EntryWithoutChild(page, page.entries[i]) < probe) ++i;
    const uint32_t child = i < page.entries.size() ? EntryChild(page.entries[i]) : page.tail;
    if (child == 0) {
      throw MakeError(ErrorKind::kCorrupt, file_.path() + ": index page " + std::to_string(number),
                      "no child for the key");
    }
    path.push_back({number, std::move(page), i});
    number = child;
  }
}

bool IndexWriter::ContainsKey(std::string_view key) {
  std::string probe(key);
  probe.append(kIndexEntryRowPointerSize, '\0');  // sorts before every entry of this key
  std::vector<Frame> path = Descend(probe);
  IndexPage leaf = std::move(path.back().page);
  std::set<uint32_t> seen;
  for (;;) {
    auto it = std::lower_bound(leaf.entries.begin(), leaf.entries.end(), probe);
    if (it != leaf.entries.end()) return LeafEntryKey(*it) == key;
    // Every entry here is smaller: the next one, if any, starts the next leaf.
    if (leaf.next == 0 || !seen.insert(leaf.next).second) return false;
    leaf = Read(leaf.next);
  }
}

void IndexWriter::Insert(std::string_view key, uint32_t row_pointer) {
  const std::string entry = MakeLeafEntry(key, row_pointer);
  std::vector<Frame> path = Descend(entry);
  Frame leaf = std::move(path.back());
  path.pop_back();
  auto it = std::upper_bound(leaf.page.entries.begin(), leaf.page.entries.end(), entry);
  const bool at_end = it == leaf.page.entries.end();
  leaf.page.entries.insert(it, entry);
  Place(path, std::move(leaf), at_end);
}

// Writes `frame`'s page, splitting it when its entries do not fit, and carries the split up the path.
void IndexWriter::Place(std::vector<Frame>& path, Frame frame, bool appended_at_end) {
  IndexPage& page = frame.page;
  if (page.EntryBytes() <= entry_area_) {
    Write(frame.number, page);
    return;
  }
  const bool rightmost = page.next == 0;
  if (!page.leaf && !rightmost && page.tail != 0) {
    throw MakeError(ErrorKind::kUnsupported, file_.path() + ": index page " + std::to_string(frame.number),
                    "node page with a tail inside its level");
  }
  // Split point: just the new last entry at the right edge, otherwise half of the bytes.
  size_t keep = page.entries.size() - 1;
  if (!(rightmost && appended_at_end)) {
    const size_t half = page.EntryBytes() / 2;
    size_t bytes = 0;
    keep = 0;
    while (keep < page.entries.size() - 1 && bytes + page.entries[keep].size() <= half) {
      bytes += page.entries[keep++].size();
    }
    keep = std::max<size_t>(keep, 1);
  }
  const uint32_t new_number = allocate_();
  IndexPage upper;
  upper.leaf = page.leaf;
  upper.level = page.level;
  upper.tdef_page = tdef_page_;
  upper.entries.assign(page.entries.begin() + static_cast<ptrdiff_t>(keep), page.entries.end());
  page.entries.resize(keep);
  upper.prev = frame.number;
  upper.next = page.next;
  if (!page.leaf) {
    upper.tail = page.tail;  // the right-most child stays right-most
    page.tail = 0;
  }
  if (page.next != 0) {
    IndexPage after = Read(page.next);
    after.prev = new_number;
    Write(page.next, after);
  }
  page.next = new_number;
  Write(new_number, upper);
  Write(frame.number, page);

  if (path.empty()) {
    IndexPage root;
    root.leaf = false;
    root.level = static_cast<uint8_t>(page.level + 1);
    root.tdef_page = tdef_page_;
    root.entries.push_back(MakeNodeEntry(LastEntryKey(page), frame.number));
    root.tail = new_number;
    const uint32_t root_number = allocate_();
    Write(root_number, root);
    root_ = root_number;
    return;
  }
  Frame parent = std::move(path.back());
  path.pop_back();
  auto& entries = parent.page.entries;
  const bool was_tail = parent.child == entries.size();
  if (was_tail) {
    entries.push_back(MakeNodeEntry(LastEntryKey(page), frame.number));
    parent.page.tail = new_number;
  } else {
    entries[parent.child] = MakeNodeEntry(LastEntryKey(page), frame.number);
    entries.insert(entries.begin() + static_cast<ptrdiff_t>(parent.child) + 1,
                   MakeNodeEntry(LastEntryKey(upper), new_number));
  }
  Place(path, std::move(parent), was_tail);
}

}  // namespace quillark::jet
