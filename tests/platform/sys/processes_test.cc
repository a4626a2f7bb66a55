/*
 * Checks FileOpenElsewhere and ProcessRunning on the SysTest sandbox, using shell children that
 * hold files open and, when run as root, a changed file owner and a dropped CAP_LEASE. Each case
 * is a lambda whose holders are destroyed when it returns, so the cases run one after another on a
 * clean state.
 */
#include "platform/sys/processes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "capabilities.h"
#include "child_process.h"
#include "sys_fixture.h"

namespace quillark {
namespace {

using Child = test_support::ChildProcess;
using ProcessesTest = SysTest;

// Whether the system refuses us a lease on `host`, so that FileOpenElsewhere must walk /proc instead.
bool LeaseRefused(const std::string& host) {
  // Tries a read lease itself, to confirm that the case under test really cannot use one.
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Only EACCES counts as a refusal; any other failure, or a missing file, reports false.
  const bool refused = fcntl(fd, F_SETLEASE, F_RDLCK) != 0 && errno == EACCES;
  // A lease that was granted is released at once, so it cannot interfere with the code under test.
  if (!refused) fcntl(fd, F_SETLEASE, F_UNLCK);
  close(fd);
  return refused;
}

TEST_F(ProcessesTest, FileOpenElsewhereSeesOtherProcessesOnly) {
  const std::string db = MakeFile("c/dodatki.mdb", "db");
  const std::string other = MakeFile("c/other.mdb", "other");
  std::filesystem::create_symlink(db, root_ / "c/link.mdb");
  struct Case {
    const char* name;
    std::function<bool()> held;
  };
  const Case cases[] = {
      {"held for reading",
       [&] {
         // The holder lives until the lambda returns, so it is still open while FileOpenElsewhere
         // runs.
         auto h = test_support::HoldOpen(db);
         EXPECT_NE(h, nullptr);
         return FileOpenElsewhere(db);
       }},
      {"held for writing",
       [&] {
         auto h = test_support::HoldOpen(db, /*write=*/true);
         EXPECT_NE(h, nullptr);
         return FileOpenElsewhere(db);
       }},
      {"another file held",
       [&] {
         auto h = test_support::HoldOpen(other);
         EXPECT_NE(h, nullptr);
         return !FileOpenElsewhere(db);
       }},
      {"a link to a held file",
       [&] {
         auto h = test_support::HoldOpen(db);
         EXPECT_NE(h, nullptr);
         // The test expects false when the held file is reached through a symbolic link.
         return !FileOpenElsewhere(C() + "/link.mdb");
       }},
      {"held by ourselves only",
       [&] {
         // The test's own descriptor on the file must not count as another holder.
         std::ifstream own(db);
         return own.is_open() && !FileOpenElsewhere(db);
       }},
      {"held by ourselves and another",
       [&] {
         std::ifstream own(db);
         auto h = test_support::HoldOpen(db);
         EXPECT_NE(h, nullptr);
         return FileOpenElsewhere(db);
       }},
      {"nothing there", [&] { return !FileOpenElsewhere(C() + "/missing.mdb"); }},
      {"a folder", [&] { return !FileOpenElsewhere(C()); }},
      // The lease is refused to someone who owns neither the file nor CAP_LEASE; the walk over /proc decides.
      {"held, of another owner",
       [&] {
         // Returning true lets the case pass without root.
         if (geteuid() != 0) return true;  // cannot give a file away without root
         EXPECT_EQ(chown(db.c_str(), 65534, 65534), 0);
         auto h = test_support::HoldOpen(db);
         EXPECT_NE(h, nullptr);
         // Removes CAP_LEASE from the effective set only until no_lease goes out of scope at the
         // end of the lambda.
         test_support::WithoutCapabilities no_lease({CAP_LEASE});
         EXPECT_TRUE(LeaseRefused(db));
         const bool held = FileOpenElsewhere(db);
         // Gives the file back to root, so the later cases and the final check see the same owner
         // as before.
         EXPECT_EQ(chown(db.c_str(), 0, 0), 0);
         return held;
       }},
      {"free, of another owner",
       [&] {
         if (geteuid() != 0) return true;
         EXPECT_EQ(chown(db.c_str(), 65534, 65534), 0);
         test_support::WithoutCapabilities no_lease({CAP_LEASE});
         EXPECT_TRUE(LeaseRefused(db));
         const bool held = FileOpenElsewhere(db);
         EXPECT_EQ(chown(db.c_str(), 0, 0), 0);
         return !held;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.held());
  }
  // Every holder was destroyed together with its lambda, so nothing may hold the file now.
  EXPECT_FALSE(FileOpenElsewhere(db)) << "the holders are gone";
}

TEST_F(ProcessesTest, ProcessRunningUntilReaped) {
  EXPECT_TRUE(ProcessRunning(static_cast<uint32_t>(getpid())));
  EXPECT_TRUE(ProcessRunning(1));
  Child child("/bin/sleep", {"sleep", "30"});
  ASSERT_GT(child.pid(), 0);
  const auto pid = static_cast<uint32_t>(child.pid());
  EXPECT_TRUE(ProcessRunning(pid));
  // Stop kills the child and waits for it, so no unreaped process is left behind under that pid.
  child.Stop();
  EXPECT_FALSE(ProcessRunning(pid));
  EXPECT_FALSE(ProcessRunning(0));
  // The value UINT32_MAX would read as -1 if narrowed to a signed pid_t; like 0, it must report
  // false.
  EXPECT_FALSE(ProcessRunning(UINT32_MAX));
}

}  // namespace
}  // namespace quillark
