/*
 * Visits the tree depth first from the root, recording each page under its depth and collecting
 * leaf entries as they are met. Each recursive call hands back its subtree's last entry so the
 * parent can check its own entry against it. A shape violation appends a message to faults instead
 * of stopping the walk. After the recursion, WalkIndex checks the prev/next links of each level
 * and the ascending order of all leaf entries together.
 */
#include "index_walk.h"

#include "common/coding.h"
#include "jet/index_page.h"

namespace quillark::jet::testing {
namespace {

// Pages are pushed into levels in visit order, which is left to right, because entries are
// followed in order and the tail comes last.
struct Walker {
  const PageFile& file;
  IndexWalk& out;
  std::vector<std::vector<uint32_t>> levels;  // pages of each depth, left to right

  void Fault(uint32_t page, const std::string& what) { out.faults.push_back("page " + std::to_string(page) + ": " + what); }

  // Returns the last entry (without child pointer) of the subtree at `number`.
  std::string Visit(uint32_t number, size_t depth, bool rightmost) {
    // A page seen before is not descended again, which also ends cycles; its empty return then
    // makes the parent report a mismatch as well.
    if (!out.pages.insert(number).second) {
      Fault(number, "reached twice");
      return {};
    }
    if (levels.size() <= depth) levels.resize(depth + 1);
    levels[depth].push_back(number);
    const PageRef raw = file.ReadPage(number);
    const IndexPage page = DecodeIndexPage(*raw, number);
    if (DecodeFixed16LE(raw->data() + kIndexFreeSpaceOffset) != kIndexEntryAreaSize - page.EntryBytes() &&
        DecodeFixed16LE(raw->data() + kIndexPrefixLengthOffset) == 0) {
      Fault(number, "free space field wrong");
    }
    // The comparison is strict, so equal neighbouring entries also count as a fault.
    for (size_t i = 1; i < page.entries.size(); ++i) {
      if (!(page.entries[i - 1] < page.entries[i])) Fault(number, "entries out of order");
    }
    if (page.leaf) {
      if (page.level != 0) Fault(number, "leaf with a level");
      out.leaf_entries.insert(out.leaf_entries.end(), page.entries.begin(), page.entries.end());
      if (page.entries.empty()) return {};
      return page.entries.back();
    }
    std::string last;
    // Every child reached through an entry is visited with rightmost false, so a tail found below
    // it is a fault.
    for (const std::string& e : page.entries) {
      const std::string expected(EntryWithoutChild(page, e));
      const std::string child_last = Visit(EntryChild(e), depth + 1, false);
      if (child_last != expected) Fault(number, "node entry is not its child's last entry");
      last = expected;
    }
    // The tail subtree's last entry becomes this subtree's last, which is what the parent compares
    // against.
    if (rightmost) {
      if (page.tail == 0) Fault(number, "right-most node without a tail");
      else last = Visit(page.tail, depth + 1, true);
    } else if (page.tail != 0) {
      Fault(number, "tail on a node inside its level");
    }
    return last;
  }
};

}  // namespace

IndexWalk WalkIndex(const PageFile& file, uint32_t root_page) {
  IndexWalk out;
  Walker w{file, out, {}};
  w.Visit(root_page, 0, true);
  // A lone root leaf gives a single depth, so levels is 1.
  out.levels = static_cast<int>(w.levels.size());
  for (const auto& level : w.levels) {
    for (size_t i = 0; i < level.size(); ++i) {
      const IndexPage page = DecodeIndexPage(*file.ReadPage(level[i]), level[i]);
      // The first page of a level must have prev 0 and the last must have next 0.
      const uint32_t prev = i == 0 ? 0 : level[i - 1];
      const uint32_t next = i + 1 == level.size() ? 0 : level[i + 1];
      if (page.prev != prev || page.next != next) w.Fault(level[i], "prev/next chain out of tree order");
    }
  }
  // This fault is not tied to one page, so it is reported under page 0.
  for (size_t i = 1; i < out.leaf_entries.size(); ++i) {
    if (!(out.leaf_entries[i - 1] < out.leaf_entries[i])) w.Fault(0, "leaf entries out of order across pages");
  }
  return out;
}

}  // namespace quillark::jet::testing
