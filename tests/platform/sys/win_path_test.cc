/*
 * Checks how Windows-style paths map onto host folders. The drive table is read from
 * QUILLARK_DRIVES, or from a Wine prefix's dosdevices links when that variable is unset. HostPath
 * resolves drive, relative and drive-relative paths, matching names without ASCII case.
 * WindowsPath and GetCurrentDir map host folders back to drive paths. Each test sets the
 * environment or the drives first and then reloads or reads the table, because the mappings read
 * that table.
 */
#include "platform/sys/win_path.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "platform/sys/sysutils.h"
#include "sys_fixture.h"

namespace quillark {
namespace {

using WinPathTest = SysTest;

// Each case must make ReloadDriveTable throw kInvalidArgument with a message naming the offending
// entry. Drive letters compare without case, so in "C=/a;c=/b" the second entry is reported as a
// duplicate of C:. A trailing or doubled ";" yields an empty entry.
TEST_F(WinPathTest, MalformedDriveVariableNamesTheEntry) {
  struct Case {
    const char* value;
    const char* message;
  } cases[] = {
      {"=/srv", "QUILLARK_DRIVES: entry \"=/srv\": drive must be one letter A to Z"},
      {"CD=/srv", "QUILLARK_DRIVES: entry \"CD=/srv\": drive must be one letter A to Z"},
      {"1=/srv", "QUILLARK_DRIVES: entry \"1=/srv\": drive must be one letter A to Z"},
      {"C/srv", "QUILLARK_DRIVES: entry \"C/srv\": no \"=\" between letter and folder"},
      {"C=srv/c", "QUILLARK_DRIVES: entry \"C=srv/c\": folder must be an absolute host path"},
      {"C=", "QUILLARK_DRIVES: entry \"C=\": folder must be an absolute host path"},
      {"C=/a;c=/b", "QUILLARK_DRIVES: entry \"c=/b\": drive C: given twice"},
      {"C=/a;;D=/b", "QUILLARK_DRIVES: entry \"\": empty entry"},
      {"C=/a;", "QUILLARK_DRIVES: entry \"\": empty entry"},
  };
  // The overwrite flag 1 replaces the previous case's value, so each case is parsed alone.
  for (const Case& c : cases) {
    setenv("QUILLARK_DRIVES", c.value, 1);
    try {
      ReloadDriveTable();
      // ADD_FAILURE rather than FAIL, so the remaining cases still run after an accepted value.
      ADD_FAILURE() << "accepted " << c.value;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kInvalidArgument);
      EXPECT_STREQ(e.what(), c.message);
    }
    // The table stays unusable, not silently empty.
    EXPECT_THROW(HostPath("C:\\x"), Error) << c.value;
  }
}

// Letters are upper-cased, the variable's order is kept rather than sorted, and a trailing slash
// or doubled slashes are removed. A lone "/" stays "/". GetLogicalDrives reports the same order.
TEST_F(WinPathTest, DriveVariableKeepsOrderAndNormalisesFolders) {
  SetDrives("d=/media/d/;C=//srv//c;Z=/");
  const auto& t = DriveTable();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].letter, 'D');
  EXPECT_EQ(t[0].host_root, "/media/d");
  EXPECT_EQ(t[1].host_root, "/srv/c");
  EXPECT_EQ(t[2].host_root, "/");
  EXPECT_EQ(TDirectory::GetLogicalDrives(), (std::vector<std::string>{"D:\\", "C:\\", "Z:\\"}));
}

