// Where the package goes: the scan of all drives for host installations, the destination check on the field's
// text, the field's change handler and its click handler with the folder chooser.
//
// Host layout: drive root + "Velbrook\" holds the installations, folders named "CAD *"; a host folder (the
// field's text, ending in "\") is accepted when it holds a folder "dodatki", where the package folders go.
#include <string>
#include <vector>

#include "platform/sys/sysutils.h"
#include "window/directory.h"
#include "window/main.h"

namespace quillark {

namespace {

constexpr char kVendorFolder[] = "Velbrook\\";
constexpr char kHostMask[] = "CAD *";
constexpr char kAddonFolder[] = "dodatki";

// A folder as the field shows it: no blanks around it and exactly one final backslash.
std::string WithOneBackslash(const std::string& folder) { return TrimRight(Trim(folder), '\\') + "\\"; }

}  // namespace

bool TForm1::searchInstallationPath() {
  info(2, "Wyszukiwanie zainstalowanego oprogramowania CAD FENWRIGHT.");
  destination = false;
  std::vector<std::string> DirArraySum;
  for (const std::string& Drive : TDirectory::GetLogicalDrives()) {
    info(2, "HDD: [" + Drive + "]");
    const std::string path = Drive + kVendorFolder;
    if (!DirectoryExists(path)) continue;
    info(2, "Szukamy instalacjy oprogramowania CAD FENWRIGHT: " + path);
    for (std::string& dir : TDirectory::GetDirectories(path, kHostMask))
      DirArraySum.push_back(std::move(dir));
  }
  const std::string count = IntToStr(static_cast<int64_t>(DirArraySum.size()));
  info(2, "Znaleziono " + count + " instalacji oprogramowania CAD.");

  if (DirArraySum.size() == 1) {
    Edit1.SetText(WithOneBackslash(DirArraySum[0]));  // runs CheckEdit
    destination = true;
    info(2, "Znaleziono jedną instalację oprogramowania CAD FENWRIGHT: " + Edit1.Text());
    info(2, "Znaleziono instalację. Możesz wskazać inny katalog.");
  } else if (DirArraySum.empty()) {
    info(1, "Nie znaleziono oprogramowania CAD. Wskaż poprawny katalog.");
  } else {
    for (const std::string& dir : DirArraySum) {
      info(2, "Znaleziono instalację oprogramowania CAD FENWRIGHT: " + dir);
    }
    Edit1.SetText(WithOneBackslash(DirArraySum[0]));  // runs CheckEdit
    destination = true;
    info(1, "Wybrano pierwszą z " + count + " znalezionych instalacji. Możesz zmienić.");
  }
  Edit1.SetVisible(true);
  StaticText1.SetVisible(true);
  return destination;
}

bool TForm1::CheckDestination() {
  // The text as the field holds it, untrimmed and with no separator added: a text without its final
  // backslash fails.
  const std::string tested = Edit1.Text() + kAddonFolder;
  info(2, "Sprawdzamy folder instalacji : " + tested);
  if (DirectoryExists(tested)) {
    info(2, "Folder instalacji poprawny : " + tested);
    return true;
  }
  info(2, "Błędny folder instalacji : " + tested);
  return false;
}

void TForm1::CheckEdit(TObject* /*Sender*/) {
  if (!CheckDestination()) return;
  destination = true;
  CheckInstallationEnabled();
}

void TForm1::Edit1Click(TObject* Sender) {
  if (!GimmeDir(strFolder)) return;
  // A folder chosen inside the host's add-on folder is cut back to the host folder. Only the exact name
  // counts, so "Dodatki" is kept; strFolder keeps the whole choice for the next dialog.
  std::string s;
  for (const std::string& part : SplitString(strFolder, "\\")) {
    if (part == kAddonFolder) break;
    s += part + "\\";
  }
  s = WithOneBackslash(s);
  info(2, "Ustalono docelowy folder na: " + s);
  Edit1.SetText(s);  // runs CheckEdit when the text changes
  CheckEdit(Sender);
}

}  // namespace quillark
