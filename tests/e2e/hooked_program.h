// The test variant of the program (quillark_testhooks) driven through its control channel: one command line
// on its standard input, one answer line on its standard output (the commands are listed in test_hooks.cc).
#ifndef QUILLARK_TESTS_E2E_HOOKED_PROGRAM_H_
#define QUILLARK_TESTS_E2E_HOOKED_PROGRAM_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace quillark::e2e {

class HookedProgram {
 public:
  HookedProgram() = default;
  // Ends the program: its window closes when its input ends; it is killed when it does not.
  ~HookedProgram();
  HookedProgram(const HookedProgram&) = delete;
  HookedProgram& operator=(const HookedProgram&) = delete;

  // Starts `argv` in `cwd`; false when it cannot be started.
  bool Start(const std::vector<std::string>& argv, const std::string& cwd);
  // One command and its answer; a failure of the test when the answer starts with "error" or none comes.
  std::string Ask(const std::string& command, double seconds = 10);
  // Waits until the program has stopped itself (SIGSTOP, see "stopat"); false when it did not within
  // `seconds`, or ended.
  bool WaitUntilStopped(double seconds);
  // Kills the program with SIGKILL, as a crash or a power cut would end it, and reaps it.
  void Kill();

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

}  // namespace quillark::e2e

#endif  // QUILLARK_TESTS_E2E_HOOKED_PROGRAM_H_
