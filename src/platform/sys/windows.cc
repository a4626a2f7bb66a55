#include "platform/sys/windows.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/utf.h"
#include "platform/sys/processes.h"
#include "platform/sys/win_path.h"

namespace quillark {
namespace {

// rename() that never replaces. renameat2 refuses atomically; on a file system without it a hard link does the
// same for files.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  if (unlink(from.c_str()) != 0) {
    unlink(to.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string_view BaseName(std::string_view path, std::string_view separators) {
  size_t pos = path.find_last_of(separators);
  return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

bool EndsWithExe(std::string_view s) {
  if (s.size() < 4) return false;
  std::string_view tail = s.substr(s.size() - 4);
  return tail[0] == '.' && (tail[1] | 0x20) == 'e' && (tail[2] | 0x20) == 'x' && (tail[3] | 0x20) == 'e';
}

// The file name a process shows in the snapshot. A Windows program under Wine runs as the Wine loader, and
// its own .exe is seen only in argv[0], which Wine sets to the Windows path; other programs are named by
// their executable file, or by the kernel's short name when that cannot be read (kernel threads, other users).
std::optional<std::string> ProcessName(DWORD pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/";
  if (std::optional<std::string> cmdline = ReadSmallFile(dir + "cmdline")) {
    std::string_view argv0(cmdline->data(), strnlen(cmdline->data(), cmdline->size()));
    if (EndsWithExe(argv0)) return std::string(BaseName(argv0, "/\\"));
  }
  char buf[PATH_MAX];
  ssize_t n = readlink((dir + "exe").c_str(), buf, sizeof buf - 1);
  if (n > 0) {
    std::string_view exe(buf, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";  // the kernel's mark on a replaced executable
    if (exe.size() > kDeleted.size() && exe.substr(exe.size() - kDeleted.size()) == kDeleted) {
      exe.remove_suffix(kDeleted.size());
    }
    return std::string(BaseName(exe, "/"));
  }
  if (std::optional<std::string> comm = ReadSmallFile(dir + "comm")) {
    while (!comm->empty() && comm->back() == '\n') comm->pop_back();
    return comm;
  }
  return std::nullopt;  // the process has ended meanwhile
}

struct ProcessInfo {
  DWORD pid = 0;
  DWORD parent = 0;
  DWORD threads = 0;
  std::u16string name;
};

// Parent and thread count from /proc/PID/stat, whose second field (the short name in parentheses) may itself
// hold blanks and parentheses: the fields after it are counted from its last ")".
void ReadStat(DWORD pid, ProcessInfo* info) {
  std::optional<std::string> stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return;
  size_t close = stat->rfind(')');
  if (close == std::string::npos) return;
  std::istringstream fields(stat->substr(close + 1));
  std::string field;
  for (int i = 3; fields >> field; ++i) {  // field 3 is the state
    if (i == 4) info->parent = static_cast<DWORD>(std::strtoul(field.c_str(), nullptr, 10));
    if (i == 20) {
      info->threads = static_cast<DWORD>(std::strtoul(field.c_str(), nullptr, 10));
      break;
    }
  }
}

struct Snapshot {
  std::vector<ProcessInfo> processes;
  size_t next = 0;
};

std::set<Snapshot*>& OpenSnapshots() {
  static std::set<Snapshot*> open;
  return open;
}

Snapshot* AsSnapshot(HANDLE handle) {
  auto* s = static_cast<Snapshot*>(handle);
  return OpenSnapshots().count(s) != 0 ? s : nullptr;
}

BOOL FillEntry(Snapshot* s, PROCESSENTRY32W* entry) {
  if (s == nullptr || entry == nullptr || entry->dwSize < sizeof(PROCESSENTRY32W)) return 0;
  if (s->next >= s->processes.size()) return 0;
  const ProcessInfo& p = s->processes[s->next++];
  const DWORD size = entry->dwSize;
  std::memset(entry, 0, sizeof *entry);
  entry->dwSize = size;
  entry->th32ProcessID = p.pid;
  entry->th32ParentProcessID = p.parent;
  entry->cntThreads = p.threads;
  // At most MAX_PATH - 1 code units and the null; a surrogate pair is not cut in half.
  size_t n = std::min(p.name.size(), static_cast<size_t>(MAX_PATH - 1));
  if (n < p.name.size() && n > 0 && p.name[n - 1] >= 0xD800 && p.name[n - 1] <= 0xDBFF) --n;
  std::copy(p.name.begin(), p.name.begin() + static_cast<std::ptrdiff_t>(n), entry->szExeFile);
  return 1;
}

}  // namespace

BOOL MoveFileW(const std::string& existing_name, const std::string& new_name) {
  std::optional<std::string> from = HostPath(existing_name);
  std::optional<std::string> to = HostPath(new_name);
  if (!from || !to) return 0;
  struct stat st;
  if (lstat(from->c_str(), &st) != 0) return 0;
  // Another process may open the file between this look and the rename; Windows would close that gap, Linux
  // gives no way to, and the window is a few microseconds.
  if (S_ISREG(st.st_mode) && FileOpenElsewhere(*from)) return 0;
  return RenameNoReplace(*from, *to) ? 1 : 0;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  auto snapshot = std::make_unique<Snapshot>();
  if (flags & TH32CS_SNAPPROCESS) {
    bool listed = ForEachProcess([&](DWORD pid) {
      std::optional<std::string> name = ProcessName(pid);
      if (!name) return;
      ProcessInfo info;
      info.pid = pid;
      info.name = Utf8ToUtf16Lossy(*name);  // host file names need not be UTF-8
      ReadStat(pid, &info);
      snapshot->processes.push_back(std::move(info));
    });
    if (!listed) return INVALID_HANDLE_VALUE;
  }
  Snapshot* raw = snapshot.release();
  OpenSnapshots().insert(raw);
  return raw;
}

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry) {
  Snapshot* s = AsSnapshot(snapshot);
  if (s == nullptr) return 0;
  s->next = 0;
  return FillEntry(s, entry);
}

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry) { return FillEntry(AsSnapshot(snapshot), entry); }

BOOL CloseHandle(HANDLE handle) {
  Snapshot* s = AsSnapshot(handle);
  if (s == nullptr) return 0;
  OpenSnapshots().erase(s);
  delete s;
  return 1;
}

}  // namespace quillark
