#include "platform/zip/zip_file.h"

#include <dirent.h>

#include <optional>
#include <string_view>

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
  index_.clear();
  spellings_.clear();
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
  const std::optional<size_t> index = FindEntry(file_name);
  if (!index) throw MakeError(ErrorKind::kNotFound, context, "not in the archive");

  const zip::EntryPath parts = zip::SplitEntryName(file_name, context);
  if (parts.is_folder && !create_subdirs) return;
  std::string folder = path;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  const size_t root_size = folder.size();
  const size_t depth = create_subdirs ? parts.parts.size() - 1 : 0;
  for (size_t i = 0; i < depth; ++i) (folder += parts.parts[i]) += '\\';

  const std::string& leaf = parts.parts.back();
  const std::string host = HostChild(FolderOf(folder, root_size, parts.parts, context), leaf);
  const std::string target = folder + leaf;
  if (parts.is_folder) {
    zip::MakeFolders(host, context, target);
  } else {
    reader_.ExtractTo(*index, host, target);
  }
}

std::optional<size_t> TZipFile::FindEntry(const std::string& file_name) {
  const std::vector<zip::Entry>& entries = reader_.entries();
  if (index_.empty() && !entries.empty()) {
    index_.reserve(entries.size());
    // emplace keeps what is there: the first entry of a name wins.
    for (size_t i = 0; i < entries.size(); ++i) index_.emplace(entries[i].name, i);
  }
  const auto it = index_.find(file_name);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

TZipFile::Folder& TZipFile::FolderAt(const std::string& host) {
  const auto [it, added] = folders_.try_emplace(host);
  if (added) it->second.host = host;
  return it->second;
}

TZipFile::Folder& TZipFile::FolderOf(const std::string& windows_folder, size_t root_size,
                                     const std::vector<std::string>& parts, const std::string& context) {
  if (const auto known = spellings_.find(windows_folder); known != spellings_.end()) return *known->second;
  const std::string root = windows_folder.substr(0, root_size);
  Folder* f = nullptr;
  if (const auto known = spellings_.find(root); known != spellings_.end()) {
    f = known->second;
  } else {
    f = &FolderAt(MapPath(root, context, "no such drive for \"" + root + "\""));
    spellings_.emplace(root, f);
  }
  // The folder's parts of the entry name, as many as it holds past the root.
  for (size_t i = 0, at = root_size; at < windows_folder.size(); at += parts[i].size() + 1, ++i) {
    f = &FolderAt(HostChild(*f, parts[i]));
  }
  spellings_.emplace(windows_folder, f);
  return *f;
}

// Each folder is listed once per Open; looking every entry up on the disk again would list its folder for
// each new file, quadratic in the files per folder.
std::string TZipFile::HostChild(Folder& folder, const std::string& name) {
  if (!folder.listed) {
    folder.listed = true;
    // A folder that is not there yet lists as empty; whatever goes into it is made by this reader.
    if (DIR* dir = ::opendir(folder.host.c_str())) {
      while (const dirent* d = ::readdir(dir)) {
        const std::string_view n = d->d_name;
        if (n != "." && n != "..") folder.names[FoldedName(n)].emplace_back(n);
      }
      ::closedir(dir);
    }
  }
  std::vector<std::string>& same = folder.names[FoldedName(name)];
  const std::string* chosen = nullptr;
  for (const std::string& n : same) {
    if (n == name) {
      chosen = &n;
      break;
    }
    if (chosen == nullptr || ListingOrderLess(n, *chosen)) chosen = &n;
  }
  if (chosen == nullptr) chosen = &same.emplace_back(name);
  return folder.host == "/" ? "/" + *chosen : folder.host + "/" + *chosen;
}

}  // namespace quillark
