// Records the calls that make files durable or change folders (fsync, syncfs, rename, renameat, renameat2,
// unlink, unlinkat) made anywhere in the test program, by defining them in it: the program's own definitions
// take precedence over the C library's, for our libraries and for the C++ library alike. Each passes straight
// on to the kernel.
#ifndef QUILLARK_TESTS_INSTALL_FILE_OPS_RECORDER_H_
#define QUILLARK_TESTS_INSTALL_FILE_OPS_RECORDER_H_

#include <string>
#include <vector>

namespace quillark::test_support {

// While it lives, each call on a path below `root` is recorded as "fsync REL", "syncfs REL", "rename REL"
// (rename's or renameat's new name), "move REL" (renameat2's new name) or "unlink REL", REL relative to
// `root` with "/", a path relative to a folder's descriptor taken from that folder.
class FileOpsRecorder {
 public:
  explicit FileOpsRecorder(std::string root);
  ~FileOpsRecorder();
  FileOpsRecorder(const FileOpsRecorder&) = delete;
  FileOpsRecorder& operator=(const FileOpsRecorder&) = delete;

  const std::vector<std::string>& ops() const;
  // The position of the first, or the last, `op` in ops(); -1 when there is none.
  long Find(const std::string& op) const;
  long FindLast(const std::string& op) const;
};

}  // namespace quillark::test_support

#endif  // QUILLARK_TESTS_INSTALL_FILE_OPS_RECORDER_H_
