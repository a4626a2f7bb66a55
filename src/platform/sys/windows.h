// The few Windows functions the installer calls: file rename and the process snapshot.
#ifndef QUILLARK_PLATFORM_SYS_WINDOWS_H_
#define QUILLARK_PLATFORM_SYS_WINDOWS_H_

#include <cstdint>
#include <string>

namespace quillark {

using BOOL = int;
using DWORD = uint32_t;
using LONG = int32_t;
using HANDLE = void*;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Renames a file or folder given by Windows paths. Nonzero on success; zero when the existing one is missing,
// when anything of the new name exists, when another process holds the file open, or when the system refuses
// (e.g. the two lie on different host file systems).
BOOL MoveFileW(const std::string& existing_name, const std::string& new_name);

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
constexpr int MAX_PATH = 260;

// One entry of a process snapshot. Laid out as in a 32-bit program (556 bytes), so that the size a caller puts
// into dwSize is the one expected here: th32DefaultHeapID is never filled and kept 32 bits wide.
struct PROCESSENTRY32W {
  DWORD dwSize;                 // set by the caller before Process32FirstW
  DWORD cntUsage;               // 0
  DWORD th32ProcessID;
  DWORD th32DefaultHeapID;      // 0
  DWORD th32ModuleID;           // 0
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;          // 0
  DWORD dwFlags;                // 0
  char16_t szExeFile[MAX_PATH];  // the executable's file name without folder, null-terminated
};
static_assert(sizeof(PROCESSENTRY32W) == 556);

// Takes a snapshot of the running processes (with TH32CS_SNAPPROCESS in `flags`; `process_id` is ignored).
// INVALID_HANDLE_VALUE when no snapshot can be taken. Release it with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD process_id);
// Fills `entry` with the snapshot's first, or next, process. Zero when there is none left, when the handle is
// no snapshot, or when entry->dwSize is smaller than the record.
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry);
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry);
// Releases a handle. Zero for a handle that is not open.
BOOL CloseHandle(HANDLE handle);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_SYS_WINDOWS_H_
