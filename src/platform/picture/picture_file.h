// Reading a picture file whole, as both picture readers do.
#ifndef QUILLARK_PLATFORM_PICTURE_PICTURE_FILE_H_
#define QUILLARK_PLATFORM_PICTURE_PICTURE_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quillark {

// The bytes of the file at `path` (a host path), opened for reading only. Raises Error(kIo) "`name`: <system
// text>" when it cannot be opened or read, Error(kUnsupported) for a file over 512 MiB, which no picture we
// accept needs. `name` is the file as the caller knows it (a Windows path for the logic's files).
std::vector<uint8_t> ReadPictureFile(const std::string& path, const std::string& name);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_PICTURE_PICTURE_FILE_H_
