// The one exception family of the program. Every failure that is not an expected outcome is an Error with a
// kind, so callers branch on the kind and never on the text, and a message that names first where it happened
// (the file, then the place inside it) and then what was wrong.
#ifndef QUILLARK_COMMON_ERROR_H_
#define QUILLARK_COMMON_ERROR_H_

#include <stdexcept>
#include <string>

namespace quillark {

enum class ErrorKind {
  kNotFound,         // a file, table, column or entry that must be there is not
  kCorrupt,          // the bytes of a file or archive are damaged or inconsistent
  kIo,               // the operating system refused a read, write, rename or delete
  kUnsupported,      // a valid input that this program does not handle (Jet 3, encrypted pages, ...)
  kInvalidArgument,  // a caller handed over a value that cannot be used
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

// "context: what", the shape of every message of our own.
inline Error MakeError(ErrorKind kind, const std::string& context, const std::string& what) {
  return Error(kind, context.empty() ? what : context + ": " + what);
}

}  // namespace quillark

#endif  // QUILLARK_COMMON_ERROR_H_
