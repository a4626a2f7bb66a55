#include "platform/sys/win_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "common/error.h"

namespace quillark {
namespace {

constexpr const char* kDrivesVariable = "QUILLARK_DRIVES";

struct DriveState {
  std::vector<Drive> drives;
  // The resolved form of each root (same index), so a current directory that getcwd() reports through
  // resolved links still maps back onto a drive given through a link.
  std::vector<std::string> canonical_roots;
};

std::unique_ptr<DriveState>& State() {
  static std::unique_ptr<DriveState> state;
  return state;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// "/a//b/./" -> "/a/b": the form in which roots are stored and compared.
std::string NormalizeHostFolder(std::string_view path) {
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    size_t j = i;
    while (j < path.size() && path[j] != '/') ++j;
    std::string_view part = path.substr(i, j - i);
    if (!part.empty() && part != ".") {
      out += '/';
      out += part;
    }
    i = j;
  }
  return out.empty() ? "/" : out;
}

std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) == nullptr) return path;
  return buf;
}

Error DrivesError(const std::string& entry, const std::string& what) {
  return MakeError(ErrorKind::kInvalidArgument, kDrivesVariable, "entry \"" + entry + "\": " + what);
}

std::vector<Drive> ParseDrivesVariable(std::string_view value) {
  std::vector<Drive> drives;
  size_t start = 0;
  while (true) {
    size_t end = value.find(';', start);
    std::string entry(value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (entry.empty()) throw DrivesError(entry, "empty entry");
    size_t eq = entry.find('=');
    if (eq == std::string::npos) throw DrivesError(entry, "no \"=\" between letter and folder");
    if (eq != 1 || !IsAsciiLetter(entry[0])) throw DrivesError(entry, "drive must be one letter A to Z");
    char letter = AsciiUpper(entry[0]);
    std::string folder = entry.substr(2);
    if (folder.empty() || folder[0] != '/') throw DrivesError(entry, "folder must be an absolute host path");
    if (folder.find('\0') != std::string::npos) throw DrivesError(entry, "folder holds a null character");
    for (const Drive& d : drives) {
      if (d.letter == letter) throw DrivesError(entry, std::string("drive ") + letter + ": given twice");
    }
    drives.push_back(Drive{letter, NormalizeHostFolder(folder)});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return drives;
}

// The drives of a Wine prefix: dosdevices/c: and the like are links to the drives' folders. Dangling links
// (a CD drive without a disc) are left out. Letters in alphabetical order, as Windows lists drives.
std::vector<Drive> WineDrives() {
  std::string prefix;
  if (const char* p = std::getenv("WINEPREFIX"); p != nullptr && *p != '\0') {
    prefix = p;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    prefix = std::string(home) + "/.wine";
  } else {
    return {};
  }
  std::vector<Drive> drives;
  const std::string devices = prefix + "/dosdevices/";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string link = devices + static_cast<char>(letter - 'A' + 'a') + ":";
    struct stat st;
    if (stat(link.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    drives.push_back(Drive{letter, NormalizeHostFolder(Canonical(link))});
  }
  return drives;
}

std::unique_ptr<DriveState> LoadDrives() {
  auto state = std::make_unique<DriveState>();
  const char* value = std::getenv(kDrivesVariable);
  // An empty variable counts as unset, as a shell user clears it with "QUILLARK_DRIVES=".
  if (value != nullptr && *value != '\0') {
    state->drives = ParseDrivesVariable(value);
  } else {
    state->drives = WineDrives();
    if (state->drives.empty()) state->drives.push_back(Drive{'C', "/"});
  }
  for (const Drive& d : state->drives) state->canonical_roots.push_back(NormalizeHostFolder(Canonical(d.host_root)));
  return state;
}

const DriveState& Drives() {
  auto& state = State();
  if (!state) state = LoadDrives();
  return *state;
}

const Drive* FindDrive(char letter) {
  letter = AsciiUpper(letter);
  for (const Drive& d : Drives().drives) {
    if (d.letter == letter) return &d;
  }
  return nullptr;
}

// True when `path` is `root` or lies below it; `rest` gets the part below, without a leading "/".
bool UnderRoot(const std::string& path, const std::string& root, std::string* rest) {
  if (root == "/") {
    *rest = path.substr(1);
    return true;
  }
  if (path.compare(0, root.size(), root) != 0) return false;
  if (path.size() == root.size()) {
    rest->clear();
    return true;
  }
  if (path[root.size()] != '/') return false;
  *rest = path.substr(root.size() + 1);
  return true;
}

struct DriveMatch {
  const Drive* drive = nullptr;
  std::string root;  // the form of the drive's root that matched
  std::string rest;  // below the root, "/"-separated, no leading "/"
};

std::optional<DriveMatch> MatchDrive(const std::string& host_path) {
  if (host_path.empty() || host_path[0] != '/') return std::nullopt;
  const std::string path = NormalizeHostFolder(host_path);
  const DriveState& state = Drives();
  std::optional<DriveMatch> best;
  for (size_t i = 0; i < state.drives.size(); ++i) {
    for (const std::string* root : {&state.drives[i].host_root, &state.canonical_roots[i]}) {
      std::string rest;
      if (!UnderRoot(path, *root, &rest)) continue;
      if (!best || root->size() > best->root.size()) best = DriveMatch{&state.drives[i], *root, rest};
    }
  }
  return best;
}

std::vector<std::string> SplitHost(const std::string& rest) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    if (j > i) parts.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

std::string HostCwd() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return {};
  return buf;
}

std::string JoinHost(const std::string& root, const std::string& name) {
  return root == "/" ? "/" + name : root + "/" + name;
}

// The entry of `folder` named `name`: exactly when it exists so, else the first entry in listing order that
// equals it without regard to ASCII case, else `name` as written.
std::string LookUpComponent(const std::string& folder, const std::string& name) {
  struct stat st;
  if (lstat(JoinHost(folder, name).c_str(), &st) == 0) return name;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return name;
  std::optional<std::string> found;
  while (const dirent* e = readdir(dir)) {
    if (EqualsIgnoringAsciiCase(e->d_name, name) && (!found || ListingOrderLess(e->d_name, *found))) {
      found = e->d_name;
    }
  }
  closedir(dir);
  return found.value_or(name);
}

}  // namespace

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = AsciiUpper(c);
  return folded;
}

