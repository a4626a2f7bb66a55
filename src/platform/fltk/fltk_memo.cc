/*
 * MemoView draws a TMemo's lines inside a flat border, wrapping each line at the text width
 * through WrapRows, with a vertical scroll bar child on the right. Sync takes the memo's colour
 * and scroll-bar choice and, when the line count changed, sets follow_end_ so that the next draw
 * shows the end. draw, handle and Scrolled each call SetFont first, because row counts depend on
 * FLTK's current font. What is shown is either EndView's view or top_line_ with no hidden rows,
 * and the scroll bar's value is a line index.
 */
#include "platform/fltk/fltk_memo.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/fltk/fltk_compose.h"
#include "platform/fltk/fltk_look.h"

namespace quillark::fltk {

namespace {

constexpr int kBorder = 1;  // the flat border's width
constexpr int kPadX = 2;    // between the border and the text
constexpr int kPadTop = 1;
constexpr int kWheelLines = 3;  // lines a wheel step scrolls

}  // namespace

MemoView::MemoView(TMemo& memo) : Fl_Group(0, 0, 10, 10), memo_(memo) {
  box(FL_BORDER_BOX);
  // Owned by the group, which deletes it.
  scrollbar_ = new Fl_Scrollbar(0, 0, 1, 1);
  scrollbar_->type(FL_VERTICAL);
  scrollbar_->callback(OnScroll, this);
  // Closes the group, so widgets made later are not added to it.
  end();
  resizable(nullptr);
}

void MemoView::resize(int x, int y, int w, int h) {
  // Not the group's resize, which would scale the scroll bar with the box.
  Fl_Widget::resize(x, y, w, h);
  const int bar = Fl::scrollbar_size();
  // The bar sits inside the right border over the full inner height, kept at least 1 pixel tall
  // when the box is 2 pixels high or less.
  scrollbar_->resize(x + w - kBorder - bar, y + kBorder, bar, std::max(h - 2 * kBorder, 1));
}

void MemoView::Sync() {
  color(FlColorFor(memo_.Color()));
  if (memo_.ScrollBars() == ssVertical) {
    scrollbar_->show();
  } else {
    scrollbar_->hide();
  }
  const int count = memo_.Lines().Count();
  // A changed count, whether up or down, returns to following the end; an unchanged count keeps
  // the position the user scrolled to.
  if (count != count_) {
    count_ = count;
    follow_end_ = true;
  }
  redraw();
}

void MemoView::SetFont() const { fl_font(FlFontFor(memo_.Font()), memo_.Font().Height); }

int MemoView::TextWidth() const {
  // The bar's width is taken off only while the bar is shown.
  const int bar = scrollbar_->visible() ? scrollbar_->w() : 0;
  return w() - 2 * kBorder - 2 * kPadX - bar;
}

int MemoView::VisibleRows() const {
  // Whole rows only, and at least one; for example h 100 and a line height of 16 give (100 - 2 -
  // 1) / 16 = 6. The inner max guards the division against a zero height.
  return std::max((h() - 2 * kBorder - kPadTop) / std::max(fl_height(), 1), 1);
}

std::vector<size_t> MemoView::RowStarts(std::string_view line) const {
  return WrapRows(line, TextWidth(), [](std::string_view glyph) {
    return fl_width(glyph.data(), static_cast<int>(glyph.size()));
  });
}

// Sums rows from the last line upward until they fill the view. For example, with 6 visible rows
// and last lines of 2, 3 and 4 rows, the sum reaches 9 at the third line from the end, which gives
// {count - 3, 3}. Only the lines that are walked are wrapped.
MemoView::View MemoView::EndView() const {
  const int visible = VisibleRows();
  const TStrings& lines = memo_.Lines();
  int rows = 0;
  for (int i = lines.Count() - 1; i >= 0; --i) {
    rows += static_cast<int>(RowStarts(lines[i]).size());
    // The rows beyond the visible count belong to line i and lie above the top.
    if (rows >= visible) return {i, rows - visible};
  }
  // Everything fits, so the view starts at the first line.
  return {0, 0};
}

void MemoView::UpdateScrollbar(const View& end) {
  const int first = follow_end_ ? end.first_line : top_line_;
  // When all the text fits, the bar shows a full slider and is disabled.
  if (end.first_line == 0 && end.hidden_rows == 0) {
    scrollbar_->value(0, 1, 0, 1);
    scrollbar_->deactivate();
  } else {
    // The last value shows the end.
    scrollbar_->value(first, count_ - end.first_line, 0, count_);
    scrollbar_->activate();
  }
}

void MemoView::draw() {
  SetFont();
  const View end = EndView();
  // A top line at or past the end's first line would leave empty space below the last line, so the
  // view follows the end instead.
  if (!follow_end_ && top_line_ >= end.first_line) follow_end_ = true;
  const View view = follow_end_ ? end : View{top_line_, 0};
  UpdateScrollbar(end);

  draw_box();
  const int line_h = fl_height(), width = TextWidth();
  const int left = x() + kBorder + kPadX, top = y() + kBorder + kPadTop;
  const int bottom = y() + h() - kBorder;
  fl_push_clip(x() + kBorder, y() + kBorder, width + 2 * kPadX, h() - 2 * kBorder);
  fl_color(FlColorFor(memo_.Font().Color));
  const TStrings& lines = memo_.Lines();
  // The first line's hidden rows start above the top edge.
  int row_y = top - view.hidden_rows * line_h;
  for (int i = view.first_line; i < lines.Count() && row_y < bottom; ++i) {
    const std::string_view line = lines[i];
    const std::vector<size_t> starts = RowStarts(line);
    for (size_t r = 0; r < starts.size() && row_y < bottom; ++r, row_y += line_h) {
      // Rows still above the top are skipped, but row_y keeps advancing.
      if (row_y + line_h <= top) continue;
      const size_t stop = r + 1 < starts.size() ? starts[r + 1] : line.size();
      // The baseline sits one descent above the row's bottom.
      fl_draw(line.data() + starts[r], static_cast<int>(stop - starts[r]), left,
              row_y + line_h - fl_descent());
    }
  }
  fl_pop_clip();
  // Fl_Group::draw is not called, so the child is drawn here.
  if (scrollbar_->visible()) draw_child(*scrollbar_);
}

int MemoView::handle(int event) {
  // Only vertical wheel steps over a memo holding lines are taken; anything else goes to the group
  // and its scroll bar.
  if (event == FL_MOUSEWHEEL && Fl::event_dy() != 0 && count_ > 0) {
    SetFont();
    const View end = EndView();
    const int first = follow_end_ ? end.first_line : top_line_;
    // For example, a first line of 10 and a step of 1 gives 13, which is capped at the end's first
    // line.
    top_line_ = std::clamp(first + kWheelLines * Fl::event_dy(), 0, end.first_line);
    follow_end_ = top_line_ >= end.first_line;
    redraw();
    return 1;
  }
  return Fl_Group::handle(event);
}

void MemoView::OnScroll(Fl_Widget* /*w*/, void* self) { static_cast<MemoView*>(self)->Scrolled(); }

void MemoView::Scrolled() {
  SetFont();
  // Negative values are raised to 0.
  top_line_ = std::max(scrollbar_->value(), 0);
  follow_end_ = top_line_ >= EndView().first_line;
  redraw();
}

}  // namespace quillark::fltk
