/*
 * Holds the one application and screen that the globals point to, owns every form built through
 * CreateForm, and runs event handlers through Dispatch, which turns their exceptions into message
 * boxes.
 */
#include "platform/vcl/application.h"

#include "platform/sys/executable.h"
#include "platform/vcl/backend.h"
#include "platform/vcl/form.h"

namespace quillark {

namespace {

TApplication the_application;
TScreen the_screen;

}  // namespace

TApplication* Application = &the_application;
TScreen* Screen = &the_screen;

TApplication::~TApplication() { DestroyForms(); }

void TApplication::Initialize() { terminated_ = false; }

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  if (main_form_ == nullptr) main_form_ = form.get();
  forms_.push_back(std::move(form));
}

void TApplication::Run() {
  if (main_form_ == nullptr || terminated_) return;
  main_form_->Show();
  // A Terminate that runs during Show leaves terminated_ set, and the loop is then not entered.
  if (!terminated_) GetBackend().RunLoop();
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  GetBackend().Quit();
}

std::string TApplication::ExeName() const {
  return exe_name_override_.empty() ? ExecutablePath() : exe_name_override_;
}

void TApplication::Dispatch(const std::function<void()>& handler) {
  // Nested dispatches only count up, so only the outermost one, when the count falls back to 0,
  // flushes the pending hover look-ups.
  ++dispatch_depth_;
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Unknown error");
  }
  if (--dispatch_depth_ == 0) TForm::FlushPendingHover();
}

void TApplication::ShowException(const std::string& text) { GetBackend().MessageBox(title_, text); }

void TApplication::DestroyForms() {
  // pop_back destroys the forms newest first, and resetting terminated_ lets a later Run start a
  // loop again.
  main_form_ = nullptr;
  while (!forms_.empty()) forms_.pop_back();
  terminated_ = false;
}

int TScreen::Width() const { return GetBackend().ScreenSize().Width; }
int TScreen::Height() const { return GetBackend().ScreenSize().Height; }

}  // namespace quillark
