// Where the folder dialog stands: at the drives of the drive table, its top level, or in a folder on one of
// them. The place is kept as a drive letter and folder names, so every path the dialog shows or gives back is
// a clean Windows path ("C:\Velbrook\CAD Demo\"), free of "." and ".." components, and no step leads outside
// the drives. The toolkit-free half of the dialog, tested headless.
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_FOLDER_PLACE_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_FOLDER_PLACE_H_

#include <string>
#include <vector>

namespace quillark::fltk {

class FolderPlace {
 public:
  // The top level: the drives.
  FolderPlace() = default;

  // Where a dialog asked to open in `windows_path` starts: that folder when it exists on a drive ("." and
  // ".." taken away, each name spelt as it is on disk); otherwise the current directory when it lies on a
  // drive; otherwise the drives. Raises what the drive table raises when it is malformed.
  static FolderPlace Open(const std::string& windows_path);

  bool AtDrives() const { return drive_ == 0; }
  // The folder as a Windows path ending in "\" ("C:\" for a drive's root); empty at the drives.
  std::string Path() const;

  // What can be entered from here: at the drives their names ("C:", "D:") in the drive table's order; in a
  // folder the names of its sub-folders, ordered by name without regard to ASCII case, hidden ones (a leading
  // ".") left out. A folder that cannot be listed has none.
  std::vector<std::string> Entries() const;

  // Moves into `name`, a drive name at the drives or a sub-folder's name in a folder. False, with the place
  // unchanged, when that is no folder that exists here (a drive whose folder is missing, a name holding a
  // separator, "." or "..", a folder removed meanwhile).
  bool Enter(const std::string& name);
  // One level up; from a drive's root to the drives. False at the drives, which are never left.
  bool Up();

  bool operator==(const FolderPlace&) const = default;

 private:
  char drive_ = 0;                  // 'A' to 'Z'; 0 at the drives
  std::vector<std::string> names_;  // the folders below the drive's root, outermost first
};

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_FOLDER_PLACE_H_
