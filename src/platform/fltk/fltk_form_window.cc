#include "platform/fltk/fltk_form_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fltk/fltk_backend.h"
#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_memo.h"
#include "platform/fltk/fltk_title.h"
#include "platform/vcl/image.h"
#include "platform/vcl/std_controls.h"

namespace quillark::fltk {

namespace {

constexpr double kSpinSeconds = 1.0 / 12;  // one turn a second
constexpr int kSpinDots = 12;

Rect Bounds(const TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }
Rect NativeBounds(const Fl_Widget& w) { return {w.x(), w.y(), w.w(), w.h()}; }

// The destination field: FLTK's input with the grey hint of an empty field, reporting edits and clicks.
class HintInput : public Fl_Input {
 public:
  explicit HintInput(TEdit& edit) : Fl_Input(0, 0, 1, 1), edit_(edit) {
    box(FL_BORDER_BOX);  // flat border
    when(FL_WHEN_CHANGED);
    callback(OnChanged, this);
  }

  void Sync() {
    if (edit_.Text() != value()) value(edit_.Text().c_str());
    textfont(FlFontFor(edit_.Font()));
    textsize(edit_.Font().Height);
    if (edit_.Enabled()) {
      activate();
    } else {
      deactivate();
    }
    redraw();
  }

  void draw() override {
    Fl_Input::draw();
    if (size() != 0 || edit_.TextHint().empty()) return;
    fl_push_clip(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()), h() - Fl::box_dh(box()));
    fl_font(textfont(), textsize());
    fl_color(fl_rgb_color(0x80, 0x80, 0x80));
    fl_draw(edit_.TextHint().c_str(), x() + Fl::box_dx(box()) + 3, y(), w(), h(), FL_ALIGN_LEFT, nullptr, 0);
    fl_pop_clip();
  }

  int handle(int event) override {
    int used = Fl_Input::handle(event);
    if (event == FL_RELEASE && Fl::event_button() == FL_LEFT_MOUSE) edit_.UserClick();
    return used;
  }

 private:
  static void OnChanged(Fl_Widget* /*w*/, void* self) { static_cast<HintInput*>(self)->Changed(); }
  void Changed() { edit_.UserEdit(value()); }

  TEdit& edit_;
};

// A caption on its own background; its width follows the caption.
class StaticTextBox : public Fl_Widget {
 public:
  explicit StaticTextBox(TStaticText& text) : Fl_Widget(0, 0, 1, 1), text_(text) { box(FL_FLAT_BOX); }

  void Sync() {
    color(FlColorFor(text_.Color()));
    int width = text_.Width();
    if (text_.AutoSize()) {
      fl_font(FlFontFor(text_.Font()), text_.Font().Height);
      width = static_cast<int>(std::ceil(fl_width(text_.Caption().c_str()))) + 2;
    }
    resize(text_.Left(), text_.Top(), width, text_.Height());
    redraw();
  }

  void draw() override {
    draw_box();
    fl_font(FlFontFor(text_.Font()), text_.Font().Height);
    fl_color(FlColorFor(text_.Font().Color));
    // No '@' symbols: the caption is shown as written.
    fl_draw(text_.Caption().c_str(), x() + 1, y(), w() - 1, h(), FL_ALIGN_LEFT | FL_ALIGN_CLIP, nullptr, 0);
  }

 private:
  TStaticText& text_;
};

}  // namespace

FormWindow::FormWindow(TForm& form) : Fl_Window(0, 0, 1, 1), form_(form) {
  const Rect bounds = ServerBounds(form.Left(), form.Top(), form.ClientWidth(), form.ClientHeight());
  resize(bounds.x, bounds.y, bounds.w, bounds.h);
  resizable(nullptr);  // the components place every control; FLTK must not move them
  callback(OnWindowCallback, this);
  box(FL_NO_BOX);
  border(form.BorderStyle() != bsNone);
  SyncCaption();
  begin();
  for (TControl* c : form.Controls()) {
    Fl_Widget* native = nullptr;
    if (auto* edit = dynamic_cast<TEdit*>(c)) {
      native = new HintInput(*edit);
    } else if (auto* text = dynamic_cast<TStaticText*>(c)) {
      native = new StaticTextBox(*text);
    } else if (auto* memo = dynamic_cast<TMemo*>(c)) {
      native = new MemoView(*memo);
    }
    if (native != nullptr) natives_[c] = native;
  }
  end();
  for (auto& [control, native] : natives_) ControlChanged(*control);
  pending_ = Client();
}

