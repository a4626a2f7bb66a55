// What CopyMdb holds for the length of its call and its two table merges (mergeInfoProducent, mergeDodatki)
// read: the three connection strings, the previous database's path and the search's found flag.
#ifndef QUILLARK_ADDON_DB_MERGE_H_
#define QUILLARK_ADDON_DB_MERGE_H_

#include <string>

namespace quillark {

struct CopyMdbValues {
  std::string NWDataSource;
  std::string ODDataSource;  // set only when the previous database exists
  std::string DNDataSource;
  std::string od;            // path of the previous database
  bool findRec = false;
};

// The values of the CopyMdb call that is running; reset at its start.
CopyMdbValues& copyMdbValues();

}  // namespace quillark

#endif  // QUILLARK_ADDON_DB_MERGE_H_
