// What CopyMdb holds for the length of its call and its two table merges (mergeInfoProducent, mergeDodatki)
// read: the three connection strings, the previous database's path and the search's found flag.
#ifndef QUILLARK_ADDON_DB_MERGE_H_
#define QUILLARK_ADDON_DB_MERGE_H_

#include <string>

#include "platform/ado/variant.h"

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

// Key equality of the merge: two Nulls are equal, a Null equals nothing else (not even empty text); two texts
// are equal when they are the same characters, case included; two numbers when numerically equal. A text
// and a number, or values of other kinds, are equal only when of one kind and the same value.
bool KeyEquals(const Variant& a, const Variant& b);

}  // namespace quillark

#endif  // QUILLARK_ADDON_DB_MERGE_H_
