#include "platform/fltk/fltk_folder_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Return_Button.H>

#include <functional>
#include <vector>

#include "platform/fltk/fltk_folder_place.h"
#include "platform/sys/sysutils.h"

namespace quillark::fltk {

namespace {

// The dialog's own words.
constexpr const char* kLookIn = "Szukaj w:";
constexpr const char* kUpTip = "Poziom wyżej";
constexpr const char* kComputer = "Komputer";  // the path box at the drives
constexpr const char* kFileName = "Nazwa pliku:";
constexpr const char* kFileTypes = "Pliki typu:";
constexpr const char* kConfirm = "Wybierz";
constexpr const char* kCancel = "Anuluj";
std::string DriveLabel(const std::string& drive) { return "Dysk lokalny (" + drive + ")"; }

// The answer's name part when the file-name box holds no plain name.
constexpr const char* kAnyName = "*.";

// Layout, in pixels: a row of the path, the list, two rows of the file controls.
constexpr int kWidth = 560, kHeight = 400;
constexpr int kMargin = 10, kGap = 10, kRowH = 25;
constexpr int kLabelW = 90, kButtonW = 100, kUpW = 35;
constexpr int kListTop = kMargin + kRowH + kGap;
constexpr int kNameTop = kHeight - kMargin - kRowH - 5 - kRowH, kTypesTop = kHeight - kMargin - kRowH;

const char* const kFolderXpm[] = {
    "16 16 4 1",        "  c None",         ". c #8C6A1C",      "+ c #F2C94C",      "@ c #E3B23C",
    "                ", "                ", " .....          ", " .@@@.......... ", " .++++++++++++. ",
    " .++++++++++++. ", " .++++++++++++. ", " .++++++++++++. ", " .++++++++++++. ", " .++++++++++++. ",
    " .++++++++++++. ", " .++++++++++++. ", " .++++++++++++. ", " .............. ", "                ",
    "                ",
};
const char* const kDriveXpm[] = {
    "16 16 4 1",        "  c None",         ". c #505050",      "+ c #C8C8C8",      "@ c #30C030",
    "                ", "                ", "                ", "                ", "                ",
    " .............. ", " .++++++++++++. ", " .++++++++++++. ", " .++++++++++++. ", " .++++++++++++. ",
    " .+++++++++@@+. ", " .............. ", "                ", "                ", "                ",
    "                ",
};

// A plain file name: one that cannot move the answer's folder part.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// The entries of a filter "description|mask|description|mask..." as the type list shows them; a filter
// without "|" is its own description.
std::vector<std::string> FilterDescriptions(const std::string& filter) {
  std::vector<std::string> parts = SplitString(filter, "|");
  if (parts.size() < 2) return parts;
  std::vector<std::string> out;
  for (size_t i = 0; i < parts.size(); i += 2) out.push_back(parts[i]);
  return out;
}

// The folder list: Return goes to the dialog (the browser would select its top line), and a double click
// opens the entry once the button is released, so that no drag selects a line of the list that replaced it.
class FolderList : public Fl_Hold_Browser {
 public:
  FolderList(int x, int y, int w, int h, std::function<void(int line)> open)
      : Fl_Hold_Browser(x, y, w, h), open_(std::move(open)) {
    format_char(0);  // names are shown as they are, "@" included
    column_char(0);
    callback([](Fl_Widget*, void*) {});  // a selection alone does nothing
  }

  int handle(int event) override {
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) return 0;
    if (event == FL_PUSH) {
      // A double click counts on a line only, not on the scroll bar beside it.
      int x, y, w, h;
      bbox(x, y, w, h);
      void* item = Fl::event_inside(x, y, w, h) ? find_item(Fl::event_y()) : nullptr;
      int handled = Fl_Hold_Browser::handle(event);
      open_pending_ = Fl::event_clicks() > 0 && item != nullptr && item == selection();
      return handled;
    }
    if (event == FL_RELEASE && open_pending_) {
      int handled = Fl_Hold_Browser::handle(event);
      open_pending_ = false;
      // The next click starts afresh, as it lands on the list that replaced this one.
      Fl::event_is_click(0);
      if (value() > 0) open_(value());
      return handled;
    }
    return Fl_Hold_Browser::handle(event);
  }

 private:
  std::function<void(int)> open_;
  bool open_pending_ = false;
};

}  // namespace

