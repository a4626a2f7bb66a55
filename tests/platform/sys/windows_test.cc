/*
 * Exercises the Win32-style calls. MoveFileW renames through drive paths but never replaces an
 * existing file, and it fails while another process holds the file open. The toolhelp snapshot
 * lists processes by executable name and rejects closed handles and records that are too short.
 * SnapshotNames walks a snapshot from first to next and gives the later tests a pid-to-name map.
 */
#include "platform/sys/windows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>

#include "child_process.h"
#include "common/utf.h"
#include "sys_fixture.h"

namespace quillark {
namespace {

using Child = test_support::ChildProcess;

// The snapshot's names by process id.
std::map<DWORD, std::string> SnapshotNames() {
  // Keyed by process id, so a repeated id keeps the last name seen.
  std::map<DWORD, std::string> names;
  HANDLE h = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // EXPECT, not ASSERT, because ASSERT_ macros only work in functions returning void.
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry;
  entry.dwSize = 556;
  for (BOOL more = Process32FirstW(h, &entry); more; more = Process32NextW(h, &entry)) {
    names[entry.th32ProcessID] = Utf16ToUtf8(entry.szExeFile);
  }
  EXPECT_NE(CloseHandle(h), 0);
  return names;
}

using WindowsTest = SysTest;

// Refused when the target exists, even under another case, when the source is missing and when the
// drive is unknown. The source itself is found without case.
TEST_F(WindowsTest, MoveFileRenamesButNeverReplaces) {
  MakeFile("c/a.mdb", "old");
  MakeFile("c/b.mdb", "other");
  EXPECT_EQ(MoveFileW("C:\\a.mdb", "C:\\b.mdb"), 0);
  EXPECT_EQ(MoveFileW("C:\\a.mdb", "C:\\B.MDB"), 0);  // the same name under another case exists too
  EXPECT_EQ(MoveFileW("C:\\none.mdb", "C:\\c.mdb"), 0);
  EXPECT_EQ(MoveFileW("C:\\a.mdb", "Q:\\c.mdb"), 0);
  EXPECT_EQ(Content("c/b.mdb"), "other");

  EXPECT_NE(MoveFileW("c:\\A.MDB", "C:\\a.mdb.old"), 0);
  EXPECT_FALSE(std::filesystem::exists(root_ / "c/a.mdb"));
  EXPECT_EQ(Content("c/a.mdb.old"), "old");
}

TEST_F(WindowsTest, MoveFileFailsWhileAnotherProcessHoldsTheFile) {
  const std::string host = MakeFile("c/dodatki.mdb", "db");
  auto holder = test_support::HoldOpen(host);
  ASSERT_NE(holder, nullptr);

  // Fails while the other process holds the file.
  EXPECT_EQ(MoveFileW("C:\\dodatki.mdb", "C:\\dodatki.mdb.old"), 0);
  EXPECT_TRUE(std::filesystem::exists(host));
  // Our own descriptors do not block a rename.
  {
    std::ifstream own(host);
    // The holder stops while this test's own stream is still open, so the rename below shows that
    // only the other process blocked it.
    holder->Stop();
    EXPECT_NE(MoveFileW("C:\\dodatki.mdb", "C:\\dodatki.mdb.old"), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(root_ / "c/dodatki.mdb.old"));
}

// The name is the last component of the program path as started, split at "\" or "/". Names are
// cut to MAX_PATH - 1 characters, leaving room for the terminator.
TEST_F(WindowsTest, SnapshotNamesProcessesByTheirExecutable) {
  MakeDir("c/bin");
  for (const char* name : {"MyCAD.EXE", "lumencad.exe", "sleepy"}) {
    // Copies of sleep under different names, so the file name can differ from argv[0].
    std::filesystem::copy_file("/bin/sleep", root_ / "c/bin" / name);
  }
  const std::string bin = C() + "/bin/";
  const std::string long_name = std::string(300, 'n') + ".exe";
  Child cad(bin + "MyCAD.EXE", {bin + "MyCAD.EXE", "30"});
  Child lumen(bin + "lumencad.exe", {"lumencad.exe", "30"});
  Child sleepy(bin + "sleepy", {"renamed", "30"});                            // named by its file
  Child tool("/bin/sleep", {"C:\\Program Files\\x\\Tool.exe", "30"});        // as Wine starts a program
  Child unix_sep("/bin/sleep", {"/opt/prefix/drive_c/x/Other.Exe", "30"});
  Child longer("/bin/sleep", {long_name, "30"});
  for (const Child* c : {&cad, &lumen, &sleepy, &tool, &unix_sep, &longer}) ASSERT_GT(c->pid(), 0);

  std::map<DWORD, std::string> names = SnapshotNames();
  EXPECT_EQ(names[cad.pid()], "MyCAD.EXE");
  EXPECT_EQ(names[lumen.pid()], "lumencad.exe");
  EXPECT_EQ(names[sleepy.pid()], "sleepy");
  EXPECT_EQ(names[tool.pid()], "Tool.exe");
  EXPECT_EQ(names[unix_sep.pid()], "Other.Exe");
  EXPECT_EQ(names[longer.pid()], long_name.substr(0, MAX_PATH - 1));
  EXPECT_EQ(names.count(static_cast<DWORD>(getpid())), 1u);  // our own process is listed too
}

// A dwSize of 100 is too small, so Process32FirstW fails. The real size succeeds. A second
// CloseHandle fails, and so do calls on a closed or invalid handle.
TEST_F(WindowsTest, SnapshotRefusesBadHandlesAndShortRecords) {
  HANDLE h = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry;
  entry.dwSize = 100;
  EXPECT_EQ(Process32FirstW(h, &entry), 0);
  entry.dwSize = sizeof entry;
  EXPECT_NE(Process32FirstW(h, &entry), 0);
  EXPECT_NE(CloseHandle(h), 0);
  EXPECT_EQ(CloseHandle(h), 0);
  EXPECT_EQ(Process32NextW(h, &entry), 0);
  EXPECT_EQ(Process32FirstW(INVALID_HANDLE_VALUE, &entry), 0);
}

}  // namespace
}  // namespace quillark
