// Helpers shared by the jet tests: where the fixtures are, temporary copies to damage, running the
// independent readers, and formatting our values the way they print them.
#ifndef QUILLARK_TESTS_JET_JET_TEST_UTIL_H_
#define QUILLARK_TESTS_JET_JET_TEST_UTIL_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "jet/value.h"

namespace quillark::jet::testing {

// The shared Access-made fixtures, read in place.
std::filesystem::path FixtureDir();
std::filesystem::path Fixture(const std::string& name);
std::vector<std::filesystem::path> AllFixtures();

// A folder of its own under the system temporary folder, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Copies a fixture into the folder (writable) and returns the copy's path.
  std::string CopyFixture(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Reads or patches bytes of a file in place.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void PatchFile(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes);

// Runs a shell command and returns its standard output; nullopt when it exits non-zero.
std::optional<std::string> RunCommand(const std::string& command);
std::string ShellQuote(const std::string& s);

// Parses CSV as mdb-export writes it: "," between fields, quoted fields with "" for a quote and possibly
// holding line breaks. Quotes are removed; an unquoted empty field is the empty string.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text);

// The text mdb-export prints for a value when run with "-b hex" and the date formats
// "%Y-%m-%d %H:%M:%S" (Null and empty text both print as nothing).
std::string FormatLikeMdbExport(const Value& v);

// Date/Time as "YYYY-MM-DD HH:MM:SS.mmm", milliseconds rounded.
std::string FormatDateTime(double days);

}  // namespace quillark::jet::testing

#endif  // QUILLARK_TESTS_JET_JET_TEST_UTIL_H_
