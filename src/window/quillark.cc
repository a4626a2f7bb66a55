// Entry point: set up the application, build the window, run the message loop until the window closes.
#include <cstdio>

#include "common/error.h"
#include "platform/sys/sysutils.h"
#include "platform/sys/win_path.h"
#include "platform/fltk/fltk_backend.h"
#include "platform/picture/png_image.h"
#include "platform/vcl/application.h"
#include "resources/resources.h"
#include "window/main.h"

#ifdef QUILLARK_TEST_HOOKS
namespace quillark {
// The test variant's control channel (tests/e2e); never in the shipped program.
void InstallTestHooks(fltk::FltkBackend& backend);
}  // namespace quillark
#endif

int main(int argc, char** argv) {
  using namespace quillark;
  // A malformed drive table would make every path wrong, and a current folder on no drive would take the work
  // folder as a bare host folder: refuse to start, before any window exists.
  try {
    DriveTable();
    GetCurrentDir();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillark: %s\n", e.what());
    return 2;
  }
  SetCommandLine(argc, argv);

  // The window system.
  if (!fltk::FltkBackend::OpenDisplay()) {
    std::fprintf(stderr,
                 "quillark: no X display (DISPLAY is unset or cannot be opened); "
                 "run it on a desktop or under xvfb-run\n");
    return 2;
  }
  fltk::FltkBackend backend;
  SetBackend(&backend);
  TPngImage icon;
  icon.LoadFromBytes(Resource("icon"), "icon");
  backend.SetIcon(icon.ToRaster());

  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  Application->SetTitle("Instalator pakietów CAD");
  Application->CreateForm(Form1);
#ifdef QUILLARK_TEST_HOOKS
  InstallTestHooks(backend);
#endif
  Application->Run();
  Application->DestroyForms();
  SetBackend(nullptr);
  return 0;
}
