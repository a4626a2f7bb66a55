// Where an extracted entry's data go until they are whole: a new file beside the target, which takes the
// target's name only once it is complete. Its name carries the writer's process id,
//
//   .quillark-<pid>-<number>.part
//
// so that a later extraction can tell a leftover of a writer that has died (a crash, a cut) from the file of
// a writer still at work, and remove it.
#ifndef QUILLARK_PLATFORM_ZIP_TEMP_FILE_H_
#define QUILLARK_PLATFORM_ZIP_TEMP_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillark::zip {

// A new file of a unique name in the folder open as `folder_fd`, removed again unless Commit renames it over
// its target. Errors are Error(kIo) under `context`, naming the target as `display`.
class TempFile {
 public:
  TempFile(int folder_fd, const std::string& context, const std::string& display);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  void Write(const uint8_t* data, size_t n);

  // Renames the file to `leaf` in its folder; `host_target` is the same file by its path. A target that
  // another program holds open is not replaced. The data are not flushed to the disk here: a flush per file
  // would make an extraction of thousands of small files many times slower. ZipReader::Close flushes them all
  // at once.
  void Commit(const std::string& leaf, const std::string& host_target);

 private:
  int folder_fd_;
  std::string context_;
  std::string display_;
  std::string name_;  // in the folder
  int fd_ = -1;
  bool committed_ = false;
};

// Deletes the temporary files in `folder` whose writer no longer runs. Ours are among them: this process
// holds none open between two entries, so one named by our id was left by an earlier process of that id.
void RemoveLeftoverTempFiles(const std::string& folder);

}  // namespace quillark::zip

#endif  // QUILLARK_PLATFORM_ZIP_TEMP_FILE_H_
