/*
 * Gives each value kind its display name for messages, and throws the kInvalidArgument error that
 * Value's typed accessors raise on a kind mismatch.
 */
#include "jet/value.h"

#include <string>

#include "common/error.h"

namespace quillark::jet {

const char* ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kNull:
      return "Null";
    case ValueKind::kBoolean:
      return "Yes/No";
    case ValueKind::kLong:
      return "Long Integer";
    case ValueKind::kInteger:
      return "Integer";
    case ValueKind::kByte:
      return "Byte";
    case ValueKind::kDouble:
      return "Double";
    case ValueKind::kSingle:
      return "Single";
    case ValueKind::kCurrency:
      return "Currency";
    case ValueKind::kDateTime:
      return "Date/Time";
    case ValueKind::kGuid:
      return "GUID";
    case ValueKind::kText:
      return "Text";
    case ValueKind::kBytes:
      return "bytes";
  }
  // Reached only for a ValueKind outside the listed enumerators.
  return "unknown";
}

void Value::ThrowKindMismatch(const char* wanted) const {
  // The message reads "wanted Long Integer, holds Text", naming the accessor's kind and then the
  // held kind.
  throw MakeError(ErrorKind::kInvalidArgument, "value",
                  std::string("wanted ") + wanted + ", holds " + ValueKindName(kind()));
}

}  // namespace quillark::jet
