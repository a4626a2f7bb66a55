// The running program's own file, as the logic names it (a Windows path).
#ifndef QUILLARK_PLATFORM_SYS_EXECUTABLE_H_
#define QUILLARK_PLATFORM_SYS_EXECUTABLE_H_

#include <string>

namespace quillark {

// The Windows path of the running executable. Raises Error(kNotFound) when the file lies on no drive of the
// drive table, Error(kIo) when the system does not tell where it is.
std::string ExecutablePath();

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_SYS_EXECUTABLE_H_
