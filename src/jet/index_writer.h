// Inserting into an index B-tree (FORMAT.md 10, 14.5).
//
// Leaves hold key + row pointer entries in ascending byte order, chained by prev/next. A node page holds, for
// each child, a copy of the child's last entry + the child's page number; the right-most page of each level
// has no entry in its parent and is reached through the parent's tail pointer instead, so only the right-most
// node of a level has a tail. A full page splits: the right-most page of a level, taking an entry at its end,
// moves just that entry to a new page (ascending keys fill pages, as Access does); any other split moves the
// upper half. A split of the root adds a level.
//
// A writer keeps the pages it decoded, each with the page it was decoded from, and uses a decoded page again
// only while the page file still hands out that very page: a write through any path replaces it there, so a
// page changed since is decoded afresh. Keep one writer per index across inserts to profit from this.
#ifndef QUILLARK_JET_INDEX_WRITER_H_
#define QUILLARK_JET_INDEX_WRITER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jet/index_page.h"
#include "jet/page_file.h"

namespace quillark::jet {

class IndexWriter {
 public:
  // `allocate` returns a new page number that the caller has taken out of the free-page map and added to the
  // index's usage map. `entry_area` is the bytes of entries a page may hold; tests lower it to build deep
  // trees from few rows.
  IndexWriter(PageFile& file, uint32_t tdef_page, uint32_t root_page, std::function<uint32_t()> allocate,
              size_t entry_area = kIndexEntryAreaSize);

  // Whether an entry with exactly this key is in the index.
  bool ContainsKey(std::string_view key);

  // Adds the entry for `key` and the row at `row_pointer`, splitting pages as needed; every page it changes is
  // written before it returns. Throws Error(kCorrupt) when the tree is damaged on the way down and
  // Error(kUnsupported) for a tree shape we do not extend.
  void Insert(std::string_view key, uint32_t row_pointer);

  // The root page; a split of the root changes it, and the caller stores the new one in the definition.
  uint32_t root_page() const { return root_; }

 private:
  // Pages decoded or written, shared by the cache and the path of a descent; only Take changes one.
  using PagePtr = std::shared_ptr<IndexPage>;
  struct Frame {
    uint32_t number;
    PagePtr page;
    size_t child;  // index of the entry followed, or entries.size() for the tail
  };
  struct Decoded {
    PageRef source;  // the page as the file handed it out when it was decoded
    PagePtr page;
  };

  std::vector<Frame> Descend(std::string_view probe);
  void Place(std::vector<Frame>& path, uint32_t number, IndexPage page, bool appended_at_end);
  PagePtr Read(uint32_t number);
  // The page of `frame`, to be changed: out of the cache, and copied only when another holder still needs it.
  IndexPage Take(Frame& frame);
  void Write(uint32_t number, IndexPage page);
  void Remember(uint32_t number, PageRef source, PagePtr page);

  PageFile& file_;
  uint32_t tdef_page_;
  uint32_t root_;
  std::function<uint32_t()> allocate_;
  size_t entry_area_;
  std::unordered_map<uint32_t, Decoded> decoded_;
};

}  // namespace quillark::jet

#endif  // QUILLARK_JET_INDEX_WRITER_H_