// The "e:" link points nowhere and is skipped. A prefix without dosdevices falls back to a single
// C: drive on "/".
TEST_F(WinPathTest, DefaultsToWinePrefixThenRootFolder) {
  unsetenv("QUILLARK_DRIVES");
  const std::string prefix = MakeDir("prefix");
  MakeDir("prefix/drive_c");
  MakeDir("prefix/dosdevices");
  // The relative link target is resolved from the dosdevices folder, giving prefix + "/drive_c".
  std::filesystem::create_directory_symlink("../drive_c", root_ / "prefix/dosdevices/c:");
  std::filesystem::create_directory_symlink("/", root_ / "prefix/dosdevices/z:");
  std::filesystem::create_directory_symlink("/nonexistent-quillark", root_ / "prefix/dosdevices/e:");
  setenv("WINEPREFIX", prefix.c_str(), 1);
  ReloadDriveTable();
  ASSERT_EQ(DriveTable().size(), 2u);  // the dangling e: is no drive
  EXPECT_EQ(DriveTable()[0].letter, 'C');
  EXPECT_EQ(DriveTable()[0].host_root, prefix + "/drive_c");
  EXPECT_EQ(DriveTable()[1].letter, 'Z');
  EXPECT_EQ(DriveTable()[1].host_root, "/");

  setenv("WINEPREFIX", (root_ / "none").c_str(), 1);
  ReloadDriveTable();
  ASSERT_EQ(DriveTable().size(), 1u);
  EXPECT_EQ(DriveTable()[0].letter, 'C');
  EXPECT_EQ(DriveTable()[0].host_root, "/");
}

// HostPath returns nullopt for an unknown drive, a UNC path, an empty string or an embedded NUL.
// ".." never climbs above a drive root: "C:\a\..\..\..\b" goes up to the root, stays there and
// ends at c/b.
TEST_F(WinPathTest, HostPathResolvesAgainstDrivesAndCurrentDirectory) {
  MakeDir("c/cwd");
  // Puts the current directory at C:\cwd, which relative, rooted and drive-relative cases resolve
  // against.
  Chdir(C() + "/cwd");
  const std::string c = C(), d = D();
  struct Case {
    std::string windows;
    std::optional<std::string> host;
  } cases[] = {
      {"C:\\x\\y.txt", c + "/x/y.txt"},
      {"c:/x/y.txt", c + "/x/y.txt"},
      {"C:\\", c},
      {"D:\\x\\", d + "/x"},
      {"dodatki", c + "/cwd/dodatki"},
      {"a\\b/c", c + "/cwd/a/b/c"},
      {".\\a", c + "/cwd/a"},
      {"..\\a", c + "/a"},
      {"\\x", c + "/x"},                 // rooted on the current directory's drive
      {"C:x", c + "/cwd/x"},            // drive-relative, current directory on C:
      {"C:", c + "/cwd"},
      {"D:x", d + "/x"},                 // drive-relative, current directory elsewhere
      {"C:\\\\tmp\\\\\\", c + "/" + "tmp"},   // repeated separators collapse
      {"C:\\a\\..\\..\\..\\b", c + "/b"},  // never above the drive's root
      {"..\\..\\..\\..", c},
      {"E:\\x", std::nullopt},
      {"\\\\server\\share\\x", std::nullopt},
      {"//server/share", std::nullopt},
      {"", std::nullopt},
      {std::string("C:\\a\0b", 6), std::nullopt},
  };
  // Streaming the input after the check names the failing case in the output.
  for (const Case& k : cases) EXPECT_EQ(HostPath(k.windows), k.host) << k.windows;
}

