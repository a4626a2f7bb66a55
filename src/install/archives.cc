#include "window/main.h"

namespace quillark {

bool TForm1::ExtractFilesFromZip(const std::string& /*SourceFile*/, const std::string& /*DestinationDir*/) {
  return false;
}
std::vector<std::string> TForm1::GetSubFoldersListFromZip(const std::string& /*SourceFile*/) { return {}; }
bool TForm1::searchPackages() { return false; }

}  // namespace quillark
