// The test build's control channel. Only the test variant of the program has it: start-up is held back
// (Timer1 is stopped), and a test drives the window's states by lines on standard input, each answered by one
// line on standard output once everything it changed has been drawn.
//
//   geometry               -> "L T W H": the window's place and client size on the screen
//   opaque                 -> "ok": TransparentColor off
//   buttons                -> "ok": Close and Install in their normal state
//   closedisable           -> "ok": Close in its disabled state
//   visible NAME           -> "1" or "0"
//   diffpoint A B          -> "X Y": a point where pictures A and B, drawn on the window's white, differ
//   pixel NAME X Y         -> "RRGGBB": that picture's pixel at (X, Y), drawn on the window's white
//   sync                   -> "ok"
//   start                  -> "ok": Timer1 runs again, so that start-up follows about a second later
//   raise TEXT             -> "ok": an event handler raises an error with this text just after the answer, so
//                             that the application shows it in its message box
//   text Edit1             -> "[TEXT]": the destination field's text
//   text strFolder         -> "[TEXT]": the folder last confirmed in the folder chooser
//   bounds Edit1           -> "L T W H": its place on the client area
//   textwidth NAME TEXT    -> "W": the width of TEXT in the font of control NAME (StaticText1, InfoLabel)
//   dialog                 -> the open folder dialog's state (DialogState in fltk_dialog_probe.h)
//   dialogentries          -> the lines of its list (DialogEntries)
//   dialogtexts            -> its own words, on view or hidden (DialogTexts)
//   dialogpoint WHAT       -> "X Y": a screen point on a part of the open folder dialog (DialogPoint)
//   xerror                 -> "ok": a request that the X server refuses (freeing a pixmap that is not there)
//   stopat N POINT         -> "ok": the program stops itself (SIGSTOP) when it meets the checkpoint named
//                             POINT (common/checkpoint.h) for the N-th time from now on, so that a test can
//                             cut it there with SIGKILL
//
// The channel is served from the toolkit's loop, so also while the folder dialog runs its own.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "common/checkpoint.h"
#include "common/error.h"
#include "platform/fltk/fltk_backend.h"
#include "platform/vcl/timer.h"
#include "tests/e2e/fltk_dialog_probe.h"
#include "tests/e2e/fltk_font_probe.h"
#include "window/main.h"
// Xlib's macros (None, Bool, Status, ...) would break the headers above.
// clang-format off
#include <FL/x.H>
// clang-format on

