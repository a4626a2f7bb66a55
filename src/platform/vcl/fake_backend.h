// A backend with no display: it records what a real window would have been asked to do, and lets tests (and
// the program, until a real window is installed) drive timers and dialogs.
#ifndef QUILLARK_PLATFORM_VCL_FAKE_BACKEND_H_
#define QUILLARK_PLATFORM_VCL_FAKE_BACKEND_H_

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/backend.h"

namespace quillark {

class FakeBackend : public Backend {
 public:
  FakeBackend() = default;

  // --- set by tests
  void SetScreenSize(int width, int height) { screen_ = {width, height}; }
  void SetFrameSize(TBorderStyle style, int width, int height) { frames_[style] = {width, height}; }
  // The answer of the next open dialog: a full file name (confirmed) or nullopt (cancelled). Dialogs without a
  // queued answer are cancelled.
  void QueueDialogAnswer(std::optional<std::string> file_name) { dialog_answers_.push_back(std::move(file_name)); }
  // What PointerState answers from now on, for every form; nullopt (the default): it cannot tell.
  void SetPointerState(std::optional<TPointerState> state) { pointer_ = state; }

  // --- driving
  // Fires every running timer once, in the order they were started. False when none was running.
  bool FireTimers();
  // Fires `timer` when it is running; false otherwise.
  bool FireTimer(TTimer& timer);
  bool TimerRunning(const TTimer& timer) const;

  // --- recorded
  struct MessageBoxCall {
    std::string title;
    std::string text;
  };
  const std::vector<MessageBoxCall>& MessageBoxes() const { return message_boxes_; }
  // Immediate repaints asked for `gauge`.
  int RepaintCount(const TGauge& gauge) const;
  int InvalidateCount(const TControl& control) const;
  const std::vector<std::pair<TForm*, FormChange>>& FormChanges() const { return form_changes_; }
  const std::vector<OpenDialogRequest>& Dialogs() const { return dialogs_; }
  const std::vector<int>& HiddenDialogControls() const { return hidden_dialog_controls_; }
  TCursor CurrentCursor() const { return cursor_; }
  const std::vector<TForm*>& ShownForms() const { return shown_forms_; }
  const std::vector<TForm*>& ClosedForms() const { return closed_forms_; }
  bool QuitRequested() const { return quit_; }
  // Forgets what was recorded (not the screen, frames, queued answers or running timers).
  void ClearRecords();

  // --- Backend
  void ShowForm(TForm& form) override;
  void CloseForm(TForm& form) override;
  // Headless loop: fires the running timers round by round until Quit, until none runs, or after 1000 rounds.
  void RunLoop() override;
  void Quit() override { quit_ = true; }
  void Invalidate(TControl& control) override { ++invalidates_[&control]; }
  void RepaintNow(TGauge& gauge) override { ++repaints_[&gauge]; }
  void FormChanged(TForm& form, FormChange what) override { form_changes_.emplace_back(&form, what); }
  void SetCursor(TCursor cursor) override { cursor_ = cursor; }
  std::optional<TPointerState> PointerState(const TForm& /*form*/) override { return pointer_; }
  void StartTimer(TTimer& timer, int interval_ms) override;
  void StopTimer(TTimer& timer) override;
  void MessageBox(const std::string& title, const std::string& text) override {
    message_boxes_.push_back({title, text});
  }
  std::optional<std::string> RunOpenDialog(const OpenDialogRequest& request) override;
  void HideDialogControl(int control_id) override { hidden_dialog_controls_.push_back(control_id); }
  TSize ScreenSize() override { return screen_; }
  TSize FrameSize(TBorderStyle style) override;

 private:
  TSize screen_{1920, 1080};
  std::map<TBorderStyle, TSize> frames_;
  std::deque<std::optional<std::string>> dialog_answers_;
  std::optional<TPointerState> pointer_;
  std::vector<TTimer*> timers_;  // running, in start order

  std::vector<MessageBoxCall> message_boxes_;
  std::map<const TGauge*, int> repaints_;
  std::map<const TControl*, int> invalidates_;
  std::vector<std::pair<TForm*, FormChange>> form_changes_;
  std::vector<OpenDialogRequest> dialogs_;
  std::vector<int> hidden_dialog_controls_;
  TCursor cursor_ = crDefault;
  std::vector<TForm*> shown_forms_;
  std::vector<TForm*> closed_forms_;
  bool quit_ = false;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_FAKE_BACKEND_H_
