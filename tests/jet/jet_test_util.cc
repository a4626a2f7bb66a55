/*
 * Holds file and process plumbing for the tests, along with the text forms that let them compare
 * our values with an external exporter's CSV. ParseCsv splits that output into fields, and
 * FormatLikeMdbExport turns a Value into the exact string the exporter would print for it.
 * FormatDateTime converts a day count to calendar fields through ToCivil, and FormatLikeMdbExport
 * reuses it for Date/Time values.
 */
#include "jet_test_util.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillark::jet::testing {

namespace fs = std::filesystem;

// QUILLARK_SOURCE_DIR comes from the build, and the fixtures sit in a shared folder one level
// above it.
fs::path FixtureDir() { return fs::path(QUILLARK_SOURCE_DIR) / ".." / "shared" / "fixtures" / "jet4"; }

fs::path Fixture(const std::string& name) { return FixtureDir() / name; }

// Directory iteration order is unspecified, so the sort keeps the fixture order, and which fixture
// front() returns, the same on every run.
std::vector<fs::path> AllFixtures() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(FixtureDir())) {
    if (e.path().extension() == ".mdb") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "jet_test_XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in the buffer in place, so pattern then holds the created folder's
  // path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing if removal fails.
  fs::remove_all(path_, ec);
}

std::string TempDir::CopyFixture(const std::string& name) const {
  const fs::path target = path_ / name;
  // Overwriting lets a test copy the same fixture again, and the owner write bit makes a read-only
  // fixture's copy writable.
  fs::copy_file(Fixture(name), target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  return target.string();
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // trunc makes shorter content replace a longer file completely.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PatchFile(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  // Opening with in|out keeps the other bytes of the file and does not create a missing one.
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads standard output in 64 KiB chunks until EOF. Standard error is not captured. Any non-zero
// status from pclose discards the output collected so far.
std::optional<std::string> RunCommand(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  std::array<char, 65536> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  if (status != 0) return std::nullopt;
  return out;
}

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  // Each quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s'.
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Scans one character at a time, tracking whether the position is inside quotes. For example,
// a,"b""c" followed by a newline parses to one row with the fields a and b"c.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  // any records whether the current line holds anything, so a final newline does not add an empty
  // row.
  bool any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes, a doubled quote stands for a single literal quote.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
      any = true;
    } else if (c == '\n') {
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  // This keeps a last line that has no newline after it.
  if (any) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

namespace {

// Decimal digits of the integer part, as mdb-export uses to choose how many decimals to print.
int FloorLog10(double f) {
  // For example, 123.4 gives 2. Zero and infinity, whose logarithm is not finite, are mapped to 0.
  f = std::fabs(f);
  if (f == 0.0 || f == 1.0 || std::isinf(f)) return 0;
  return static_cast<int>(std::floor(std::log10(f)));
}

// mdb-export prints floating-point numbers with DIG significant digits, then drops trailing zeros.
std::string FormatFloating(double v, int digits) {
  // With 15 digits, 123.4 gets 15-2-1 = 12 decimals, prints as 123.400000000000 and trims to
  // 123.4. Values needing fewer than zero decimals fall back to 6.
  const int decimals = digits - FloorLog10(v) - 1;
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 6 : decimals, v);
  std::string s = buf;
  // Zeros are trimmed only after a decimal point, so an integer such as 100 keeps its zeros.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::string HexUpper(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

// The last field holds milliseconds since midnight.
struct Civil {
  int64_t year, month, day, seconds_of_day_ms;
};

Civil ToCivil(double days) {
  double whole = std::trunc(days);
  // The time comes from the fraction's absolute value, so -1.25 gives day -1 at 06:00. Rounding
  // that reaches a whole day carries into the day number.
  int64_t ms = std::llround(std::fabs(days - whole) * 86400000.0);
  if (ms >= 86400000) {
    ms -= 86400000;
    whole += days < 0 ? -1 : 1;
  }
  const int64_t z = static_cast<int64_t>(whole) - 25569 + 719468;  // days since 0000-03-01
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // Computed years begin in March, so January and February belong to the next year. Tracing
  // 25569.0 gives z 719468, doy 306, mp 10, and so 1970-01-01.
  return Civil{yoe + era * 400 + (m <= 2), m, d, ms};
}

}  // namespace

std::string FormatDateTime(double days) {
  const Civil c = ToCivil(days);
  char buf[96];
  // For example, 25569.5 prints as 1970-01-01 12:00:00.000.
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld.%03lld",
                static_cast<long long>(c.year), static_cast<long long>(c.month),
                static_cast<long long>(c.day), static_cast<long long>(c.seconds_of_day_ms / 3600000),
                static_cast<long long>(c.seconds_of_day_ms / 60000 % 60),
                static_cast<long long>(c.seconds_of_day_ms / 1000 % 60),
                static_cast<long long>(c.seconds_of_day_ms % 1000));
  return buf;
}

std::string FormatLikeMdbExport(const Value& v) {
  switch (v.kind()) {
    case ValueKind::kNull:
      return "";
    case ValueKind::kBoolean:
      return v.boolean() ? "1" : "0";
    case ValueKind::kLong:
      return std::to_string(v.long_value());
    case ValueKind::kInteger:
      return std::to_string(v.integer());
    case ValueKind::kByte:
      return std::to_string(v.byte());
    case ValueKind::kDouble:
      return FormatFloating(v.double_value(), DBL_DIG);
    case ValueKind::kSingle:
      return FormatFloating(v.single(), FLT_DIG);
    case ValueKind::kCurrency: {
      const int64_t s = v.currency().scaled;
      // The magnitude is negated as unsigned so INT64_MIN does not overflow. The scale is 10000,
      // so -12345 prints as -1.2345.
      const uint64_t mag = s < 0 ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
      char buf[48];
      std::snprintf(buf, sizeof buf, "%s%llu.%04llu", s < 0 ? "-" : "",
                    static_cast<unsigned long long>(mag / 10000),
                    static_cast<unsigned long long>(mag % 10000));
      return buf;
    }
    case ValueKind::kDateTime: {
      // Whole seconds, as the export format asks.
      std::string s = FormatDateTime(v.date_time().days);
      // This cuts the last four characters, ".mmm", so milliseconds are dropped rather than
      // rounded into the seconds.
      return s.substr(0, s.size() - 4);
    }
    case ValueKind::kGuid: {
      const auto& b = v.guid().bytes;
      // The first three groups are written byte-reversed and the rest in stored order. Dashes
      // before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 hex digits.
      const uint8_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
      std::string s = "{";
      for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += HexUpper(&b[order[i]], 1);
      }
      return s + "}";
    }
    case ValueKind::kText:
      // Text is returned as is, with no quoting or escaping.
      return v.text();
    case ValueKind::kBytes:
      return HexUpper(v.bytes().data(), v.bytes().size());
  }
  // Reached only for a kind outside the cases above.
  return "?";
}

}  // namespace quillark::jet::testing
