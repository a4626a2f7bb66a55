// TApplication and TScreen, with the globals Application and Screen that the window's logic uses.
//
// The dispatcher: every event that reaches a component from the backend (a click, a pointer move, a key in the
// edit field, a timer tick) and the form's OnCreate run through Application->Dispatch. An exception that leaves
// the handler is shown in a message box with its text (the application's default exception handler), the rest of
// that handler does not run, and the loop goes on. Events fired by the program itself (OnChange inside
// TEdit::SetText, enter/leave after a visibility change) run inside the handler that caused them and pass their
// errors on to it.
#ifndef QUILLARK_PLATFORM_VCL_APPLICATION_H_
#define QUILLARK_PLATFORM_VCL_APPLICATION_H_

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/vcl/form.h"

namespace quillark {

class TApplication {
 public:
  TApplication() = default;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  void Initialize();
  bool MainFormOnTaskBar() const { return main_form_on_task_bar_; }
  void SetMainFormOnTaskBar(bool v) { main_form_on_task_bar_ = v; }
  // The title of message boxes and of the taskbar when no main form shows its own.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // Builds a form of type T (default-constructible, derived from TForm): `reference` is assigned before the
  // constructor runs, so code run by the construction reaches the form through it; OnCreate runs last, through
  // the dispatcher. The first form created becomes the main form. The application owns the form. When the
  // constructor raises, `reference` is reset to nullptr and the error passes on.
  template <class T>
  void CreateForm(T*& reference);

  // Shows the main form and runs the message loop until the main form closes.
  void Run();
  // Ends the message loop once the current event returns.
  void Terminate();
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return main_form_; }
  // The full Windows path of the running executable, or the one set by SetExeNameForTesting.
  std::string ExeName() const;
  // Makes ExeName return `windows_path` (a built test executable); an empty path goes back to the real one.
  void SetExeNameForTesting(std::string windows_path) { exe_name_override_ = std::move(windows_path); }

  // Runs `handler`; an exception that leaves it is shown by ShowException and not passed on. When the outermost
  // handler has returned, the pointer look-ups it left pending run (TForm::FlushPendingHover).
  void Dispatch(const std::function<void()>& handler);
  // True while a handler runs.
  bool Dispatching() const { return dispatch_depth_ > 0; }
  // The default exception handler: a message box with the error's text under the application's title.
  void ShowException(const std::string& text);

  // Destroys every form, newest first, and forgets the main form; for tests that build one form per case.
  void DestroyForms();

 private:
  void Adopt(std::unique_ptr<TForm> form);

  bool main_form_on_task_bar_ = false;
  std::string title_;
  std::string exe_name_override_;
  bool terminated_ = false;
  int dispatch_depth_ = 0;
  TForm* main_form_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
};

class TScreen {
 public:
  // The full size of the primary screen in pixels, from the backend.
  int Width() const;
  int Height() const;
};

extern TApplication* Application;
extern TScreen* Screen;

template <class T>
void TApplication::CreateForm(T*& reference) {
  static_assert(std::is_base_of_v<TForm, T>, "CreateForm builds forms");
  void* storage = ::operator new(sizeof(T));
  reference = static_cast<T*>(storage);
  T* form = nullptr;
  try {
    form = new (storage) T();
  } catch (...) {
    reference = nullptr;
    ::operator delete(storage);
    throw;
  }
  Adopt(std::unique_ptr<TForm>(form));
  form->DoCreate();
}

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_APPLICATION_H_
