// The log memo on the screen: a read-only box of lines with a vertical scroll bar, lines wrapped at its
// width.
//
// It draws straight from the memo's own lines and never copies them: only the lines in view are measured and
// wrapped, when they are drawn, so a line added costs the same whether the memo holds ten lines or millions.
// The scroll bar moves by whole lines of the memo (a wrapped line is one step). Adding lines scrolls to the
// end, as the platform's memo does when lines are added.
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_MEMO_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_MEMO_H_

#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>

#include <string_view>
#include <utility>
#include <vector>

#include "platform/vcl/std_controls.h"

namespace quillark::fltk {

class MemoView : public Fl_Group {
 public:
  explicit MemoView(TMemo& memo);

  // Takes the memo's state (lines, font, scroll bar, colour); cheap, the work is left to draw().
  void Sync();

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

 private:
  // What is in view: the first line shown, and how many of its first rows lie above the top.
  struct View {
    int first_line = 0;
    int hidden_rows = 0;
  };

  static void OnScroll(Fl_Widget* w, void* self);
  void Scrolled();
  void SetFont() const;
  // Where `line` breaks into rows in the current font (WrapRows).
  std::vector<size_t> RowStarts(std::string_view line) const;
  int TextWidth() const;
  int VisibleRows() const;
  // The view that shows the last line at the bottom.
  View EndView() const;
  void UpdateScrollbar(const View& end);

  TMemo& memo_;
  Fl_Scrollbar* scrollbar_;  // a child of the group
  int count_ = 0;            // lines seen at the last Sync
  bool follow_end_ = true;   // the view keeps the last line at the bottom
  int top_line_ = 0;         // the first line shown while not following the end
};

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_MEMO_H_