namespace quillark {

namespace {

// The checkpoint that "stopat" waits for, and how many more times it is still to be met.
std::string stop_point;
long stop_countdown = 0;

void StopAtCheckpoint(std::string_view name) {
  if (stop_countdown > 0 && name == stop_point && --stop_countdown == 0) raise(SIGSTOP);
}

TImage* PictureNamed(const std::string& name) {
  std::map<std::string, TImage*> pictures = {
      {"bnCloseNormal", &Form1->bnCloseNormal},     {"bnCloseHover", &Form1->bnCloseHover},
      {"bnCloseDisable", &Form1->bnCloseDisable},   {"bnInstallNormal", &Form1->bnInstallNormal},
      {"bnInstallHover", &Form1->bnInstallHover},   {"bnInstallDisable", &Form1->bnInstallDisable},
      {"bnInstallActive", &Form1->bnInstallActive}, {"MasterError", &Form1->MasterError},
  };
  auto it = pictures.find(name);
  return it == pictures.end() ? nullptr : it->second;
}

// The picture's pixel at (x, y) of its own size, blended over white.
uint32_t PixelOnWhite(const TImage& image, int x, int y) {
  Raster r = image.Picture().Graphic()->ToRaster();
  const uint8_t* p = &r.rgba[(static_cast<size_t>(y) * r.width + x) * 4];
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) out = (out << 8) | static_cast<uint32_t>((p[k] * p[3] + 255 * (255 - p[3]) + 127) / 255);
  return out;
}

std::string Answer(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  char buf[64];
  if (command == "geometry") {
    std::snprintf(buf, sizeof buf, "%d %d %d %d", Form1->Left(), Form1->Top(), Form1->ClientWidth(),
                  Form1->ClientHeight());
    return buf;
  }
  if (command == "opaque") {
    Form1->SetTransparentColor(false);
    return "ok";
  }
  if (command == "buttons") {
    Form1->bnCloseSetEnable();
    Form1->bnInstallSetEnable();
    return "ok";
  }
  if (command == "closedisable") {
    Form1->bnCloseSetDisable();
    return "ok";
  }
  if (command == "sync") return "ok";
  if (command == "start") {
    Form1->Timer1.SetEnabled(true);
    return "ok";
  }
  if (command == "xerror") {
    XFreePixmap(fl_display, 1);
    return "ok";
  }
  if (command == "stopat") {
    in >> stop_countdown;
    std::getline(in >> std::ws, stop_point);  // a name may hold blanks
    SetCheckpointHandler(&StopAtCheckpoint);
    return stop_countdown > 0 ? "ok" : "error: stopat needs a count above 0";
  }
  if (command == "raise") {
    std::string text;  // the rest of the line
    std::getline(in >> std::ws, text);
    static TTimer raiser(nullptr, "raiser");
    raiser.SetEnabled(false);
    raiser.SetInterval(1);
    raiser.SetOnTimer([text](TObject*) {
      raiser.SetEnabled(false);
      throw MakeError(ErrorKind::kIo, "", text);
    });
    raiser.SetEnabled(true);
    return "ok";
  }
  if (command == "textwidth") {
    std::string name, text;
    in >> name;
    std::getline(in >> std::ws, text);
    const TControl* control = name == "StaticText1" ? static_cast<TControl*>(&Form1->StaticText1)
                              : name == "InfoLabel" ? static_cast<TControl*>(&Form1->InfoLabel)
                                                    : nullptr;
    if (control == nullptr) return "error: no text control " + name;
    return std::to_string(e2e::TextWidth(control->Font(), text));
  }
  if (command == "dialog") return e2e::DialogState();
  if (command == "dialogentries") return e2e::DialogEntries();
  if (command == "dialogtexts") return e2e::DialogTexts();
  if (command == "dialogpoint") {
    std::string what;  // the rest of the line: a name may hold blanks
    std::getline(in >> std::ws, what);
    return e2e::DialogPoint(what);
  }
  std::string name;
  in >> name;
  if (name == "Edit1" && command == "text") return "[" + Form1->Edit1.Text() + "]";
  if (name == "strFolder" && command == "text") return "[" + Form1->strFolder + "]";
  if (name == "Edit1" && command == "bounds") {
    const TEdit& e = Form1->Edit1;
    std::snprintf(buf, sizeof buf, "%d %d %d %d", e.Left(), e.Top(), e.Width(), e.Height());
    return buf;
  }
  TImage* image = PictureNamed(name);
  if (image == nullptr) return "error: no picture " + name;
  if (command == "visible") return image->Visible() ? "1" : "0";
  if (image->Picture().Graphic() == nullptr) return "error: " + name + " has no picture";
  if (command == "pixel") {
    int x = 0, y = 0;
    in >> x >> y;
    std::snprintf(buf, sizeof buf, "%06X", PixelOnWhite(*image, x, y));
    return buf;
  }
  if (command == "diffpoint") {
    std::string other_name;
    in >> other_name;
    TImage* other = PictureNamed(other_name);
    if (other == nullptr || other->Picture().Graphic() == nullptr) return "error: no picture " + other_name;
    // From the middle outwards, so that the point lies well inside both pictures.
    int w = image->Picture().Width(), h = image->Picture().Height();
    for (int dy = 0; dy < h / 2; ++dy) {
      for (int x = w / 4; x < w * 3 / 4; ++x) {
        for (int y : {h / 2 - dy, h / 2 + dy}) {
          if (PixelOnWhite(*image, x, y) != PixelOnWhite(*other, x, y)) {
            std::snprintf(buf, sizeof buf, "%d %d", x, y);
            return buf;
          }
        }
      }
    }
    return "error: the pictures are alike";
  }
  return "error: unknown command " + command;
}

}  // namespace

void InstallTestHooks(fltk::FltkBackend& backend) {
  Form1->Timer1.SetEnabled(false);
  auto pending = std::make_shared<std::string>();
  backend.WatchInput(STDIN_FILENO, [&backend, pending] {
    char chunk[512];
    ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
      // The test is gone: so is the window.
      Form1->Close();
      return;
    }
    pending->append(chunk, static_cast<size_t>(n));
    for (size_t end; (end = pending->find('\n')) != std::string::npos;) {
      std::string line = pending->substr(0, end);
      pending->erase(0, end + 1);
      std::string answer;
      Application->Dispatch([&] { answer = Answer(line); });
      backend.FlushNow();
      std::printf("%s\n", answer.c_str());
      std::fflush(stdout);
    }
  });
}

}  // namespace quillark
