#include "tests/e2e/hooked_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/x_session.h"

namespace quillark::e2e {

HookedProgram::~HookedProgram() {
  if (to_ >= 0) close(to_);
  if (pid_ > 0 && !WaitFor([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 3)) KillAndReap(pid_);
  if (from_ >= 0) close(from_);
}

bool HookedProgram::Start(const std::vector<std::string>& argv, const std::string& cwd) {
  // Close-on-exec, so that the program holds only its own ends, as its standard input and output: were it
  // to inherit the writing end of its input too, it would never see that input end.
  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0) return false;
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    return false;
  }
  pid_ = Spawn(argv, {.cwd = cwd.c_str(), .in_fd = to_child[0], .out_fd = from_child[1]});
  close(to_child[0]);
  close(from_child[1]);
  to_ = to_child[1];
  from_ = from_child[0];
  return pid_ > 0;
}

std::string HookedProgram::Ask(const std::string& command, double seconds) {
  const std::string line = command + "\n";
  EXPECT_EQ(write(to_, line.data(), line.size()), static_cast<ssize_t>(line.size())) << command;
  const std::string answer = ReadLine(from_, seconds);
  EXPECT_FALSE(answer.empty() || answer.rfind("error", 0) == 0) << command << ": " << answer;
  return answer;
}

bool HookedProgram::WaitUntilStopped(double seconds) {
  bool stopped = false;
  WaitFor(
      [&] {
        int status = 0;
        if (pid_ <= 0) return true;
        if (waitpid(pid_, &status, WNOHANG | WUNTRACED) != pid_) return false;
        stopped = WIFSTOPPED(status);
        if (!stopped) pid_ = -1;  // it ended
        return true;
      },
      seconds);
  return stopped;
}

void HookedProgram::Kill() { KillAndReap(pid_); }

}  // namespace quillark::e2e
