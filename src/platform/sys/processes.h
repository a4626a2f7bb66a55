// What the installer learns about the other processes of the machine: their ids, whether one still runs, and
// whether one holds a file open.
//
// The platform the installer was written for refuses to rename or replace a file that another program holds
// open (a sharing violation). Linux has no such rule, so every path that renames or replaces a file of the
// host asks FileOpenElsewhere first.
#ifndef QUILLARK_PLATFORM_SYS_PROCESSES_H_
#define QUILLARK_PLATFORM_SYS_PROCESSES_H_

#include <cstdint>
#include <functional>
#include <string>

namespace quillark {

// Calls `visit` with the id of each process in /proc; false when /proc cannot be listed.
bool ForEachProcess(const std::function<void(uint32_t pid)>& visit);

// True while a process of that id exists (a process of another user included).
bool ProcessRunning(uint32_t pid);

// True when a process other than this one has a descriptor open on the regular file at `host_path`. A link
// is not followed: what a rename would replace is the link itself, which nobody holds open. False when
// nothing is there. A holder is seen through the file's lease state or, where the system cannot tell, in
// the /proc entries we may read, which cover the host application run by the same user.
bool FileOpenElsewhere(const std::string& host_path);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_SYS_PROCESSES_H_
