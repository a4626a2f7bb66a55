// Windows paths over the host file system. The logic keeps paths as Windows builds them ("C:\x\tmp\",
// "dodatki", "\\server\share") so that its messages come out as written; this mapping turns such a path into a
// host path at the last moment.
//
// The drive table maps letters to host folders. QUILLARK_DRIVES sets it ("C=/srv/c;D=/media/d": a letter, "=",
// an absolute host folder; ";" between entries, in drive order). Without it, the dosdevices of the Wine prefix
// ($WINEPREFIX, else ~/.wine) are used when they exist; otherwise C: is the root folder.
#ifndef QUILLARK_PLATFORM_SYS_WIN_PATH_H_
#define QUILLARK_PLATFORM_SYS_WIN_PATH_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillark {

struct Drive {
  char letter;            // upper case, 'A' to 'Z'
  std::string host_root;  // absolute host folder, no trailing "/" (the root folder is "/")
};

// The drive table, read once from the environment. Raises Error(kInvalidArgument) naming QUILLARK_DRIVES when
// the variable is malformed (no letter, no "=", a relative folder, a letter twice, an empty entry); an empty
// variable counts as unset. Every path function below reads the table and so raises the same error.
const std::vector<Drive>& DriveTable();
// Reads the environment again; for tests that change QUILLARK_DRIVES.
void ReloadDriveTable();

// The host path of a Windows path: "\" and "/" both separate; a relative path resolves against the current
// directory; a component that does not exist exactly is looked up without regard to ASCII case (of several
// matches, the first in listing order), and kept as written when nothing matches (so that it can be created).
// nullopt for a path on no drive of the table (an unknown letter, a UNC path), for an empty path and for one
// that holds a null character.
std::optional<std::string> HostPath(const std::string& windows_path);

// Names as the platform's file system compares them: two names that differ only in the case of ASCII letters
// are one name, and a folder lists its names in the order of their upper-case forms ("_x" after "ab").
//
// The form under which names are one: ASCII letters in upper case, every other byte as it is.
std::string FoldedName(std::string_view name);
// True when `a` comes before `b` in a folder listing: by their folded forms, then, for names that fold alike
// (which the platform never holds side by side, but a host folder can), by their bytes.
bool ListingOrderLess(std::string_view a, std::string_view b);

// The Windows path of a host path, through the drive whose folder holds it (the longest match). nullopt when no
// drive holds it.
std::optional<std::string> WindowsPath(const std::string& host_path);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_SYS_WIN_PATH_H_
