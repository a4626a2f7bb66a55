// A temporary folder tree that stands in for the drives of a machine: QUILLARK_DRIVES maps letters onto folders
// inside it, and the current directory lies inside it. When the sandbox goes, everything is put back: the
// current directory, the variable (or its absence), the drive table, and the tree is removed.
#ifndef QUILLARK_TESTS_COMMON_DRIVE_SANDBOX_H_
#define QUILLARK_TESTS_COMMON_DRIVE_SANDBOX_H_

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/win_path.h"

namespace quillark::test_support {

class DriveSandbox {
 public:
  struct DriveFolder {
    char letter;
    std::string folder;  // relative to the root, "/" separated; "" for the root itself
  };

  // Makes the tree (named after `name`), a folder per drive and `cwd` (relative to the root), maps the drives
  // in the order given and moves into `cwd`. Raises std::runtime_error when the tree cannot be made.
  DriveSandbox(const std::string& name, const std::vector<DriveFolder>& drives, const std::string& cwd) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("quillark-" + name + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    // The drive table sees the current directory with links resolved, so the root must be given that way too.
    root_ = std::filesystem::canonical(pattern);
    if (const char* v = std::getenv("QUILLARK_DRIVES")) old_drives_ = v;
    old_cwd_ = std::filesystem::current_path();
    std::string table;
    for (const DriveFolder& d : drives) {
      std::filesystem::create_directories(Host(d.folder));
      table += (table.empty() ? "" : ";") + std::string(1, d.letter) + "=" + Host(d.folder).string();
    }
    setenv("QUILLARK_DRIVES", table.c_str(), 1);
    ReloadDriveTable();
    std::filesystem::create_directories(Host(cwd));
    std::filesystem::current_path(Host(cwd));
  }

  ~DriveSandbox() {
    std::error_code ec;
    std::filesystem::current_path(old_cwd_, ec);
    if (old_drives_) {
      setenv("QUILLARK_DRIVES", old_drives_->c_str(), 1);
    } else {
      unsetenv("QUILLARK_DRIVES");
    }
    try {
      ReloadDriveTable();
    } catch (...) {
      // A malformed table from before the test is the caller's to report, not ours.
    }
    std::filesystem::remove_all(root_, ec);
  }

  DriveSandbox(const DriveSandbox&) = delete;
  DriveSandbox& operator=(const DriveSandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The host path of `relative` ("/" separated) below the root.
  std::filesystem::path Host(const std::string& relative) const {
    return relative.empty() ? root_ : root_ / relative;
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path old_cwd_;
  std::optional<std::string> old_drives_;
};

}  // namespace quillark::test_support

#endif  // QUILLARK_TESTS_COMMON_DRIVE_SANDBOX_H_
