#include "platform/sys/sysutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>

#include "child_process.h"
#include "common/error.h"
#include "platform/sys/executable.h"
#include "sys_fixture.h"

namespace quillark {
namespace {

using SysutilsTest = SysTest;

TEST_F(SysutilsTest, FileAndFolderServices) {
  MakeDir("c/dir");
  MakeFile("c/file.txt");
  std::filesystem::create_symlink(root_ / "c/dir", root_ / "c/dirlink");

  EXPECT_TRUE(FileExists("C:\\file.txt"));
  EXPECT_TRUE(FileExists("C:\\FILE.TXT"));
  EXPECT_FALSE(FileExists("C:\\dir"));      // a folder is no file
  EXPECT_FALSE(FileExists("E:\\file.txt"));  // no such drive
  EXPECT_FALSE(FileExists("\\\\srv\\share\\file.txt"));
  EXPECT_TRUE(DirectoryExists("C:\\dir"));
  EXPECT_TRUE(DirectoryExists("C:\\dirlink"));  // links followed
  EXPECT_FALSE(DirectoryExists("C:\\file.txt"));

  EXPECT_TRUE(CreateDir("C:\\dir\\sub"));
  EXPECT_FALSE(CreateDir("C:\\dir\\sub"));         // already there
  EXPECT_FALSE(CreateDir("C:\\DIR\\SUB"));         // already there under another case
  EXPECT_FALSE(CreateDir("C:\\missing\\a"));       // one level only
  EXPECT_FALSE(RemoveDir("C:\\dir"));              // not empty
  EXPECT_FALSE(DeleteFile("C:\\dir\\sub"));        // a folder is no file
  EXPECT_FALSE(DeleteFile("C:\\dirlink"));         // nor is a link to one
  EXPECT_TRUE(RemoveDir("C:\\dir\\sub"));
  EXPECT_TRUE(DeleteFile("C:\\file.txt"));
  EXPECT_FALSE(DeleteFile("C:\\file.txt"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "c/file.txt"));
}

// As on Windows, a file that another program holds open cannot be deleted; our own descriptors do not count.
TEST_F(SysutilsTest, DeleteFileLeavesAFileAnotherProcessHoldsOpen) {
  const std::string host = MakeFile("c/dodatki.mdb", "db");
  auto holder = test_support::HoldOpen(host);
  ASSERT_NE(holder, nullptr);
  EXPECT_FALSE(DeleteFile("C:\\dodatki.mdb"));
  EXPECT_EQ(Content("c/dodatki.mdb"), "db");
  holder->Stop();
  std::ifstream own(host);
  EXPECT_TRUE(DeleteFile("C:\\dodatki.mdb"));
  EXPECT_FALSE(std::filesystem::exists(host));
}

TEST_F(SysutilsTest, DirectoryEmptinessAndDelete) {
  MakeDir("c/empty");
  MakeDir("c/full");
  MakeFile("c/full/.hidden");
  EXPECT_TRUE(TDirectory::IsEmpty("C:\\empty\\"));
  EXPECT_FALSE(TDirectory::IsEmpty("C:\\full"));
  EXPECT_FALSE(TDirectory::IsEmpty("C:\\nothing"));
  TDirectory::Delete("C:\\full");  // not recursive: the failure is ignored
  TDirectory::Delete("C:\\empty");
  EXPECT_TRUE(std::filesystem::exists(root_ / "c/full/.hidden"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "c/empty"));
}

TEST_F(SysutilsTest, GetDirectoriesMatchesFoldersByMaskInCaseInsensitiveOrder) {
  // Made in an order of their own, which the host's listing may keep or not.
  for (const char* name : {"CAD Zeta", "CAD X", "CAD _u", "cad y", "Other", "cad alpha"}) {
    MakeDir(std::string("c/Velbrook/") + name);
  }
  MakeDir("c/Velbrook/CADZ");       // the blank of the mask is a character like any other
  MakeDir("c/Velbrook/xCAD W");
  MakeFile("c/Velbrook/CAD Z");     // a file is never listed
  MakeDir("c/elsewhere");
  std::filesystem::create_directory_symlink(root_ / "c/elsewhere", root_ / "c/Velbrook/CAD L");

  // By name without regard to ASCII case, letters compared in upper case: "_" comes after "Z".
  EXPECT_EQ(
      TDirectory::GetDirectories("C:\\velbrook\\", "CAD *"),
      (std::vector<std::string>{"C:\\velbrook\\cad alpha", "C:\\velbrook\\CAD L", "C:\\velbrook\\CAD X",
                                "C:\\velbrook\\cad y", "C:\\velbrook\\CAD Zeta", "C:\\velbrook\\CAD _u"}));

  EXPECT_EQ(TDirectory::GetDirectories("C:\\Velbrook\\", "*").size(), 9u);
  for (const char* bad : {"C:\\Velbrook\\CAD Z", "C:\\nowhere\\", "E:\\Velbrook\\"}) {
    try {
      TDirectory::GetDirectories(bad, "CAD *");
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kNotFound) << bad;
      EXPECT_EQ(std::string(e.what()), std::string(bad) + ": no such folder");
    }
  }
}

TEST(Sysutils, TextHelpers) {
  EXPECT_EQ(LowerCase("ŁÓŹ CAD.EXE"), "ŁÓŹ cad.exe");
  EXPECT_EQ(Trim(std::string("\0\t C:\\x\\ \r\n", 11)), "C:\\x\\");
  EXPECT_EQ(Trim(" \x01 "), "");
  EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x");  // no-break space is above U+0020
  EXPECT_EQ(TrimRight("C:\\x\\\\\\", '\\'), "C:\\x");
  EXPECT_EQ(TrimRight("\\\\", '\\'), "");
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");

  struct PathCase {
    const char* path;
    const char* dir;
    const char* name;
  } paths[] = {
      {"C:\\a\\b.txt", "C:\\a\\", "b.txt"},
      {"C:b.txt", "C:", "b.txt"},
      {"C:\\a\\", "C:\\a\\", ""},
      {"b.txt", "", "b.txt"},
      {"a/b.txt", "", "a/b.txt"},
  };
  for (const PathCase& p : paths) {
    EXPECT_EQ(ExtractFilePath(p.path), p.dir) << p.path;
    EXPECT_EQ(ExtractFileName(p.path), p.name) << p.path;
  }

  using V = std::vector<std::string>;
  EXPECT_EQ(SplitString("", "\\"), V{});
  EXPECT_EQ(SplitString("C:\\a\\b\\", "\\"), (V{"C:", "a", "b", ""}));
  EXPECT_EQ(SplitString("\\\\srv", "\\"), (V{"", "", "srv"}));
  EXPECT_EQ(SplitString("a;b,c", ";,"), (V{"a", "b", "c"}));
}

TEST(Sysutils, CommandLine) {
  char prog[] = "quillark", first[] = "/Debug", second[] = "two words";
  char* argv[] = {prog, first, second};
  SetCommandLine(3, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(0), "quillark");
  EXPECT_EQ(ParamStr(1), "/Debug");
  EXPECT_EQ(ParamStr(2), "two words");
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(-1), "");
  SetCommandLine(1, argv);
  EXPECT_EQ(ParamCount(), 0);
  EXPECT_EQ(ParamStr(1), "");
}

TEST_F(SysutilsTest, ExecutablePathIsTheRunningProgram) {
  SetDrives("Z=/");
  std::string path = ExecutablePath();
  ASSERT_EQ(path.substr(0, 3), "Z:\\");
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(HostPath(path), std::filesystem::read_symlink("/proc/self/exe").string());
  SetDrives("C=" + C());
  EXPECT_THROW(ExecutablePath(), Error);
}

}  // namespace
}  // namespace quillark
