#include "platform/zip/zip_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

#include "common/error.h"
#include "platform/sys/win_path.h"

namespace quillark {
namespace {

// The host path of `windows_path`; raises kIo with `what` when it lies on no known drive.
std::string MapPath(const std::string& windows_path, const std::string& context, const std::string& what) {
  std::optional<std::string> host = HostPath(windows_path);
  if (!host) throw MakeError(ErrorKind::kIo, context, what);
  return *host;
}

std::string AsciiLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

bool TZipFile::IsValid(const std::string& zip_file_name) {
  return zip::ZipReader::HasEndRecord(MapPath(zip_file_name, zip_file_name, "cannot open: no such drive"),
                                      zip_file_name);
}

void TZipFile::Open(const std::string& zip_file_name, TZipMode /*mode: zmRead is the only one*/) {
  Close();
  reader_.Open(MapPath(zip_file_name, zip_file_name, "cannot open: no such drive"), zip_file_name);
  name_ = zip_file_name;
}

void TZipFile::Close() {
  reader_.Close();
  name_.clear();
  folders_.clear();
}

int TZipFile::FileCount() const { return static_cast<int>(reader_.entries().size()); }

std::vector<std::string> TZipFile::FileNames() const {
  std::vector<std::string> names;
  names.reserve(reader_.entries().size());
  for (const zip::Entry& e : reader_.entries()) names.push_back(e.name);
  return names;
}

void TZipFile::Extract(const std::string& file_name, const std::string& path, bool create_subdirs) {
  if (!reader_.is_open()) throw MakeError(ErrorKind::kInvalidArgument, "zip", "archive not open");
  const std::string context = name_ + ": entry \"" + file_name + "\"";
  const std::vector<zip::Entry>& entries = reader_.entries();
  size_t index = 0;
  while (index < entries.size() && entries[index].name != file_name) ++index;
  if (index == entries.size()) throw MakeError(ErrorKind::kNotFound, context, "not in the archive");

  const zip::EntryPath parts = zip::SplitEntryName(file_name, context);
  if (parts.is_folder && !create_subdirs) return;
  std::string folder = path;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  if (create_subdirs) {
    for (size_t i = 0; i + 1 < parts.parts.size(); ++i) folder += parts.parts[i] + "\\";
  }
  const std::string& leaf = parts.parts.back();
  const std::string target = folder + leaf;
  if (parts.is_folder) {
    zip::MakeFolders(MapPath(target, context, "no such drive for \"" + target + "\""), context, target);
  } else {
    reader_.ExtractTo(index, HostTarget(folder, leaf, context), target);
  }
}

// The host path of `folder` + `file_name`, as HostPath maps it: the folder once per Open, and the name looked
// up without regard to ASCII case in a listing read once per folder. Mapping every entry's whole path again
// would list its folder for each new file, quadratic in the files per folder.
std::string TZipFile::HostTarget(const std::string& folder, const std::string& file_name,
                                 const std::string& context) {
  Folder& f = folders_[folder];
  if (f.host.empty()) f.host = MapPath(folder, context, "no such drive for \"" + folder + file_name + "\"");
  const std::string prefix = f.host == "/" ? "/" : f.host + "/";
  struct stat st;
  if (::lstat((prefix + file_name).c_str(), &st) == 0) return prefix + file_name;
  if (!f.listed) {
    f.listed = true;
    if (DIR* dir = ::opendir(f.host.c_str())) {
      while (const dirent* d = ::readdir(dir)) f.names.emplace(AsciiLower(d->d_name), d->d_name);
      ::closedir(dir);
    }
  }
  // A name not there yet is kept as written and remembered, as the file is about to be made.
  const auto [it, inserted] = f.names.emplace(AsciiLower(file_name), file_name);
  return prefix + it->second;
}

}  // namespace quillark
