/*
 * Reads a picture file whole into memory. It opens the file for binary reading, seeks to the end
 * to learn its length and refuses a file over the limit before taking any memory, then reads it in
 * one call; every failure becomes an Error carrying the caller's name for the file.
 */
#include "platform/picture/picture_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/error.h"

namespace quillark {

namespace {

// 512 MiB.
constexpr long kMaxFileSize = 512L << 20;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::vector<uint8_t> ReadPictureFile(const std::string& path, const std::string& name) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) throw MakeError(ErrorKind::kIo, name, std::strerror(errno));
  if (std::fseek(f.get(), 0, SEEK_END) != 0) throw MakeError(ErrorKind::kIo, name, std::strerror(errno));
  const long size = std::ftell(f.get());
  // A folder opens on Linux but has no length to read.
  if (size < 0) throw MakeError(ErrorKind::kIo, name, std::strerror(errno));
  if (size > kMaxFileSize) throw MakeError(ErrorKind::kUnsupported, name, "file too large for a picture");
  std::rewind(f.get());
  std::vector<uint8_t> data(static_cast<size_t>(size));
  // A file of zero bytes skips fread and gives an empty vector; a short read without a stream
  // error means the file got shorter after ftell measured it.
  if (size > 0 && std::fread(data.data(), 1, data.size(), f.get()) != data.size()) {
    throw MakeError(ErrorKind::kIo, name,
                    std::ferror(f.get()) ? std::strerror(errno) : "file shrank while read");
  }
  return data;
}

}  // namespace quillark
