#include "window_fixture.h"

#include "module_values.h"

#include <stdlib.h>

#include <fstream>

#include "platform/sys/sysutils.h"
#include "platform/sys/win_path.h"

namespace quillark {

namespace fs = std::filesystem;

void WindowTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "quillark-window-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  work_ = root_ / "work";
  fs::create_directory(work_);
  old_cwd_ = fs::current_path();
  fs::current_path(work_);
  setenv("QUILLARK_DRIVES", ("C=" + root_.string()).c_str(), 1);
  ReloadDriveTable();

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
  fs::current_path(old_cwd_);
  fs::remove_all(root_);
  unsetenv("QUILLARK_DRIVES");
  ReloadDriveTable();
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

void WindowTest::Touch(const fs::path& file) const { std::ofstream(file) << "x"; }

}  // namespace quillark
