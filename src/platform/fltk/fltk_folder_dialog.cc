#include "platform/fltk/fltk_folder_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>

#include "common/error.h"
#include "platform/sys/win_path.h"

namespace quillark::fltk {

namespace {

// The chooser keeps its widgets private; they are found in its window's widget tree by their kind.
template <class W>
W* FindWidget(Fl_Group& group) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* child = group.child(i);
    if (auto* found = dynamic_cast<W*>(child)) return found;
    if (auto* inner = child->as_group()) {
      if (W* found = FindWidget<W>(*inner)) return found;
    }
  }
  return nullptr;
}

}  // namespace

FolderDialog::FolderDialog(const OpenDialogRequest& request) : file_name_(request.file_name) {
  std::string start = HostPath(request.initial_dir).value_or("/");
  chooser_ = std::make_unique<Fl_File_Chooser>(start.c_str(), "*", Fl_File_Chooser::DIRECTORY,
                                               request.title.c_str());
  chooser_->preview(0);
}

FolderDialog::~FolderDialog() {
  if (chooser_->shown()) chooser_->hide();
}

void FolderDialog::Show() {
  chooser_->show();
  // The window shown last is first in FLTK's list.
  window_ = Fl::first_window();
}

Fl_Window* FolderDialog::window() const { return chooser_->shown() ? window_ : nullptr; }

std::optional<std::string> FolderDialog::Wait() {
  while (chooser_->shown()) Fl::wait();
  const char* chosen = chooser_->value();
  if (chosen == nullptr) return std::nullopt;
  std::string folder = chosen;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::optional<std::string> windows = WindowsPath(folder);
  if (!windows) throw MakeError(ErrorKind::kNotFound, folder, "the folder lies on no drive");
  std::string answer = *windows;
  if (answer.empty() || answer.back() != '\\') answer += '\\';
  return answer + (file_name_.empty() ? "*." : file_name_);
}

void FolderDialog::HideControl(Fl_Window& dialog, int control_id) {
  Fl_Widget* target = nullptr;
  bool label_only = false;
  switch (control_id) {
    case kFileTypeList:
    case kFileTypeLabel:
      target = FindWidget<Fl_Choice>(dialog);
      label_only = control_id == kFileTypeLabel;
      break;
    case kFileNameCombo:
    case kFileNameEdit:
    case kFileNameLabel:
      target = FindWidget<Fl_File_Input>(dialog);
      label_only = control_id == kFileNameLabel;
      break;
    default:
      return;
  }
  if (target == nullptr) return;
  // FLTK draws a label beside its widget: the label goes on its own, or with the widget.
  if (label_only) {
    target->label(nullptr);
  } else {
    target->hide();
  }
  dialog.redraw();
}

}  // namespace quillark::fltk
