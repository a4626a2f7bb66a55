// A fake backend installed for the length of one test, and a form with a place for pictures.
#ifndef QUILLARK_TESTS_PLATFORM_VCL_VCL_TEST_UTIL_H_
#define QUILLARK_TESTS_PLATFORM_VCL_VCL_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/fake_backend.h"

namespace quillark {

class VclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetBackend(&backend_);
    Application->SetTitle("Test");
  }
  void TearDown() override {
    Application->DestroyForms();
    SetBackend(nullptr);
  }

  FakeBackend backend_;
  std::vector<std::string> events_;  // what handlers saw, in order
};

}  // namespace quillark

#endif  // QUILLARK_TESTS_PLATFORM_VCL_VCL_TEST_UTIL_H_
