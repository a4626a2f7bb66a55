// The file, folder and text services the installer's logic relies on, with the class library's names.
// Every path is a Windows path ("C:\...\tmp\", "dodatki", "\\server\x"); win_path.h maps it onto the host.
// Tests that return false never raise; the others raise quillark::Error with a message naming the path.
#ifndef QUILLARK_PLATFORM_SYSUTILS_H_
#define QUILLARK_PLATFORM_SYSUTILS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quillark {

// True when a file (not a folder) exists at `path`; links are followed.
bool FileExists(const std::string& path);
// True when a folder exists at `path`; links are followed.
bool DirectoryExists(const std::string& path);
// Creates one folder level. False on failure (parent missing, already there, no permission).
bool CreateDir(const std::string& path);
// Deletes a file. False on failure, and while another process holds the file open.
bool DeleteFile(const std::string& path);
// Removes an empty folder. False on failure.
bool RemoveDir(const std::string& path);
// Writes a file's data, or a folder's list of names, through to the disk (fsync), so that a power cut
// after the call keeps them. False on failure, and when nothing is at `path`.
bool FlushToDisk(const std::string& path);
// The process's current directory as a Windows path, with no final "\" except at a drive root ("C:\").
// Raises Error(kNotFound) when it lies on no drive of the drive table.
std::string GetCurrentDir();

// Lowers the letters A to Z and nothing else.
std::string LowerCase(const std::string& s);
// Removes leading and trailing characters U+0000 to U+0020.
std::string Trim(const std::string& s);
// Removes every trailing `c`.
std::string TrimRight(const std::string& s, char c);
// Decimal digits, "-" before a negative value.
std::string IntToStr(int64_t value);
// The text up to and including its last "\" or ":"; empty when it has neither.
std::string ExtractFilePath(const std::string& path);
// The text after its last "\" or ":".
std::string ExtractFileName(const std::string& path);
// The parts between the delimiter characters, empty parts included; an empty text gives no part.
std::vector<std::string> SplitString(const std::string& s, const std::string& delimiters);

// Command-line parameters as given (the program's own name is parameter 0).
int ParamCount();
std::string ParamStr(int index);
// Called once by the entry point.
void SetCommandLine(int argc, char** argv);

// Folder services of the class library's TDirectory.
struct TDirectory {
  // True when the folder holds no entry at all; false when it is no folder or cannot be listed.
  static bool IsEmpty(const std::string& path);
  // Removes the folder, not recursively; a failure is ignored.
  static void Delete(const std::string& path);
  // Roots of all drives of the drive table ("C:\", "D:\"), in its order.
  static std::vector<std::string> GetLogicalDrives();
  // Full paths (path + name, no trailing "\") of the folders directly in `path` whose names match `mask`
  // ("*" any run, ASCII letters without case), in the platform's listing order (win_path.h: by name without
  // regard to ASCII case); raises when `path` is no folder.
  static std::vector<std::string> GetDirectories(const std::string& path, const std::string& mask);
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_SYSUTILS_H_
