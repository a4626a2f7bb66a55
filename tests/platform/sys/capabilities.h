// Tests often run as root, whose capabilities pass checks that an ordinary user meets. This lowers some of
// them while the object lives, so that such a test sees what a user sees; they are restored when it goes.
// Without root the user's own limits already apply and nothing is lowered.
#ifndef QUILLARK_TESTS_PLATFORM_SYS_CAPABILITIES_H_
#define QUILLARK_TESTS_PLATFORM_SYS_CAPABILITIES_H_

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace quillark::test_support {

class WithoutCapabilities {
 public:
  // `capabilities`: CAP_ numbers, taken out of the effective set.
  explicit WithoutCapabilities(std::initializer_list<int> capabilities) {
    if (geteuid() != 0 || syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (int cap : capabilities) lowered[cap / 32].effective &= ~(1u << (cap % 32));
    active_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  WithoutCapabilities(const WithoutCapabilities&) = delete;
  WithoutCapabilities& operator=(const WithoutCapabilities&) = delete;
  ~WithoutCapabilities() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

}  // namespace quillark::test_support

#endif  // QUILLARK_TESTS_PLATFORM_SYS_CAPABILITIES_H_
