// A process the tests start under a chosen name, killed and reaped when the object goes. The process list and
// the rename test read other processes, so tests need them in a known state before they look.
#ifndef QUILLARK_TESTS_PLATFORM_SYS_CHILD_PROCESS_H_
#define QUILLARK_TESTS_PLATFORM_SYS_CHILD_PROCESS_H_

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace quillark::test_support {

class ChildProcess {
 public:
  // Runs `program` with `argv` (argv[0] included: it may differ from the program's file name). pid() is -1
  // when it cannot be started.
  ChildProcess(const std::string& program, std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) {
      pid_ = -1;
      return;
    }
    // posix_spawn returns once the child has begun its exec, but the kernel publishes the new command line a
    // moment later; a process list read in between would name the child by its file alone.
    const std::string cmdline = "/proc/" + std::to_string(pid_) + "/cmdline";
    for (int i = 0; i < 2000; ++i) {
      std::ifstream in(cmdline, std::ios::binary);
      if (in.peek() != std::ifstream::traits_type::eof()) break;
      usleep(1000);
    }
  }
  // Runs argv[0] as the program.
  explicit ChildProcess(const std::vector<std::string>& argv) : ChildProcess(argv.at(0), argv) {}
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // Waits until descriptor `fd` of the process is open on `host_path`; false when it never is (the process
  // failed). The descriptor may be open on something else first, inherited from our own parent.
  bool WaitForDescriptor(int fd, const std::string& host_path) const {
    const std::string link = "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd);
    for (int i = 0; i < 500; ++i) {
      std::error_code ec;
      if (std::filesystem::equivalent(link, host_path, ec)) return true;
      usleep(10000);
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
};

// A shell that holds `host_path` open on its descriptor 3, for reading (and writing, when `write`), until it
// is stopped; null when it cannot be started or never opens the file.
inline std::unique_ptr<ChildProcess> HoldOpen(const std::string& host_path, bool write = false) {
  auto child = std::make_unique<ChildProcess>(
      "/bin/sh", std::vector<std::string>{"sh", "-c", write ? "exec 3<>\"$1\"; exec sleep 30"
                                                           : "exec 3<\"$1\"; exec sleep 30",
                                          "sh", host_path});
  if (child->pid() <= 0 || !child->WaitForDescriptor(3, host_path)) return nullptr;
  return child;
}

}  // namespace quillark::test_support

#endif  // QUILLARK_TESTS_PLATFORM_SYS_CHILD_PROCESS_H_
