// File streams and a UTF-8 text reader with the class library's names. Paths are Windows paths (win_path.h).
#ifndef QUILLARK_PLATFORM_SYS_STREAMS_H_
#define QUILLARK_PLATFORM_SYS_STREAMS_H_

#include <cstdint>
#include <string>

namespace quillark {

// Open modes; a read mode may be or-ed with a share mode.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmCreate = 0xFF00;  // creates the file empty, replacing one of that name; read and write
// Others may read the file but not write it. Linux has no mandatory share locks, so this is accepted and not
// enforced: a writer elsewhere is not kept out while the stream is open.
constexpr uint16_t fmShareDenyWrite = 0x0020;

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// An open file. Raises Error(kIo) naming the file when it cannot be opened (Error(kNotFound) when the path
// lies on no drive); the file is closed when the stream is destroyed.
class TFileStream {
 public:
  TFileStream(const std::string& path, uint16_t mode);
  ~TFileStream();
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  const std::string& FileName() const { return path_; }
  // The file's size in bytes.
  int64_t Size() const;
  // Moves the position; returns the new one. Raises on a position before the start.
  int64_t Seek(int64_t offset, TSeekOrigin origin);
  int64_t Position() const;
  // Reads up to `count` bytes at the position; returns how many were read (fewer only at the end of the file).
  int64_t Read(void* buffer, int64_t count);
  // Writes all `count` bytes at the position; raises when they cannot be written.
  void Write(const void* buffer, int64_t count);
  // Copies exactly `count` bytes from the source's position to this stream's position, in blocks of at most
  // `block_size` bytes; returns `count`. Raises when the source runs short or this file cannot be written.
  // REQUIRES: count >= 0, block_size > 0.
  int64_t CopyFrom(TFileStream& source, int64_t count, int64_t block_size = 1048576);

 private:
  std::string path_;
  int fd_;
};

// The one text encoding the program reads files in.
class TEncoding {
 public:
  static const TEncoding& UTF8();

 private:
  TEncoding() = default;
};

// Reads a text file opened for reading (others may read it too). Raises like TFileStream on open failure.
class TStreamReader {
 public:
  // `detect_bom` false: only a leading UTF-8 signature is skipped, no other encoding is guessed.
  TStreamReader(const std::string& path, const TEncoding& encoding, bool detect_bom = false,
                int buffer_size = 4096);

  // The rest of the file as UTF-8 text, one leading UTF-8 signature left out. Raises Error(kCorrupt) naming
  // the file when the bytes are not well-formed UTF-8.
  std::string ReadToEnd();

 private:
  TFileStream stream_;
  int buffer_size_;
  bool at_start_ = true;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_SYS_STREAMS_H_
