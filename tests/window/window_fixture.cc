/*
 * Prepares each window test. Drive C: is mapped to a fresh temporary folder with a work folder
 * inside, the fake screen is 1366 x 768, the module values are reset and the application is
 * initialised. Start puts the given parameters after a program name as the command line and lets
 * the application create the form, which sets Form1.
 */
#include "window_fixture.h"

#include "module_values.h"

#include <stdlib.h>

#include <fstream>

#include "platform/sys/sysutils.h"
#include "platform/sys/win_path.h"

namespace quillark {

namespace fs = std::filesystem;

void WindowTest::SetUp() {
  sandbox_.emplace("window", std::vector<test_support::DriveSandbox::DriveFolder>{{'C', ""}}, "work");
  root_ = sandbox_->root();
  work_ = root_ / "work";

  backend_.SetScreenSize(1366, 768);
  SetBackend(&backend_);
  ResetModuleValues();
  Application->Initialize();
  Application->SetTitle("Instalator pakietów CAD");
}

void WindowTest::TearDown() {
  Application->DestroyForms();
  Form1 = nullptr;
  SetBackend(nullptr);
  sandbox_.reset();
}

void WindowTest::SetParams(const std::vector<std::string>& params) {
  std::vector<std::string> args = {"quillark.exe"};
  args.insert(args.end(), params.begin(), params.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  SetCommandLine(static_cast<int>(argv.size()), argv.data());
}

TForm1& WindowTest::Start(const std::vector<std::string>& params) {
  SetParams(params);
  Application->CreateForm(Form1);
  return *Form1;
}

// Writes one byte, so the path becomes a regular, non-empty file.
void WindowTest::Touch(const fs::path& file) const { std::ofstream(file) << "x"; }

}  // namespace quillark
