#include "platform/fltk/fltk_message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fltk/fltk_compose.h"
#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_title.h"

namespace quillark::fltk {

namespace {

constexpr int kMargin = 12;
constexpr int kSign = 32;  // the error sign's diameter
constexpr int kButtonW = 75, kButtonH = 24;
constexpr int kMinTextW = 120;

// The text's rows, drawn one under the other from the widget's top-left corner.
class TextRows : public Fl_Widget {
 public:
  TextRows(std::vector<std::string> rows, Fl_Font font, int size)
      : Fl_Widget(0, 0, 1, 1), rows_(std::move(rows)), font_(font), size_(size) {}

  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    fl_font(font_, size_);
    fl_color(FL_BLACK);
    int baseline = y() + fl_height() - fl_descent();
    for (const std::string& row : rows_) {
      if (baseline - fl_height() >= y() + h()) break;
      // Drawn as written: no '@' symbols, no '&' shortcuts.
      fl_draw(row.data(), static_cast<int>(row.size()), x(), baseline);
      baseline += fl_height();
    }
    fl_pop_clip();
  }

 private:
  std::vector<std::string> rows_;
  Fl_Font font_;
  int size_;
};

// `text` broken into rows no wider than `width` in the current font: at its line breaks, then by WrapRows.
std::vector<std::string> Rows(const std::string& text, int width) {
  std::vector<std::string> rows;
  std::string_view rest = text;
  const auto measure = [](std::string_view glyph) {
    return fl_width(glyph.data(), static_cast<int>(glyph.size()));
  };
  while (true) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<size_t> starts = WrapRows(line, width, measure);
    for (size_t i = 0; i < starts.size(); ++i) {
      const size_t stop = i + 1 < starts.size() ? starts[i + 1] : line.size();
      std::string row(line.substr(starts[i], stop - starts[i]));
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(std::move(row));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return rows;
}

void OnOk(Fl_Widget* /*button*/, void* window) { static_cast<Fl_Window*>(window)->hide(); }

}  // namespace

void RunMessageBox(const std::string& title, const std::string& text) {
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  const TFont look;  // the form's font
  const Fl_Font font = FlFontFor(look);
  fl_font(font, look.Height);

  // The widest text the box allows, then the rows and the width they take.
  const int text_left = kMargin + kSign + kMargin;
  const int max_text_w = std::max(sw * 3 / 4 - text_left - kMargin, kMinTextW);
  std::vector<std::string> rows = Rows(text, max_text_w);
  int text_w = 0;
  for (const std::string& row : rows) {
    text_w = std::max(text_w, static_cast<int>(fl_width(row.data(), static_cast<int>(row.size()))) + 1);
  }
  const int line_h = fl_height();
  const int chrome_h = kMargin + kMargin + kButtonH + kMargin;  // above the text, and the button's band
  int text_h = static_cast<int>(rows.size()) * line_h;
  text_h = std::min(text_h, std::max(sh - chrome_h, line_h));
  const int box_w = std::max(text_left + text_w + kMargin, kButtonW + 2 * kMargin);
  const int box_h = chrome_h + std::max(text_h, kSign);

  Fl_Window window(sx + (sw - box_w) / 2, sy + (sh - box_h) / 2, box_w, box_h);
  window.copy_label(title.c_str());
  window.set_modal();
  Fl_Box sign(kMargin, kMargin, kSign, kSign, "X");
  sign.box(FL_OVAL_BOX);
  sign.color(fl_rgb_color(0xD3, 0x2F, 0x2F));
  sign.labelcolor(FL_WHITE);
  sign.labelfont(FL_HELVETICA_BOLD);
  sign.labelsize(16);
  TextRows rows_widget(std::move(rows), font, look.Height);
  // A single row stands level with the sign's middle.
  const int text_top = text_h < kSign ? kMargin + (kSign - text_h) / 2 : kMargin;
  rows_widget.resize(text_left, text_top, box_w - text_left - kMargin, text_h);
  Fl_Return_Button ok((box_w - kButtonW) / 2, box_h - kMargin - kButtonH, kButtonW, kButtonH, "OK");
  ok.labelfont(font);
  ok.labelsize(look.Height);
  ok.callback(OnOk, &window);
  window.end();
  window.show();
  FixTitleProperties(window);
  while (window.shown()) Fl::wait();
  // The widgets, made after the window, go before it and leave it as they go.
}

}  // namespace quillark::fltk
