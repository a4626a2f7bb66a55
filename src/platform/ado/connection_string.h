// Connection strings of the database layer: "key=value;" pairs, as OLE DB writes them.
//
//   - pairs are separated by ";"; empty pairs (";;", a final ";") are ignored;
//   - a key runs up to the first single "="; "==" inside a key stands for one "="; keys are compared without
//     regard to ASCII case and with blanks around them removed;
//   - a value has blanks around it removed; a value that starts with " or ' runs up to the matching quote, a
//     doubled quote inside it standing for one, so that it may hold ";", "=" and quotes; only blanks may follow
//     the closing quote;
//   - when a key occurs twice, the last value counts.
#ifndef QUILLARK_PLATFORM_ADO_CONNECTION_STRING_H_
#define QUILLARK_PLATFORM_ADO_CONNECTION_STRING_H_

#include <optional>
#include <string>
#include <vector>

namespace quillark {

class ConnectionString {
 public:
  // Parses `text`. Throws Error(kInvalidArgument) for a pair without "=", an empty key, an unterminated quote or
  // characters after a closing quote; the message quotes the pair.
  static ConnectionString Parse(const std::string& text);

  // The value of `key` (ASCII case ignored), or nullopt when the string does not hold it.
  std::optional<std::string> Get(const std::string& key) const;

 private:
  struct Pair {
    std::string key;  // lower case
    std::string value;
  };
  std::vector<Pair> pairs_;
};

// `value` as a connection-string value that reads back unchanged: in double quotes, or in single quotes when it
// holds a double quote but no single one; a double quote inside double quotes is doubled.
std::string QuoteConnectionValue(const std::string& value);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_ADO_CONNECTION_STRING_H_
