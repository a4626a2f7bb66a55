// jettool: a small command-line tool for tests and diagnosis of Jet 4 database files.
//
//   jettool dump FILE     the user tables, their columns and rows as one JSON document on stdout, written as
//                         it is read (a file that turns out damaged half-way leaves the document unfinished)
//
// Exit status: 0 on success, 1 on a usage error, 2 when the file cannot be read or the output cannot be
// written (the message on stderr).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "common/error.h"
#include "jet/database.h"
#include "jet/value.h"
#include "jettool_write.h"

namespace {

using quillark::jet::Column;
using quillark::jet::ColumnType;
using quillark::jet::Value;
using quillark::jet::ValueKind;

void PutJsonString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Two lower-case hex digits per byte, high nibble first, so {0xAB, 0x05} gives "ab05"; an n of
// zero gives an empty string.
std::string Hex(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

// Finite values use %.17g, which is enough digits for a double to read back as the same value.
// Infinities and NaN have no JSON number form, so they go out as quoted std::to_string text such
// as "inf".
void PutNumber(std::string& out, double d) {
  if (!std::isfinite(d)) {
    PutJsonString(out, std::to_string(d));
    return;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  out += buf;
}

// Date/Time as "YYYY-MM-DD HH:MM:SS" (days since 1899-12-30; negative days keep the time as a positive
// fraction, as the engine reads them).
std::string FormatDate(double days) {
  // The bound keeps the casts and the date arithmetic below well inside int64_t; values past it
  // print as text instead of a date.
  if (!std::isfinite(days) || std::fabs(days) > 3e6) return "invalid date";
  double whole = std::trunc(days);
  // The fraction is taken with fabs, so -1.25 gives whole -1 and a time of 0.25 day: 1899-12-29
  // 06:00:00.
  double fraction = std::fabs(days - whole);
  int64_t seconds = std::llround(fraction * 86400.0);
  // Rounding can reach a full day. With 2.9999999, llround(86399.99...) gives 86400 seconds, which
  // becomes 00:00:00 of the next day away from zero, 1900-01-02.
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += days < 0 ? -1 : 1;
  }
  // Civil date from a day count (days since 1970-01-01), Howard Hinnant's algorithm.
  int64_t z = static_cast<int64_t>(whole) - 25569 + 719468;
  // A floor division by the 146097 days of a 400-year cycle; the adjustment makes negative z round
  // down rather than toward zero.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March (0) to February (11), m maps it back to 1..12, and y adds one for
  // January and February because they close the March-based year.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buf;
}

// Each kind becomes a JSON literal or number where JSON has one; currency, dates, GUIDs and bytes
// go out as quoted strings in a fixed text form.
void PutValue(std::string& out, const Value& v) {
  switch (v.kind()) {
    case ValueKind::kNull: out += "null"; break;
    case ValueKind::kBoolean: out += v.boolean() ? "true" : "false"; break;
    case ValueKind::kLong: out += std::to_string(v.long_value()); break;
    case ValueKind::kInteger: out += std::to_string(v.integer()); break;
    case ValueKind::kByte: out += std::to_string(v.byte()); break;
    case ValueKind::kDouble: PutNumber(out, v.double_value()); break;
    // The single is widened to double before printing, so it gets the same %.17g formatting as a
    // double.
    case ValueKind::kSingle: PutNumber(out, v.single()); break;
    case ValueKind::kCurrency: {
      // scaled holds the amount times 10000, so -12345 prints "-1.2345". The magnitude is taken as
      // unsigned so that the most negative int64_t negates without overflow.
      const int64_t s = v.currency().scaled;
      const uint64_t mag = s < 0 ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
      char buf[40];
      std::snprintf(buf, sizeof buf, "%s%llu.%04llu", s < 0 ? "-" : "", static_cast<unsigned long long>(mag / 10000),
                    static_cast<unsigned long long>(mag % 10000));
      PutJsonString(out, buf);
      break;
    }
    case ValueKind::kDateTime: PutJsonString(out, FormatDate(v.date_time().days)); break;
    case ValueKind::kGuid: {
      const auto& b = v.guid().bytes;
      // Microsoft's layout: the first three groups are little-endian.
      const uint8_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
      std::string s = "{";
      for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += Hex(&b[order[i]], 1);
      }
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      PutJsonString(out, s + "}");
      break;
    }
    case ValueKind::kText: PutJsonString(out, v.text()); break;
    // Byte data prints as "0x" followed by hex; an empty value gives just "0x".
    case ValueKind::kBytes: PutJsonString(out, "0x" + Hex(v.bytes().data(), v.bytes().size())); break;
  }
}

// These are the strings used in the "type" field of the dump; a value outside the listed
// enumerators falls through to "unknown".
const char* TypeName(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean: return "boolean";
    case ColumnType::kByte: return "byte";
    case ColumnType::kInteger: return "integer";
    case ColumnType::kLong: return "long";
    case ColumnType::kCurrency: return "currency";
    case ColumnType::kSingle: return "single";
    case ColumnType::kDouble: return "double";
    case ColumnType::kDateTime: return "datetime";
    case ColumnType::kBinary: return "binary";
    case ColumnType::kText: return "text";
    case ColumnType::kOle: return "ole";
    case ColumnType::kMemo: return "memo";
    case ColumnType::kGuid: return "guid";
    case ColumnType::kNumeric: return "numeric";
  }
  return "unknown";
}

