// Entry point: set up the application, build the window, run the message loop until the window closes.
#include <cstdio>

#include "common/error.h"
#include "platform/sys/sysutils.h"
#include "platform/sys/win_path.h"
#include "platform/vcl/application.h"
#include "platform/vcl/fake_backend.h"
#include "window/main.h"

int main(int argc, char** argv) {
  using namespace quillark;
  // A malformed drive table would make every path wrong; refuse to start, before any window exists.
  try {
    DriveTable();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillark: %s\n", e.what());
    return 2;
  }
  SetCommandLine(argc, argv);

  // The window system. Headless until the real window is wired in here.
  FakeBackend backend;
  SetBackend(&backend);

  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  Application->SetTitle("Instalator pakietów CAD");
  Application->CreateForm(Form1);
  Application->Run();
  Application->DestroyForms();
  SetBackend(nullptr);
  return 0;
}
