#include "platform/zip/zip_file.h"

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
  // Joined as one Windows path and mapped once, so that folders already there are found whatever their case.
  std::string target = path;
  if (!target.empty() && target.back() != '\\' && target.back() != '/') target += '\\';
  if (create_subdirs) {
    for (size_t i = 0; i < parts.parts.size(); ++i) target += (i ? "\\" : "") + parts.parts[i];
  } else {
    target += parts.parts.back();
  }
  const std::string host_target = MapPath(target, context, "no such drive for \"" + target + "\"");
  if (parts.is_folder) {
    zip::MakeFolders(host_target, context, target);
  } else {
    reader_.ExtractTo(index, host_target, target);
  }
}

}  // namespace quillark
