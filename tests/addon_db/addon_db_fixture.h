// The window fixture with add-on databases: build one from rows in a short notation, read one back, see the
// log lines of a call, and check that no file is held open.
#ifndef QUILLARK_TESTS_ADDON_DB_ADDON_DB_FIXTURE_H_
#define QUILLARK_TESTS_ADDON_DB_ADDON_DB_FIXTURE_H_

#include <optional>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace quillark {

// Rows of the two tables as "key|Nazwa": "<null>" for a Null, an empty part for empty text. The key is
// `Producent` in info_producent and `ID` (decimal) in Dodatki; the other columns are Null.
struct Rows {
  std::vector<std::string> producers = {};
  std::vector<std::string> dodatki = {};
};

class AddonDbTest : public WindowTest {
 protected:
  // Starts the window in debug mode, so that the trace lines are kept.
  void SetUp() override;

  // Creates an add-on database at the Windows path with MDBCreate and inserts the rows.
  void MakeDb(const std::string& path, const Rows& rows);
  // The rows of a database in the notation above, in the order a walk meets them.
  Rows ReadDb(const std::string& path) const;
  // Inserts one row of Dodatki with every column given, in column order.
  void InsertDodatki(const std::string& path, const std::vector<jet::Value>& values);

  // Runs `call` and returns the memo lines it added.
  template <class F>
  std::vector<std::string> LinesOf(F call) {
    const size_t before = MemoLines().size();
    call();
    const std::vector<std::string> all = MemoLines();
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
  }

  std::string HostOf(const std::string& windows_path) const;
  // Whether this process holds a descriptor on the file.
  bool HeldOpen(const std::string& windows_path) const;

  TForm1* form_ = nullptr;
};

}  // namespace quillark

#endif  // QUILLARK_TESTS_ADDON_DB_ADDON_DB_FIXTURE_H_
