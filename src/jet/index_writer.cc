/*
 * Inserts entries into an index B-tree and answers whether a key is present, caching decoded pages
 * by page number. Descend walks from root_ to a leaf and records, at each node, which entry it
 * followed. Insert adds the entry to that leaf and hands the path to Place. Place writes the page,
 * or splits it and carries a new entry up the path, adding a new root when the path runs out. Read
 * and Write both fill the cache through Remember, and Take removes a page from the cache before it
 * is changed, so a cached page is never edited in place.
 */
#include "jet/index_writer.h"

#include <algorithm>
#include <set>

#include "common/error.h"

namespace quillark::jet {
namespace {

// Longer than any real tree; a deeper walk means the pages form a loop.
constexpr size_t kMaxDepth = 32;
// Decoded pages kept: a few MB at most, and far more than the levels of a tree.
constexpr size_t kMaxDecodedPages = 256;

// Precondition: the page has at least one entry; on node pages the trailing child number is
// dropped, leaving the leaf part that separators compare on.
std::string LastEntryKey(const IndexPage& page) { return std::string(EntryWithoutChild(page, page.entries.back())); }

}  // namespace

IndexWriter::IndexWriter(PageFile& file, uint32_t tdef_page, uint32_t root_page, std::function<uint32_t()> allocate,
                         size_t entry_area)
    : file_(file), tdef_page_(tdef_page), root_(root_page), allocate_(std::move(allocate)), entry_area_(entry_area) {}

IndexWriter::PagePtr IndexWriter::Read(uint32_t number) {
  // Page 0 and numbers past the end are rejected before reading, so a bad child or sibling pointer
  // is reported as corruption.
  if (number == 0 || number >= file_.page_count()) {
    throw MakeError(ErrorKind::kCorrupt, file_.path() + ": index of table page " + std::to_string(tdef_page_),
                    "page " + std::to_string(number) + " outside the file");
  }
  PageRef raw = file_.ReadPage(number);
  // The cached decode is reused only when the file still hands out the same page handle it was
  // decoded from; otherwise the page is decoded again.
  if (auto it = decoded_.find(number); it != decoded_.end() && it->second.source == raw) return it->second.page;
  auto page = std::make_shared<IndexPage>(DecodeIndexPage(*raw, number));
  // This check runs before Remember, so a page from another table's tree is never cached.
  if (page->tdef_page != tdef_page_) {
    throw MakeError(ErrorKind::kCorrupt, file_.path() + ": index page " + std::to_string(number),
                    "belongs to another table");
  }
  Remember(number, std::move(raw), page);
  return page;
}

void IndexWriter::Write(uint32_t number, IndexPage page) {
  Page bytes;
  EncodeIndexPage(page, bytes);
  file_.WritePage(number, bytes);
  // The handle read back after writing is cached with the page, so the next Read of this number
  // matches it and skips decoding.
  Remember(number, file_.ReadPage(number), std::make_shared<IndexPage>(std::move(page)));
}

IndexPage IndexWriter::Take(Frame& frame) {
  decoded_.erase(frame.number);
  PagePtr page = std::move(frame.page);
  // After the cache entry is erased, a count of one means no frame or caller still shares the
  // page, so its entries are moved rather than copied.
  if (page.use_count() == 1) return std::move(*page);
  return *page;
}

void IndexWriter::Remember(uint32_t number, PageRef source, PagePtr page) {
  // The pages of a descent and their neighbours are what the next insert needs; a full cache starts over.
  if (decoded_.size() >= kMaxDecodedPages && !decoded_.count(number)) decoded_.clear();
  decoded_[number] = Decoded{std::move(source), std::move(page)};
}

std::vector<IndexWriter::Frame> IndexWriter::Descend(std::string_view probe) {
  std::vector<Frame> path;
  uint32_t number = root_;
  for (;;) {
    // A walk that has already passed through more than kMaxDepth pages is taken to be a cycle in
    // the child pointers.
    if (path.size() > kMaxDepth) {
      throw MakeError(ErrorKind::kCorrupt, file_.path() + ": index page " + std::to_string(number), "index loops");
    }
    PagePtr page = Read(number);
    if (page->leaf) {
      path.push_back({number, std::move(page), 0});
      return path;
    }
    // The first entry not below the probe; a node's entries ascend.
    const auto& entries = page->entries;
    // With separators "b" and "f" and probe "d", i = 1 and the child of "f" is followed; a probe
    // past "f" gives i = 2 = size, and the tail is taken.
    const size_t i = static_cast<size_t>(
        std::partition_point(entries.begin(), entries.end(),
                             [&](const std::string& e) { return EntryWithoutChild(*page, e) < probe; }) -
        entries.begin());
    const uint32_t child = i < entries.size() ? EntryChild(entries[i]) : page->tail;
    // A zero child means no page covers this key, for example a node with no tail reached by a key
    // past its last entry.
    if (child == 0) {
      throw MakeError(ErrorKind::kCorrupt, file_.path() + ": index page " + std::to_string(number),
                      "no child for the key");
    }
    // Keeping i lets Place find the parent entry that names this child, or see that the child came
    // through the tail.
    path.push_back({number, std::move(page), i});
    number = child;
  }
}

bool IndexWriter::ContainsKey(std::string_view key) {
  std::string probe(key);
  probe.append(kIndexEntryRowPointerSize, '\0');  // sorts before every entry of this key
  std::vector<Frame> path = Descend(probe);
  PagePtr leaf = std::move(path.back().page);
  std::set<uint32_t> seen;
  for (;;) {
    // Entries of a larger key sort after the probe, so the first entry not below it has this key
    // exactly when the key is present.
    auto it = std::lower_bound(leaf->entries.begin(), leaf->entries.end(), probe);
    if (it != leaf->entries.end()) return LeafEntryKey(*it) == key;
    // Every entry here is smaller: the next one, if any, starts the next leaf.
    if (leaf->next == 0 || !seen.insert(leaf->next).second) return false;
    leaf = Read(leaf->next);
  }
}

void IndexWriter::Insert(std::string_view key, uint32_t row_pointer) {
  const std::string entry = MakeLeafEntry(key, row_pointer);
  // The descent uses the full entry, row pointer included, so entries for the same key go in
  // row-pointer order.
  std::vector<Frame> path = Descend(entry);
  const uint32_t number = path.back().number;
  IndexPage leaf = Take(path.back());
  path.pop_back();
  // at_end records whether the new entry became the leaf's last, which chooses the split point in
  // Place.
  auto it = std::upper_bound(leaf.entries.begin(), leaf.entries.end(), entry);
  const bool at_end = it == leaf.entries.end();
  leaf.entries.insert(it, entry);
  Place(path, number, std::move(leaf), at_end);
}

// Writes `page` as page `number`, splitting it when its entries do not fit, and carries the split up the path.
void IndexWriter::Place(std::vector<Frame>& path, uint32_t number, IndexPage page, bool appended_at_end) {
  // When the entries fit, a single write finishes the page.
  if (page.EntryBytes() <= entry_area_) {
    Write(number, std::move(page));
    return;
  }
  const bool rightmost = page.next == 0;
  // Only the right-most node of a level may carry a tail, so this split does not handle a node
  // that has both a next page and a tail.
  if (!page.leaf && !rightmost && page.tail != 0) {
    throw MakeError(ErrorKind::kUnsupported, file_.path() + ": index page " + std::to_string(number),
                    "node page with a tail inside its level");
  }
  // Split point: just the new last entry at the right edge, otherwise half of the bytes.
  size_t keep = page.entries.size() - 1;
  // With four 10-byte entries (40 bytes), half is 20, so the loop keeps two and moves two; keep
  // never reaches the last index and is at least 1.
  if (!(rightmost && appended_at_end)) {
    const size_t half = page.EntryBytes() / 2;
    size_t bytes = 0;
    keep = 0;
    while (keep < page.entries.size() - 1 && bytes + page.entries[keep].size() <= half) {
      bytes += page.entries[keep++].size();
    }
    keep = std::max<size_t>(keep, 1);
  }
  // The new page takes the upper entries, so it sits to the right of `number` in the level's
  // chain.
  const uint32_t new_number = allocate_();
  IndexPage upper;
  upper.leaf = page.leaf;
  upper.level = page.level;
  upper.tdef_page = tdef_page_;
  upper.entries.assign(page.entries.begin() + static_cast<ptrdiff_t>(keep), page.entries.end());
  page.entries.resize(keep);
  upper.prev = number;
  upper.next = page.next;
  if (!page.leaf) {
    upper.tail = page.tail;  // the right-most child stays right-most
    page.tail = 0;
  }
  // The old right neighbour must now point back to the new page, so it is taken out of the cache
  // and rewritten.
  if (page.next != 0) {
    Frame next{page.next, Read(page.next), 0};
    IndexPage after = Take(next);
    after.prev = new_number;
    Write(page.next, std::move(after));
  }
  page.next = new_number;
  // Separator keys are copied now because both pages are moved into Write below.
  const std::string page_last = LastEntryKey(page);
  const std::string upper_last = LastEntryKey(upper);
  const uint8_t level = page.level;
  Write(new_number, std::move(upper));
  Write(number, std::move(page));

  // An empty path means the split page was the root: the new root names the lower page by an entry
  // and reaches the upper page through its tail, one level higher.
  if (path.empty()) {
    IndexPage root;
    root.leaf = false;
    root.level = static_cast<uint8_t>(level + 1);
    root.tdef_page = tdef_page_;
    root.entries.push_back(MakeNodeEntry(page_last, number));
    root.tail = new_number;
    const uint32_t root_number = allocate_();
    Write(root_number, std::move(root));
    // root_page() reports the new root from here on; the caller has to store it.
    root_ = root_number;
    return;
  }
  const uint32_t parent_number = path.back().number;
  const size_t child = path.back().child;
  IndexPage parent = Take(path.back());
  path.pop_back();
  auto& entries = parent.entries;
  // If this page was reached through the tail, it now gets an entry and the new page becomes the
  // tail. Otherwise its entry is refreshed with its new last key, and the new page's entry is
  // inserted right after it.
  const bool was_tail = child == entries.size();
  if (was_tail) {
    entries.push_back(MakeNodeEntry(page_last, number));
    parent.tail = new_number;
  } else {
    entries[child] = MakeNodeEntry(page_last, number);
    entries.insert(entries.begin() + static_cast<ptrdiff_t>(child) + 1, MakeNodeEntry(upper_last, new_number));
  }
  // The parent gains one entry and may overflow in turn; was_tail lets it split at its right edge,
  // because the entry went at its end.
  Place(path, parent_number, std::move(parent), was_tail);
}

}  // namespace quillark::jet
