#include "platform/fltk/fltk_folder_place.h"

#include <algorithm>
#include <optional>

#include "common/error.h"
#include "platform/sys/sysutils.h"
#include "platform/sys/win_path.h"

namespace quillark::fltk {

namespace {

// A listing or lookup that fails because the folder is gone or unreadable leaves the dialog where it is; any
// other error (a malformed drive table) is the caller's.
bool IsExpectedFolderError(const Error& e) {
  return e.kind() == ErrorKind::kNotFound || e.kind() == ErrorKind::kIo;
}

// "C:", "c:" -> 'C'; 0 for anything else.
char DriveLetterOf(const std::string& name) {
  if (name.size() != 2 || name[1] != ':') return 0;
  const char c = name[0];
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= 'Z' ? c : 0;
}

// A name that cannot stand as one component of a Windows path.
bool IsNoFolderName(const std::string& name) {
  return name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos;
}

}  // namespace

FolderPlace FolderPlace::Open(const std::string& windows_path) {
  auto existing = [](const std::string& path) -> std::optional<FolderPlace> {
    if (path.empty() || !DirectoryExists(path)) return std::nullopt;
    std::optional<std::string> host = HostPath(path);
    std::optional<std::string> clean = host ? WindowsPath(*host) : std::nullopt;
    if (!clean) return std::nullopt;
    // WindowsPath gives "X:\" and then the names joined by "\".
    FolderPlace place;
    place.drive_ = (*clean)[0];
    for (const std::string& name : SplitString(clean->substr(3), "\\")) {
      if (!name.empty()) place.names_.push_back(name);
    }
    return place;
  };
  if (std::optional<FolderPlace> place = existing(windows_path)) return *place;
  try {
    if (std::optional<FolderPlace> place = existing(GetCurrentDir())) return *place;
  } catch (const Error& e) {
    if (!IsExpectedFolderError(e)) throw;
  }
  return FolderPlace();
}

std::string FolderPlace::Path() const {
  if (AtDrives()) return {};
  std::string path = std::string(1, drive_) + ":\\";
  for (const std::string& name : names_) path += name + "\\";
  return path;
}

std::vector<std::string> FolderPlace::Entries() const {
  std::vector<std::string> entries;
  if (AtDrives()) {
    for (const Drive& d : DriveTable()) entries.push_back(std::string(1, d.letter) + ":");
    return entries;
  }
  const std::string path = Path();
  std::vector<std::string> folders;
  try {
    folders = TDirectory::GetDirectories(path, "*");
  } catch (const Error& e) {
    if (!IsExpectedFolderError(e)) throw;
  }
  // GetDirectories gives the platform's listing order ("_x" after "ab"), as the host scan sees it too.
  for (const std::string& full : folders) {
    std::string name = full.substr(path.size());
    // A leading "." marks a hidden folder on this system; a name with "\" in it would read as two folders.
    if (IsNoFolderName(name) || name[0] == '.') continue;
    entries.push_back(std::move(name));
  }
  return entries;
}

bool FolderPlace::Enter(const std::string& name) {
  if (AtDrives()) {
    const char letter = DriveLetterOf(name);
    const std::vector<Drive>& drives = DriveTable();
    const bool known =
        std::any_of(drives.begin(), drives.end(), [letter](const Drive& d) { return d.letter == letter; });
    if (letter == 0 || !known || !DirectoryExists(std::string(1, letter) + ":\\")) return false;
    drive_ = letter;
    return true;
  }
  if (IsNoFolderName(name)) return false;
  // As Windows does, a name is found without regard to ASCII case; the place keeps it as spelt on disk.
  const std::vector<std::string> entries = Entries();
  auto found = std::find(entries.begin(), entries.end(), name);
  if (found == entries.end()) {
    found = std::find_if(entries.begin(), entries.end(),
                         [&](const std::string& e) { return LowerCase(e) == LowerCase(name); });
  }
  if (found == entries.end()) return false;
  names_.push_back(*found);
  return true;
}

bool FolderPlace::Up() {
  if (AtDrives()) return false;
  if (names_.empty()) {
    drive_ = 0;
  } else {
    names_.pop_back();
  }
  return true;
}

}  // namespace quillark::fltk