bool ListingOrderLess(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

const std::vector<Drive>& DriveTable() { return Drives().drives; }

void ReloadDriveTable() {
  State().reset();
  State() = LoadDrives();
}

std::optional<std::string> HostPath(const std::string& windows_path) {
  // An empty path names nothing (not the current directory), and a null would cut the path short.
  if (windows_path.empty() || windows_path.find('\0') != std::string::npos) return std::nullopt;
  std::string w = windows_path;
  for (char& c : w) {
    if (c == '/') c = '\\';
  }
  if (w.size() >= 2 && w[0] == '\\' && w[1] == '\\') return std::nullopt;  // UNC: no drive maps a share

  std::string root;                  // host folder that ".." never climbs above
  std::vector<std::string> parts;    // components below root, already as they exist on the host
  std::string tail;                  // the path's own components, "\"-separated
  const std::string cwd = HostCwd();
  std::optional<DriveMatch> cwd_drive = MatchDrive(cwd);

  if (w.size() >= 2 && w[1] == ':' && IsAsciiLetter(w[0])) {
    const Drive* drive = FindDrive(w[0]);
    if (drive == nullptr) return std::nullopt;
    tail = w.substr(2);
    const bool drive_relative = tail.empty() || tail[0] != '\\';
    if (drive_relative && cwd_drive && cwd_drive->drive == drive) {
      root = cwd_drive->root;
      parts = SplitHost(cwd_drive->rest);
    } else {
      root = drive->host_root;
    }
  } else if (!w.empty() && w[0] == '\\') {
    if (!cwd_drive) return std::nullopt;
    root = cwd_drive->root;
    tail = w;
  } else {
    if (cwd.empty()) return std::nullopt;
    if (cwd_drive) {
      root = cwd_drive->root;
      parts = SplitHost(cwd_drive->rest);
    } else {
      // The current directory lies on no drive: relative paths still resolve against it on the host.
      root = "/";
      parts = SplitHost(cwd.substr(1));
    }
    tail = w;
  }

  // Lexical "." and ".." first, then the case-insensitive lookup from the root down.
  std::vector<std::string> wanted = parts;
  const size_t fixed = parts.size();  // taken from getcwd(), so they exist exactly as written
  size_t i = 0;
  while (i <= tail.size()) {
    size_t j = tail.find('\\', i);
    if (j == std::string::npos) j = tail.size();
    std::string part = tail.substr(i, j - i);
    if (part == "..") {
      if (!wanted.empty()) wanted.pop_back();
    } else if (!part.empty() && part != ".") {
      wanted.push_back(part);
    }
    i = j + 1;
  }

  std::string host = root;
  bool on_cwd = true;
  for (size_t k = 0; k < wanted.size(); ++k) {
    on_cwd = on_cwd && k < fixed && wanted[k] == parts[k];
    host = JoinHost(host, on_cwd ? wanted[k] : LookUpComponent(host, wanted[k]));
  }
  return host;
}

std::optional<std::string> WindowsPath(const std::string& host_path) {
  std::optional<DriveMatch> match = MatchDrive(host_path);
  if (!match) return std::nullopt;
  std::string out = std::string(1, match->drive->letter) + ":\\";
  std::vector<std::string> parts = SplitHost(match->rest);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts[i];
  }
  return out;
}

}  // namespace quillark