FormWindow::~FormWindow() {
  Fl::remove_timeout(SpinTick, this);
  if (offscreen_ != 0) fl_delete_offscreen(offscreen_);
}

void FormWindow::OnWindowCallback(Fl_Widget* /*w*/, void* self) {
  // FLTK calls a window's callback for Escape and for the window manager's close request, and by default
  // hides the window, which would leave the program running without one. The form binds no key, so Escape
  // does nothing; a close request closes the form, which ends the program when it is the main one.
  if (Fl::event() == FL_CLOSE) static_cast<FormWindow*>(self)->form_.CloseRequest();
}

void FormWindow::SyncBounds() {
  const Rect bounds = ServerBounds(form_.Left(), form_.Top(), form_.ClientWidth(), form_.ClientHeight());
  resize(bounds.x, bounds.y, bounds.w, bounds.h);
  pending_ = Client();
  redraw();
  if (form_.TransparentColor() && shown()) Render(Client());
}

void FormWindow::SyncBorder() {
  bool framed = form_.BorderStyle() != bsNone;
  if (framed == (border() != 0)) return;
  // Most window managers take a new frame only when the window is mapped again.
  bool was_shown = shown();
  if (was_shown) hide();
  border(framed);
  if (was_shown) show();
}

void FormWindow::SyncCaption() {
  copy_label(form_.Caption().c_str());
  FixTitleProperties(*this);
}

void FormWindow::SyncTransparency() {
  pending_ = Client();
  redraw();
  if (!shown()) return;
  if (form_.TransparentColor()) {
    Render(Client());
  } else if (shaped_) {
    XShapeCombineMask(fl_display, fl_xid(this), ShapeBounding, 0, 0, None, ShapeSet);
    XShapeCombineMask(fl_display, fl_xid(this), ShapeInput, 0, 0, None, ShapeSet);
    shaped_ = false;
  }
}

void FormWindow::ControlChanged(TControl& control) {
  auto it = natives_.find(&control);
  if (it != natives_.end()) {
    Fl_Widget* native = it->second;
    const Rect before = NativeBounds(*native);
    const bool was_visible = native->visible() != 0;
    if (auto* input = dynamic_cast<HintInput*>(native)) {
      input->resize(control.Left(), control.Top(), control.Width(), control.Height());
      input->Sync();
    } else if (auto* text = dynamic_cast<StaticTextBox*>(native)) {
      text->Sync();
    } else if (auto* memo = dynamic_cast<MemoView*>(native)) {
      memo->resize(control.Left(), control.Top(), control.Width(), control.Height());
      memo->Sync();
    }
    if (control.Visible() && form_.Visible()) {
      native->show();
    } else {
      native->hide();
    }
    if (NativeBounds(*native) == before && (native->visible() != 0) == was_visible) {
      // Only its own pixels changed (the memo took a line): nothing else needs drawing again, unless those
      // pixels shape the see-through window.
      if (form_.TransparentColor() && was_visible) Damage(before);
      return;
    }
  }
  if (auto* image = dynamic_cast<TImage*>(&control)) pictures_.erase(image);
  if (dynamic_cast<TActivityIndicator*>(&control) != nullptr) UpdateSpinTimer();
  // Everything drawn by the window is rendered again: controls overlap, and a native widget that came or went
  // changes the window's shape.
  pending_ = Client();
  redraw();
}

void FormWindow::RepaintGaugeNow(TGauge& gauge) {
  if (!shown()) return;
  Rect r = Bounds(gauge).Intersect(Client());
  if (r.Empty()) return;
  Render(r);
  make_current();
  fl_copy_offscreen(r.x, r.y, r.w, r.h, offscreen_, r.x, r.y);
  XFlush(fl_display);
}

