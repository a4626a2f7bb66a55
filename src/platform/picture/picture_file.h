// Reading a picture file whole, as both picture readers do.
#ifndef QUILLARK_PLATFORM_PICTURE_PICTURE_FILE_H_
#define QUILLARK_PLATFORM_PICTURE_PICTURE_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quillark {

// The bytes of the file at `path` (a host path), opened for reading only. Raises Error(kIo) "`path`: <system
// text>" when it cannot be opened or read, Error(kUnsupported) for a file over 512 MiB, which no picture we
// accept needs.
std::vector<uint8_t> ReadPictureFile(const std::string& path);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_PICTURE_PICTURE_FILE_H_
