// TZipFile: the read-only ZIP reader the installer's archive routines use, with the class library's names.
// Paths are Windows paths as the logic builds them ("C:\x\tmp\packages.zip", a destination ending in "\");
// HostPath maps them onto the host.
//
// Errors are quillark::Error, messages "archive: what" or "archive: entry \"name\": what":
//   kIo           the archive cannot be opened or read, a file or folder cannot be written
//   kCorrupt      no end record, a damaged directory, bad data, a wrong size or CRC-32
//   kUnsupported  a multi-part archive, an encrypted entry, a method other than Stored and Deflate
//   kNotFound     Extract of a name that is not in the archive
//   kInvalidArgument  an entry name that could reach outside the destination; a call on a closed reader
#ifndef QUILLARK_PLATFORM_ZIP_ZIP_FILE_H_
#define QUILLARK_PLATFORM_ZIP_ZIP_FILE_H_

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/zip/zip_reader.h"

namespace quillark {

enum class TZipMode { zmRead };

class TZipFile {
 public:
  TZipFile() = default;   // Create: a new, closed reader
  ~TZipFile() = default;  // Free
  TZipFile(const TZipFile&) = delete;
  TZipFile& operator=(const TZipFile&) = delete;

  // Opens the file and returns whether it holds an end record, looked for as ZIP readers do within the last
  // 65,557 bytes (the record with the longest comment), whatever follows it there (the copy of the appended
  // package ends with filler bytes). Raises Error(kIo) naming the file when it cannot be opened.
  static bool IsValid(const std::string& zip_file_name);

  // Opens the archive for reading and reads its central directory; it stays open until Close. A damaged
  // directory raises kCorrupt; the reader is then closed.
  void Open(const std::string& zip_file_name, TZipMode mode);
  // Releases the archive; safe when Open failed or was never called.
  void Close();

  // The number of entries; 0 when closed.
  int FileCount() const;
  // The entry names in central-directory order, as stored, separators untouched: UTF-8 when the entry's flag
  // says so, otherwise decoded from code page 852.
  std::vector<std::string> FileNames() const;

  // Writes the first entry named `file_name` to `path` + its name ("/" and "\" both separate folders; with
  // `create_subdirs` false only the last part of the name is used). Missing folders are made. As on the
  // platform, names that differ only in ASCII case are one file or folder: an existing one is found whatever
  // the case of its name or of its folders' names, and keeps its own spelling. An existing file is replaced
  // only once the new content is whole and its size and CRC-32 are right; on any failure nothing is left
  // under the target's name but what was there before. A folder entry (a name ending in a separator) only
  // makes its folder.
  void Extract(const std::string& file_name, const std::string& path, bool create_subdirs = true);

 private:
  // A host folder met during this Open, with the names in it by their folded form (win_path.h): read from
  // the disk when first needed and kept up to date with what this reader makes there. Usually one name per
  // form; a host folder may hold more.
  struct Folder {
    std::string host;
    bool listed = false;
    std::unordered_map<std::string, std::vector<std::string>> names;
  };
  // The index of the first entry named `file_name`, or nullopt.
  std::optional<size_t> FindEntry(const std::string& file_name);
  // The folder of `host`, met now or before.
  Folder& FolderAt(const std::string& host);
  // The folder that `windows_folder` names: its first `root_size` bytes the destination as given to Extract,
  // the rest the first parts of an entry name, each followed by "\". Raises kIo, under `context`, when the
  // destination lies on no drive.
  Folder& FolderOf(const std::string& windows_folder, size_t root_size, const std::vector<std::string>& parts,
                   const std::string& context);
  // The host path of `name` in `folder`: the name as it exists there without regard to ASCII case (of
  // several, the exact one, else the first in listing order), else as written, which is then taken to be
  // made.
  std::string HostChild(Folder& folder, const std::string& name);

  zip::ZipReader reader_;
  std::string name_;                                    // the archive's path as given to Open, for messages
  std::unordered_map<std::string, size_t> index_;       // entry name -> first entry; built at first use
  std::unordered_map<std::string, Folder> folders_;     // by host path
  std::unordered_map<std::string, Folder*> spellings_;  // a Windows folder as Extract spelt it -> its folder
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_ZIP_ZIP_FILE_H_