bool FormWindow::NativeAt(int x, int y) const {
  for (const auto& [control, native] : natives_) {
    if (native->visible() && Rect{native->x(), native->y(), native->w(), native->h()}.Contains(x, y)) return true;
  }
  return false;
}

void FormWindow::PointerEvent(int event) {
  // A modal dialog of ours is open: the window takes no input.
  if (Fl::modal() != nullptr && Fl::modal() != this) return;
  int x = Fl::event_x(), y = Fl::event_y();
  switch (event) {
    case FL_ENTER:
    case FL_MOVE:
    case FL_DRAG:
      // Over a native widget no picture is under the pointer.
      if (NativeAt(x, y)) {
        form_.PointerLeft();
      } else {
        form_.PointerMove(x, y);
      }
      break;
    case FL_LEAVE:
      form_.PointerLeft();
      break;
    case FL_PUSH:
      pressed_on_form_ = Fl::event_button() == FL_LEFT_MOUSE && !NativeAt(x, y);
      break;
    case FL_RELEASE:
      if (pressed_on_form_ && Fl::event_button() == FL_LEFT_MOUSE) {
        pressed_on_form_ = false;
        form_.PointerClick(x, y);
      }
      break;
    default:
      break;
  }
}

std::optional<TPointerState> FormWindow::PointerNow() const {
  if (Fl::modal() != nullptr && Fl::modal() != this) return std::nullopt;
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned buttons = 0;
  const Window xid = fl_xid(this);
  if (!XQueryPointer(fl_display, xid, &root, &child, &root_x, &root_y, &x, &y, &buttons))
    return TPointerState{};
  // The top-level window that holds the pointer, as the server routes input (shapes included), against the
  // one that holds this window: itself, or the frame a window manager put around it.
  Window under = 0;
  XQueryPointer(fl_display, root, &root, &under, &root_x, &root_y, &root_x, &root_y, &buttons);
  Window top = xid;
  for (;;) {
    Window tree_root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(fl_display, top, &tree_root, &parent, &children, &count)) break;
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == tree_root) break;
    top = parent;
  }
  const bool inside = under == top && Client().Contains(x, y) && !NativeAt(x, y);
  return TPointerState{inside, x, y};
}

void FormWindow::Damage(const Rect& r) {
  Rect c = r.Intersect(Client());
  if (c.Empty()) return;
  pending_ = pending_.Union(c);
  damage(FL_DAMAGE_ALL, c.x, c.y, c.w, c.h);
}

void FormWindow::show() {
  bool first = !shown();
  Fl_Window::show();
  if (first) {
    FixTitleProperties(*this);
    for (auto& [control, native] : natives_) ControlChanged(*control);
    // Shape the window at once, so that its first frame is already see-through.
    if (form_.TransparentColor()) Render(Client());
  }
  UpdateSpinTimer();
}

void FormWindow::hide() {
  Fl_Window::hide();
  shaped_ = false;  // the X window is gone, and its shape with it
  UpdateSpinTimer();
}

void FormWindow::draw() {
  if (form_.TransparentColor()) {
    // A control with a window of its own that redrew itself (the memo scrolled) reshapes the window there.
    for (const auto& [control, native] : natives_) {
      if (native->visible() && native->damage() != 0)
        pending_ = pending_.Union(NativeBounds(*native).Intersect(Client()));
    }
  }
  if (!pending_.Empty()) {
    const Rect region = pending_;
    pending_ = {};
    // The toolkit draws from its loop, outside every handler: an error here (memory for a picture) is shown
    // in the application's message box once the loop has control again, instead of ending the program.
    try {
      Render(region);
    } catch (const std::exception& e) {
      FltkBackend::ReportLater(e.what());
    }
  }
  if (offscreen_ == 0) return;
  if (damage() & ~FL_DAMAGE_CHILD) {
    fl_copy_offscreen(0, 0, w(), h(), offscreen_, 0, 0);
    for (int i = 0; i < children(); ++i) draw_child(*child(i));
  } else {
    for (int i = 0; i < children(); ++i) update_child(*child(i));
  }
}

