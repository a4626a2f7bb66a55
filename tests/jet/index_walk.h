// Walks an index B-tree the way a strict reader would and checks its shape: every node entry equals the last
// entry of its child, only the right-most page of a level is reached through a tail pointer, the prev/next
// chains follow the tree order, entries ascend within and across pages, and free space is exact.
#ifndef QUILLARK_TESTS_JET_INDEX_WALK_H_
#define QUILLARK_TESTS_JET_INDEX_WALK_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "jet/page_file.h"

namespace quillark::jet::testing {

struct IndexWalk {
  std::vector<std::string> leaf_entries;  // key + row pointer, in tree order
  std::set<uint32_t> pages;               // every page of the tree
  int levels = 0;                         // 1 for a lone root leaf
  std::vector<std::string> faults;        // empty when the tree is sound
};

IndexWalk WalkIndex(const PageFile& file, uint32_t root_page);

}  // namespace quillark::jet::testing

#endif  // QUILLARK_TESTS_JET_INDEX_WALK_H_