// Case folding covers ASCII letters only. A name that matches no entry is kept as written, and the
// later cases add entries that differ only in case.
TEST_F(WinPathTest, ComponentsMatchWithoutAsciiCase) {
  MakeDir("c/Velbrook/CAD Pro 7/dodatki");
  MakeFile("c/Velbrook/CAD Pro 7/Readme.TXT");
  const std::string base = C() + "/Velbrook/CAD Pro 7";
  EXPECT_EQ(HostPath("C:\\VELBROOK\\cad pro 7\\DODATKI"), base + "/dodatki");
  EXPECT_EQ(HostPath("c:\\velbrook\\Cad Pro 7\\readme.txt"), base + "/Readme.TXT");
  // A name that matches nothing is kept as written, so it can be created.
  EXPECT_EQ(HostPath("C:\\velbrook\\CAD Pro 7\\dodatki\\Nowy\\Plik.mdb"), base + "/dodatki/Nowy/Plik.mdb");
  // An exact match wins over a folded one; among folded ones only non-ASCII letters must match exactly.
  MakeDir("c/Velbrook/cad pro 7");
  // "cad pro 7" now exists exactly, so it wins over the folded "CAD Pro 7".
  EXPECT_EQ(HostPath("C:\\Velbrook\\cad pro 7"), C() + "/Velbrook/cad pro 7");
  // Of several folded matches, the first in the platform's listing order, whatever the host's order.
  EXPECT_EQ(HostPath("C:\\Velbrook\\Cad Pro 7"), C() + "/Velbrook/CAD Pro 7");
  // "Ł" and "ł" are not ASCII, so "łódź" does not fold onto "Łódź" and is kept as written.
  MakeDir("c/Łódź");
  EXPECT_EQ(HostPath("C:\\łódź"), C() + "/łódź");
}

// At a drive root GetCurrentDir ends in a backslash, so appending "\tmp\" doubles the separator.
// CreateDir, DirectoryExists and FileExists must collapse it.
TEST_F(WinPathTest, DriveRootCurrentDirectoryBuildsAWorkingWorkFolder) {
  Chdir(C());
  ASSERT_EQ(GetCurrentDir(), "C:\\");
  const std::string tmp_dir = GetCurrentDir() + "\\" + "tmp" + "\\";
  EXPECT_EQ(tmp_dir, "C:\\\\tmp\\");
  ASSERT_TRUE(CreateDir(tmp_dir));
  EXPECT_TRUE(DirectoryExists(tmp_dir));
  EXPECT_TRUE(std::filesystem::is_directory(C() + "/" + "tmp"));
  MakeFile("c/" "tmp" "/a.txt");
  EXPECT_TRUE(FileExists(tmp_dir + "a.txt"));
}

// The drive whose root is the longest prefix ending at a component boundary wins. "/innerx" is not
// under "/inner", so it maps to C:. A folder above every root, or a relative path, gives nullopt.
TEST_F(WinPathTest, WindowsPathUsesTheLongestRoot) {
  MakeDir("c/inner/x");
  SetDrives("C=" + C() + ";E=" + C() + "/inner");
  EXPECT_EQ(WindowsPath(C() + "/inner/x"), "E:\\x");
  EXPECT_EQ(WindowsPath(C() + "/inner"), "E:\\");
  EXPECT_EQ(WindowsPath(C() + "/innerx/y/"), "C:\\innerx\\y");
  EXPECT_EQ(WindowsPath(C()), "C:\\");
  EXPECT_EQ(WindowsPath(root_.string()), std::nullopt);
  EXPECT_EQ(WindowsPath("relative/x"), std::nullopt);

  Chdir(C() + "/inner/x");
  EXPECT_EQ(GetCurrentDir(), "E:\\x");
  Chdir(root_.string());
  // Caught by hand to check the error kind, kNotFound.
  try {
    GetCurrentDir();
    ADD_FAILURE() << "current directory on no drive accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kNotFound);
  }
}

// The drive root is a symlink while getcwd reports the resolved folder. GetCurrentDir must compare
// against the resolved root, or the current directory would fall on no drive.
TEST_F(WinPathTest, DriveGivenThroughALinkMapsTheResolvedCurrentDirectory) {
  std::filesystem::create_directory_symlink(root_ / "c", root_ / "link");
  SetDrives("C=" + (root_ / "link").string());
  MakeDir("c/cwd");
  Chdir(C() + "/cwd");  // getcwd() reports the resolved folder
  EXPECT_EQ(GetCurrentDir(), "C:\\cwd");
  EXPECT_TRUE(DirectoryExists("..\\cwd"));
}

}  // namespace
}  // namespace quillark
