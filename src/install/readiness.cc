// The readiness check: Install is offered when the package is present, the host's add-on database of this
// package can be renamed (the host does not hold it open) and no process with "CAD" in its name runs.
#include <optional>
#include <string>
#include <string_view>

#include "common/utf.h"
#include "platform/sys/sysutils.h"
#include "platform/sys/windows.h"
#include "window/main.h"

namespace quillark {

namespace {

// The one host program that may keep running during an install: a whole-name, case-sensitive match.
constexpr std::string_view kExemptApp = "lumencad.exe";

char16_t FoldAsciiLetter(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

int32_t XPos16(std::u16string_view sub, std::u16string_view str) {
  if (sub.empty() || str.size() < sub.size()) return 0;
  for (size_t i = 0; i + sub.size() <= str.size(); ++i) {
    size_t k = 0;
    while (k < sub.size() && FoldAsciiLetter(str[i + k]) == FoldAsciiLetter(sub[k])) ++k;
    if (k == sub.size()) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

// Releases the snapshot on every way out of the walk.
class SnapshotHandle {
 public:
  explicit SnapshotHandle(HANDLE h) : h_(h) {}
  SnapshotHandle(const SnapshotHandle&) = delete;
  SnapshotHandle& operator=(const SnapshotHandle&) = delete;
  ~SnapshotHandle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

}  // namespace

int32_t XPos(const std::string& cSubStr, const std::string& cString) {
  // A damaged name still gets a position: bytes that are no UTF-8 count one code unit each.
  return XPos16(Utf8ToUtf16Lossy(cSubStr), Utf8ToUtf16Lossy(cString));
}

bool CheckRunApp() {
  TForm1& form = *Form1;
  form.info(2, "Sprawdzamy uruchomienie applikacji CAD.");
  try {
    SnapshotHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(PROCESSENTRY32W);
    std::string findApp;
    bool conflict = false;
    // An invalid snapshot yields no first entry, so no snapshot means no conflict found.
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more != 0;
         more = Process32NextW(snapshot.get(), &entry)) {
      std::u16string_view wide(entry.szExeFile, std::char_traits<char16_t>::length(entry.szExeFile));
      const std::string name = Utf16ToUtf8(wide);
      const int32_t p = XPos16(u"CAD", wide);
      form.info(2, "Znaleziona w pamięci aplikację: " + name + " : " + IntToStr(p));
      if (p > 0 && name != kExemptApp) {
        form.info(2, "Wykryto konfliktową aplikację: " + name);
        findApp = name;
        conflict = true;
      }
    }
    if (!conflict) {
      form.info(2, "Nie znaleziono uruchomionej applikacji CAD.");
      return true;
    }
    form.info(1, "Wyłącz program " + findApp + " i spróbuj ponownie.");
    return false;
  } catch (const std::exception& e) {
    form.info(1, std::string("[BŁAD]") + e.what());
    return false;
  }
}

void TForm1::CheckInstallationEnabled() {
  info(2, "Kontrola możliwości instalacji.");
  if (!pack) return;
  const std::string dd = Trim(Edit1.Text()) + "dodatki" + "\\";
  const std::string database = dd + packageName + "\\" + "dodatki.mdb";
  const std::string test = dd + packageName + "\\" + "dodatki.mdb.old";
  info(2, "Sprawdzamy dostęp do pliku: " + database);

  // A leftover beside a database is a stale copy. Without a database beside it, the leftover is the database
  // itself, left under the test name by a rename back that failed: it is kept and gets its name back below.
  if (FileExists(test) && FileExists(database)) {
    info(2, "Kasujemy poprzednią kopię pliku dodatki.mdb");
    DeleteFile(test);
  }
  // The host holds its database open while it runs, and an open file cannot be renamed.
  const bool passed = !FileExists(database) || MoveFileW(database, test) != 0;
  if (!passed) {
    info(1, "Wyłącz program CAD FENWRIGHT i spróbuj ponownie.");
    return;
  }
  // Nothing to rename back when there was neither a database nor a leftover.
  if (MoveFileW(test, database) == 0 && FileExists(test)) {
    // The database now lies under the test name only; an install would take it for a first install and
    // build the new database without its rows, so Install is not offered until the name is back.
    info(1, "Nie udało się przywrócić nazwy pliku " + database +
                ". Wyłącz program CAD FENWRIGHT i spróbuj ponownie.");
    return;
  }
  info(2, "Dostęp do MDB poprawny");
  if (CheckRunApp()) bnInstallSetEnable();
}

}  // namespace quillark