void FormWindow::Render(const Rect& wanted) {
  if (offscreen_ == 0 || off_w_ != w() || off_h_ != h()) {
    if (offscreen_ != 0) fl_delete_offscreen(offscreen_);
    offscreen_ = fl_create_offscreen(w(), h());
    off_w_ = w();
    off_h_ = h();
    mask_.reset();
  }
  // A new pixmap holds nothing yet: it is rendered whole.
  Rect region = mask_ ? wanted.Intersect(Client()) : Client();
  if (!mask_) mask_ = std::make_unique<ShapeMask>(w(), h());
  if (region.Empty()) return;

  // Pictures first, blended in stacking order onto the window's colour; the form lays its pictures below its
  // gauge and labels, and its activity indicator lies above everything it draws.
  RgbFrame frame(region.w, region.h);
  frame.Fill({0, 0, region.w, region.h}, RgbOf(form_.Color()));
  for (TControl* c : form_.Controls()) {
    if (auto* image = dynamic_cast<TImage*>(c); image != nullptr && image->Visible()) {
      DrawPicture(frame, *image, region);
    }
  }

  fl_begin_offscreen(offscreen_);
  fl_draw_image(frame.data(), region.x, region.y, region.w, region.h, 3);
  fl_push_clip(region.x, region.y, region.w, region.h);
  for (TControl* c : form_.Controls()) {
    if (!c->Visible() || Bounds(*c).Intersect(region).Empty()) continue;
    if (auto* gauge = dynamic_cast<TGauge*>(c)) {
      DrawGauge(*gauge);
    } else if (dynamic_cast<TLabel*>(c) != nullptr) {
      DrawLabel(*c);
    }
  }
  if (form_.TransparentColor()) {
    // While see-through, the controls with windows of their own show only their pixels that are not the
    // transparent colour, like everything else: they are drawn here too, where the mask is taken from.
    for (TControl* c : form_.Controls()) {
      auto it = natives_.find(c);
      if (it == natives_.end() || !it->second->visible() ||
          NativeBounds(*it->second).Intersect(region).Empty())
        continue;
      Fl_Widget& native = *it->second;
      const uchar damage = native.damage();
      native.clear_damage(FL_DAMAGE_ALL);
      native.draw();
      native.clear_damage(damage);
    }
  }
  for (TControl* c : form_.Controls()) {
    if (auto* spinner = dynamic_cast<TActivityIndicator*>(c); spinner != nullptr && spinner->Visible()) {
      DrawSpinner(*spinner);
    }
  }
  fl_pop_clip();
  if (form_.TransparentColor()) {
    uchar* pixels = fl_read_image(nullptr, region.x, region.y, region.w, region.h);
    if (pixels != nullptr) {
      mask_->SetFromPixels(region, pixels, RgbOf(form_.TransparentColorValue()));
      delete[] pixels;
    }
  }
  fl_end_offscreen();

  if (form_.TransparentColor()) ApplyShape();
}

void FormWindow::DrawPicture(RgbFrame& frame, TImage& image, const Rect& region) {
  const TGraphic* graphic = image.Picture().Graphic();
  if (graphic == nullptr || graphic->Width() <= 0 || graphic->Height() <= 0) return;
  Rect control = Bounds(image);
  Rect place = PicturePlace(graphic->Width(), graphic->Height(), control,
                            {image.Stretch(), image.Center(), image.Proportional()});
  CachedPicture& cached = pictures_[&image];
  if (cached.graphic != graphic || cached.raster.width != place.w || cached.raster.height != place.h) {
    cached.graphic = graphic;
    cached.raster = ScaleRaster(graphic->ToRaster(), place.w, place.h);
  }
  Rect clip = control.Intersect(region);
  frame.Blend(cached.raster, place.x - region.x, place.y - region.y,
              {clip.x - region.x, clip.y - region.y, clip.w, clip.h});
}

