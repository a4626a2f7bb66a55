// The archive routines of the work folder: unpacking a whole archive with the gauge following the entries,
// finding the package folder of the models archive, and the package search at start-up.
//
// The models archive names its folders with "\"; its package folder is the one top folder F that holds an
// entry F\dodatki.mdb. At its top level stand F.txt and perhaps F.jpg, which are never installed.
#include <cmath>
#include <exception>

#include "platform/sys/sysutils.h"
#include "platform/zip/zip_file.h"
#include "window/main.h"

namespace quillark {

namespace {

// The gauge position of entry `i` of an archive whose last index is `max_files`: the quotient first, in
// extended precision, rounded to the nearest integer with an exact half going to the even one (12.5 gives 12,
// 37.5 gives 38). A one-entry archive divides 0 by 0; that NaN counts as 0.
int ProgressValue(int32_t i, int32_t max_files, int max_value) {
  const long double v = (static_cast<long double>(i) / static_cast<long double>(max_files)) * max_value;
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::nearbyintl(v));
}

// True when F, the folder part of an F\dodatki.mdb entry, can serve as a folder name under the host's
// "dodatki" folder, by the rule the extraction holds entry names to, so that no package folder is found whose
// models then cannot be unpacked. A name made of dots and blanks only ("..", "...", ". .", " ") would point
// the database paths at another folder, as Windows drops trailing dots and blanks; "/" or ":" would make the
// host read F as more than one folder or as a drive; control characters name no file.
bool SafeFolderName(const std::string& f) {
  if (f.find_first_not_of(". ") == std::string::npos) return false;
  for (char c : f) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '/' || c == ':') return false;
  }
  return true;
}

}  // namespace

bool TForm1::ExtractFilesFromZip(const std::string& SourceFile, const std::string& DestinationDir) {
  bool result = false;
  // Outside the guard: an archive that cannot be opened at all is the caller's error.
  if (!TZipFile::IsValid(SourceFile)) return false;

  TZipFile zip;
  try {
    zip.Open(SourceFile, TZipMode::zmRead);
    const int32_t maxFiles = zip.FileCount() - 1;
    info(2, "maxFiles = " + IntToStr(maxFiles));
    const std::vector<std::string> names = zip.FileNames();
    for (int32_t i = 0; i < static_cast<int32_t>(names.size()); ++i) {
      const std::string& s = names[i];
      if (s == packageName + ".jpg" || s == packageName + ".txt") continue;
      zip.Extract(s, DestinationDir, true);
      info(2, s);
      gauge.SetProgress(ProgressValue(i, maxFiles, gauge.MaxValue()));
    }
    result = true;
    gauge.SetProgress(gauge.MaxValue());
  } catch (const std::exception& e) {
    info(1, e.what());
  }
  zip.Close();
  return result;
}

std::vector<std::string> TForm1::GetSubFoldersListFromZip(const std::string& SourceFile) {
  std::vector<std::string> list;
  if (!TZipFile::IsValid(SourceFile)) {
    info(1, "Plik jest uszkodzony lub zawiera błędy!");
    return list;
  }

  TZipFile zip;
  try {
    zip.Open(SourceFile, TZipMode::zmRead);
    const std::vector<std::string> names = zip.FileNames();
    for (const std::string& name : names) {
      if (ExtractFileName(name) != "dodatki.mdb") continue;
      const std::string dir = ExtractFilePath(name);
      if (dir.empty() || dir.back() != '\\') continue;
      const std::string f = dir.substr(0, dir.size() - 1);
      if (f.empty() || SplitString(f, "\\").size() != 1 || !SafeFolderName(f)) continue;
      info(2, "Znaleziono podkatalog w ZIP : `" + f + "`");
      list.push_back(f);
    }
  } catch (const std::exception& e) {
    info(1, e.what());
  }
  zip.Close();
  return list;
}

bool TForm1::searchPackages() {
  info(2, "Wyszukiwanie paczek instalacyjnych.");
  pack = false;
  bnInstallSetDisable();
  if (!DirectoryExists(tmpDir)) CreateDir(tmpDir);

  if (FileExists(tmpDir + filePackageZip)) {
    if (FileExists(tmpDir + fileModelsZip)) {
      const std::vector<std::string> folders = GetSubFoldersListFromZip(tmpDir + fileModelsZip);
      if (folders.size() == 1) {
        packageName = folders[0];
      } else {
        info(1, "Błędna zawartość pliku ZIP! (" + IntToStr(static_cast<int64_t>(folders.size())) +
                    " katalogów)");
        for (const std::string& f : folders) info(2, "[ " + f + " ] - PAKIET");
      }
    }
    pack = true;
  } else {
    info(1, "Brak pliku paczki : `" + tmpDir + filePackageZip + "`");
  }
  return pack;
}

}  // namespace quillark