// The document goes out as it is built, a buffer at a time, so that memory does not grow with the file.
class Output {
 public:
  // Dump appends straight into this string. Flush only clears it, so the reference Dump holds
  // stays valid for the whole run.
  std::string& buffer() { return buffer_; }
  // Writes the buffer out once it holds enough.
  void Spill() {
    // Checked once per row, so a write happens only after 64 KiB have piled up, and a long row can
    // take the buffer past that.
    if (buffer_.size() >= kChunk) Flush();
  }
  // Throws Error(kIo) when stdout cannot be written.
  void Flush() {
    // On a short write Fail throws before the clear. Each Flush also calls fflush, so text already
    // written leaves the process even if a later error cuts the document short.
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) Fail();
    buffer_.clear();
    if (std::fflush(stdout) != 0) Fail();
  }

 private:
  static constexpr size_t kChunk = 1 << 16;
  [[noreturn]] static void Fail() { throw quillark::MakeError(quillark::ErrorKind::kIo, "stdout", "write failed"); }
  std::string buffer_;
};

// Tables are separated by ",\n" and rows by ",\n [", with the first_ flags choosing the separator,
// and each table's columns come before its rows. If opening or reading throws, whatever was
// already flushed stays on stdout and the rest of the buffer is dropped, since nothing flushes it
// during unwinding.
int Dump(const std::string& path) {
  const auto db = quillark::jet::Database::Open(path, quillark::jet::OpenMode::kReadOnly);
  Output output;
  std::string& out = output.buffer();
  out = "{\"tables\":[";
  bool first_table = true;
  for (const auto& name : db.TableNames()) {
    const auto table = db.OpenTable(name);
    out += first_table ? "\n" : ",\n";
    first_table = false;
    out += "{\"name\":";
    PutJsonString(out, name);
    out += ",\"columns\":[";
    for (size_t i = 0; i < table.columns().size(); ++i) {
      const Column& c = table.columns()[i];
      if (i > 0) out += ',';
      out += "\n {\"name\":";
      PutJsonString(out, c.name);
      out += ",\"type\":\"";
      out += TypeName(c.type);
      out += "\",\"size\":" + std::to_string(c.length) + ",\"flags\":" + std::to_string(c.flags) +
             ",\"compressed\":" + (c.compressed() ? "true" : "false") + "}";
    }
    out += "],\"rows\":[";
    // Rows are pulled one at a time until Next returns empty, so only the current row and the
    // buffer are held in memory.
    auto rows = table.Rows();
    bool first_row = true;
    while (auto row = rows.Next()) {
      out += first_row ? "\n [" : ",\n [";
      first_row = false;
      for (size_t i = 0; i < row->size(); ++i) {
        if (i > 0) out += ',';
        PutValue(out, (*row)[i]);
      }
      out += ']';
      output.Spill();
    }
    out += "]}";
  }
  out += "\n]}\n";
  // Writes the tail, smaller than kChunk, that Spill left behind.
  output.Flush();
  return 0;
}

// args is the exact number of arguments main requires after the command name; run receives those
// arguments and returns the exit status.
struct Command {
  const char* name;
  const char* usage;
  int args;
  int (*run)(const std::vector<std::string>& args);
};

// Usage lists the commands in this order, and main runs the first entry whose name matches.
const Command kCommands[] = {
    {"dump", "dump FILE", 1, [](const std::vector<std::string>& a) { return Dump(a[0]); }},
    {"create", "create FILE SCHEMA.json", 2,
     [](const std::vector<std::string>& a) { return quillark::jettool::Create(a[0], a[1]); }},
    {"load", "load FILE TABLE ROWS.json", 3,
     [](const std::vector<std::string>& a) { return quillark::jettool::Load(a[0], a[1], a[2]); }},
};

int Usage() {
  std::cerr << "usage:\n";
  for (const auto& c : kCommands) std::cerr << "  jettool " << c.usage << "\n";
  return 1;
}

}  // namespace

// Only quillark::Error becomes status 2 with its message. An unknown command or a wrong argument
// count prints the usage and returns 1.
int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string name = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const auto& c : kCommands) {
    if (name != c.name) continue;
    if (static_cast<int>(args.size()) != c.args) return Usage();
    try {
      return c.run(args);
    } catch (const quillark::Error& e) {
      std::cerr << "jettool: " << e.what() << "\n";
      return 2;
    }
  }
  return Usage();
}