void FormWindow::DrawGauge(const TGauge& gauge) {
  Rect r = Bounds(gauge);
  int percent = gauge.PercentDone();
  int filled = static_cast<int>(static_cast<long long>(r.w) * percent / 100);
  fl_rectf(r.x, r.y, filled, r.h, FlColorFor(gauge.ForeColor()));
  fl_rectf(r.x + filled, r.y, r.w - filled, r.h, FlColorFor(gauge.BackColor()));
  if (gauge.Border()) {
    fl_color(FL_BLACK);
    fl_rect(r.x, r.y, r.w, r.h);
  }
  if (gauge.ShowText()) {
    std::string text = std::to_string(percent) + "%";
    fl_font(FlFontFor(gauge.Font()), gauge.Font().Height);
    fl_color(FlColorFor(gauge.Font().Color));
    fl_draw(text.c_str(), r.x, r.y, r.w, r.h, FL_ALIGN_CENTER, nullptr, 0);
  }
}

void FormWindow::DrawLabel(const TControl& control) {
  const auto& label = static_cast<const TLabel&>(control);
  if (label.Caption().empty()) return;
  fl_font(FlFontFor(label.Font()), label.Font().Height);
  int width = label.AutoSize() ? static_cast<int>(std::ceil(fl_width(label.Caption().c_str()))) : label.Width();
  int height = std::max(label.Height(), fl_height());
  if (!label.Transparent()) fl_rectf(label.Left(), label.Top(), width, height, FlColorFor(label.Color()));
  fl_color(FlColorFor(label.Font().Color));
  // One line from the label's top-left corner; an auto-sized label is as wide as its text.
  fl_draw(label.Caption().c_str(), label.Left(), label.Top() + fl_height() - fl_descent());
}

void FormWindow::DrawSpinner(const TActivityIndicator& indicator) {
  if (!indicator.Animate()) return;
  Rect r = Bounds(indicator);
  int size = std::min(r.w, r.h);
  int dot = std::max(size / 8, 3);
  double radius = (size - dot) / 2.0;
  double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
  for (int i = 0; i < kSpinDots; ++i) {
    // The newest dot is darkest; older ones fade towards a light grey, never to the window's white.
    int age = ((spin_step_ - i) % kSpinDots + kSpinDots) % kSpinDots;
    auto shade = static_cast<uchar>(0x30 + age * (0xD0 - 0x30) / (kSpinDots - 1));
    double angle = 2 * M_PI * i / kSpinDots - M_PI / 2;
    int x = static_cast<int>(std::lround(cx + radius * std::cos(angle) - dot / 2.0));
    int y = static_cast<int>(std::lround(cy + radius * std::sin(angle) - dot / 2.0));
    fl_color(fl_rgb_color(shade, shade, shade));
    fl_pie(x, y, dot, dot, 0, 360);
  }
}

void FormWindow::ApplyShape() {
  if (!shown() || !mask_) return;
  Window xid = fl_xid(this);
  Pixmap bitmap = XCreateBitmapFromData(fl_display, xid, reinterpret_cast<const char*>(mask_->data()),
                                        static_cast<unsigned>(mask_->width()), static_cast<unsigned>(mask_->height()));
  XShapeCombineMask(fl_display, xid, ShapeBounding, 0, 0, bitmap, ShapeSet);
  XShapeCombineMask(fl_display, xid, ShapeInput, 0, 0, bitmap, ShapeSet);
  XFreePixmap(fl_display, bitmap);
  shaped_ = true;
}

void FormWindow::UpdateSpinTimer() {
  bool turning = false;
  if (shown()) {
    for (TControl* c : form_.Controls()) {
      auto* spinner = dynamic_cast<TActivityIndicator*>(c);
      if (spinner != nullptr && spinner->Visible() && spinner->Animate()) turning = true;
    }
  }
  if (turning == spinning_) return;
  spinning_ = turning;
  if (turning) {
    Fl::add_timeout(kSpinSeconds, SpinTick, this);
  } else {
    Fl::remove_timeout(SpinTick, this);
  }
}

void FormWindow::SpinTick(void* self) {
  auto* window = static_cast<FormWindow*>(self);
  Fl::repeat_timeout(kSpinSeconds, SpinTick, self);
  window->spin_step_ = (window->spin_step_ + 1) % kSpinDots;
  for (TControl* c : window->form_.Controls()) {
    if (dynamic_cast<TActivityIndicator*>(c) != nullptr) window->Damage(Bounds(*c));
  }
}

}  // namespace quillark::fltk