class FolderDialog::Window : public Fl_Double_Window {
 public:
  explicit Window(const OpenDialogRequest& request)
      : Fl_Double_Window(kWidth, kHeight),
        place_(FolderPlace::Open(request.initial_dir)),
        folder_icon_(kFolderXpm),
        drive_icon_(kDriveXpm) {
    copy_label(request.title.c_str());
    set_modal();

    auto* top = new Fl_Group(kMargin, kMargin, kWidth - 2 * kMargin, kRowH);
    path_ =
        new Fl_Output(kMargin + kLabelW, kMargin, kWidth - 2 * kMargin - kLabelW - kUpW - 5, kRowH, kLookIn);
    up_ = new Fl_Button(kWidth - kMargin - kUpW, kMargin, kUpW, kRowH, "@8->");
    up_->tooltip(kUpTip);
    up_->callback(OnUp, this);
    top->resizable(path_);
    top->end();

    list_ = new FolderList(kMargin, kListTop, kWidth - 2 * kMargin, kNameTop - kGap - kListTop,
                           [this](int line) { Open(line); });

    auto* name_row = new Fl_Group(kMargin, kNameTop, kWidth - 2 * kMargin, kRowH);
    name_label_ = new Fl_Box(kMargin, kNameTop, kLabelW, kRowH, kFileName);
    name_label_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    name_ =
        new Fl_Input(kMargin + kLabelW, kNameTop, kWidth - 2 * kMargin - kLabelW - kButtonW - kGap, kRowH);
    name_->value(request.file_name.c_str());
    confirm_ = new Fl_Return_Button(kWidth - kMargin - kButtonW, kNameTop, kButtonW, kRowH, kConfirm);
    confirm_->callback(OnConfirm, this);
    name_row->resizable(name_);
    name_row->end();

    auto* types_row = new Fl_Group(kMargin, kTypesTop, kWidth - 2 * kMargin, kRowH);
    types_label_ = new Fl_Box(kMargin, kTypesTop, kLabelW, kRowH, kFileTypes);
    types_label_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    types_ =
        new Fl_Choice(kMargin + kLabelW, kTypesTop, kWidth - 2 * kMargin - kLabelW - kButtonW - kGap, kRowH);
    for (const std::string& description : FilterDescriptions(request.filter)) {
      // replace() takes the text as it is; add() would read "/", "&" and "_" in it.
      int index = types_->add("x");
      types_->replace(index, description.c_str());
    }
    if (types_->size() > 1) types_->value(0);
    cancel_ = new Fl_Button(kWidth - kMargin - kButtonW, kTypesTop, kButtonW, kRowH, kCancel);
    cancel_->callback(OnCancel, this);
    types_row->resizable(types_);
    types_row->end();
    end();

    // Escape and the window manager's close request come here.
    callback(OnCancel, this);
    if (request.enable_sizing) {
      resizable(list_);
      size_range(kWidth * 3 / 4, kHeight * 3 / 4);
    }
    position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
    Refresh();
  }

  const std::optional<std::string>& answer() const { return answer_; }

  void Hide(int control_id) {
    Fl_Widget* target = nullptr;
    switch (control_id) {
      case kFileTypeList:
        target = types_;
        break;
      case kFileTypeLabel:
        target = types_label_;
        break;
      case kFileNameCombo:
      case kFileNameEdit:
        target = name_;
        break;
      case kFileNameLabel:
        target = name_label_;
        break;
      default:
        return;
    }
    target->hide();
    redraw();
  }

  void FocusList() { list_->take_focus(); }

  int handle(int event) override {
    // Keys that neither the focused control nor its groups took.
    if (event == FL_KEYBOARD) {
      switch (Fl::event_key()) {
        case FL_Enter:
        case FL_KP_Enter:
          if (Fl::focus() != name_ && list_->value() > 0) {
            Open(list_->value());
          } else {
            Confirm();
          }
          return 1;
        case FL_BackSpace:
          Up();
          return 1;
        default:
          break;
      }
    }
    return Fl_Double_Window::handle(event);
  }

 private:
  static void OnUp(Fl_Widget*, void* self) { static_cast<Window*>(self)->Up(); }
  static void OnConfirm(Fl_Widget*, void* self) { static_cast<Window*>(self)->Confirm(); }
  static void OnCancel(Fl_Widget*, void* self) { static_cast<Window*>(self)->Cancel(); }

  // Shows the place: its path, its entries with none selected, and which buttons work there.
  void Refresh() {
    entries_ = place_.Entries();
    path_->value(place_.AtDrives() ? kComputer : place_.Path().c_str());
    list_->clear();
    for (const std::string& entry : entries_) {
      list_->add(place_.AtDrives() ? DriveLabel(entry).c_str() : entry.c_str());
      list_->icon(list_->size(), place_.AtDrives() ? &drive_icon_ : &folder_icon_);
    }
    list_->topline(1);
    if (place_.AtDrives()) {
      up_->deactivate();
      confirm_->deactivate();
    } else {
      up_->activate();
      confirm_->activate();
    }
    redraw();
  }

  // Opens the entry on list line `line` (from 1). One that is gone meanwhile leaves the place, which is shown
  // afresh.
  void Open(int line) {
    if (line < 1 || line > static_cast<int>(entries_.size())) return;
    place_.Enter(entries_[line - 1]);
    Refresh();
  }

  void Up() {
    if (place_.Up()) Refresh();
  }

  void Confirm() {
    if (place_.AtDrives()) return;  // the drives are no folder
    const std::string name = name_->value();
    answer_ = place_.Path() + (IsPlainName(name) ? name : kAnyName);
    hide();
  }

  void Cancel() {
    answer_.reset();
    hide();
  }

  FolderPlace place_;
  std::vector<std::string> entries_;  // what the list shows, line by line
  std::optional<std::string> answer_;
  Fl_Pixmap folder_icon_;
  Fl_Pixmap drive_icon_;
  Fl_Output* path_;
  Fl_Button* up_;
  FolderList* list_;
  Fl_Box* name_label_;
  Fl_Input* name_;
  Fl_Return_Button* confirm_;
  Fl_Box* types_label_;
  Fl_Choice* types_;
  Fl_Button* cancel_;
};

FolderDialog::FolderDialog(const OpenDialogRequest& request) : window_(std::make_unique<Window>(request)) {}

FolderDialog::~FolderDialog() {
  if (window_->shown()) window_->hide();
}

void FolderDialog::Show() {
  window_->show();
  window_->FocusList();
}

std::optional<std::string> FolderDialog::Wait() {
  while (window_->shown()) Fl::wait();
  return window_->answer();
}

void FolderDialog::HideControl(int control_id) { window_->Hide(control_id); }

}  // namespace quillark::fltk
