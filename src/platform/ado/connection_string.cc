/*
 * Parses OLE DB style key=value strings into a list of lower-cased keys with their values, and
 * quotes values so that they read back through the same parser. Parse walks the text once with a
 * single index: it reads a key up to its "=", then a quoted or plain value up to ";". Get looks
 * keys up in the resulting list.
 */
#include "platform/ado/connection_string.h"

#include "common/error.h"

namespace quillark {

namespace {

constexpr const char* kContext = "connection string";

// Blanks include carriage return and line feed, so a string split over several lines still parses.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Strip(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string AsciiLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

Error Invalid(const std::string& what) { return MakeError(ErrorKind::kInvalidArgument, kContext, what); }

}  // namespace

ConnectionString ConnectionString::Parse(const std::string& text) {
  ConnectionString result;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Key: up to the first "=" that is not doubled.
    const size_t pair_start = i;
    std::string key;
    bool found_equals = false;
    while (i < n && text[i] != ';') {
      if (text[i] == '=') {
        // Example: in "a==b=c" the key becomes "a=b" and the value becomes "c".
        if (i + 1 < n && text[i + 1] == '=') {
          key += '=';
          i += 2;
          continue;
        }
        found_equals = true;
        ++i;
        break;
      }
      key += text[i++];
    }
    key = Strip(key);
    if (!found_equals) {
      if (!key.empty()) throw Invalid("no \"=\" in \"" + text.substr(pair_start, i - pair_start) + "\"");
      // Steps past the ";" that ended the empty pair. At the end of the text, i moves past n and
      // the outer loop stops.
      ++i;  // an empty pair
      continue;
    }
    if (key.empty()) throw Invalid("a value without a key at offset " + std::to_string(pair_start));

    // Value: quoted, or up to the next ";".
    while (i < n && IsBlank(text[i])) ++i;
    std::string value;
    if (i < n && (text[i] == '"' || text[i] == '\'')) {
      const char quote = text[i++];
      bool closed = false;
      while (i < n) {
        if (text[i] == quote) {
          // Example: the quoted value 'it''s' gives the value it's.
          if (i + 1 < n && text[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        value += text[i++];
      }
      if (!closed) throw Invalid("unterminated quote in the value of \"" + key + "\"");
      while (i < n && IsBlank(text[i])) ++i;
      if (i < n && text[i] != ';') throw Invalid("text after the quoted value of \"" + key + "\"");
    } else {
      const size_t start = i;
      while (i < n && text[i] != ';') ++i;
      // An unquoted value may contain "=" and ends only at ";".
      value = Strip(text.substr(start, i - start));
    }
    if (i < n) ++i;  // the ";"

    const std::string lower = AsciiLower(key);
    bool replaced = false;
    // A repeated key overwrites the stored value in place, so the key keeps the position of its
    // first occurrence.
    for (Pair& p : result.pairs_) {
      if (p.key == lower) {
        p.value = value;
        replaced = true;
      }
    }
    if (!replaced) result.pairs_.push_back({lower, std::move(value)});
  }
  return result;
}

std::optional<std::string> ConnectionString::Get(const std::string& key) const {
  const std::string lower = AsciiLower(Strip(key));
  for (const Pair& p : pairs_) {
    if (p.key == lower) return p.value;
  }
  return std::nullopt;
}

std::string QuoteConnectionValue(const std::string& value) {
  const bool has_double = value.find('"') != std::string::npos;
  const bool has_single = value.find('\'') != std::string::npos;
  // Single quotes are used only when the value contains no single quote. A value with both kinds
  // of quote goes in double quotes with each double quote doubled: a"b'c becomes "a""b'c".
  if (has_double && !has_single) return "'" + value + "'";
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace quillark
