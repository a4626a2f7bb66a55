// TForm: a top-level window holding controls. It keeps the stacking order (the order of InsertControl, controls
// with windows of their own above the others), moves anchored controls when its client size changes, and
// decides which picture the pointer is over.
//
// Pointer rule: the picture under the pointer is the topmost TImage that is visible, enabled and contains the
// pointer's position (client coordinates); disabled pictures let the pointer through to what lies below. When
// that picture changes, the old one gets OnMouseLeave and then the new one OnMouseEnter, and the cursor becomes
// the new picture's (crDefault over none). The look-up runs on every pointer move and again after every change of
// a control's visibility, enabled state or place and of the form's place, size or see-through colour, so a
// picture shown under a resting pointer is entered, and one hidden under it is left, without the pointer moving.
// Those look-ups first ask the backend where the pointer is (Backend::PointerState): the window may have moved
// under a pointer that did not. A click goes to the picture under the pointer after that look-up.
//
// A window system reports the pointer between events, never inside one: a handler that switches pictures under a
// resting pointer must not see enter and leave events half-way through its own work. So while the application
// dispatches a handler, changes only mark the look-up as pending; it runs, as an event of its own, once the
// outermost handler has returned (TApplication::Dispatch calls FlushPendingHover). Outside any handler (a test
// driving the components directly) it runs at once.
#ifndef QUILLARK_PLATFORM_VCL_FORM_H_
#define QUILLARK_PLATFORM_VCL_FORM_H_

#include <string>
#include <vector>

#include "platform/vcl/backend.h"
#include "platform/vcl/control.h"

namespace quillark {

class TImage;

class TForm : public TComponent {
 public:
  explicit TForm(std::string name);
  ~TForm() override;

  // Puts `control` on the form above every control inserted before it. REQUIRES: not on a form yet; it
  // outlives its time on the form (a control leaves its form when destroyed).
  void InsertControl(TControl& control);
  void RemoveControl(TControl& control);
  // Bottom to top, as inserted (windowed controls are drawn above the rest whatever their place here).
  const std::vector<TControl*>& Controls() const { return controls_; }

  // Outer bounds on the screen; the client area is the outer size less the frame (Backend::FrameSize).
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v);
  void SetTop(int v);
  // Resizing keeps the top-left corner where it is.
  void SetWidth(int v);
  void SetHeight(int v);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int v) { SetWidth(v + Frame().Width); }
  void SetClientHeight(int v) { SetHeight(v + Frame().Height); }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  // A new style keeps the outer size, so the client area shrinks or grows by the frame.
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);
  // While on, every pixel of TransparentColorValue is see-through and lets clicks through.
  bool TransparentColor() const { return transparent_color_; }
  void SetTransparentColor(bool v);
  TColor TransparentColorValue() const { return transparent_color_value_; }
  void SetTransparentColorValue(TColor c);
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }

  bool Visible() const { return visible_; }
  // Shows the window through the backend.
  void Show();
  // Closes the window; closing the application's main form ends its message loop.
  void Close();
  bool Closed() const { return closed_; }

  // Runs OnCreate through the application's dispatcher; TApplication::CreateForm calls it last.
  void DoCreate();
  TNotifyEvent OnCreate;

  // Entry point for the backend: the window system asks to close the window (the window manager's close
  // request, a frame's close box). Closes it as Close does, through the dispatcher.
  void CloseRequest();

  // Entry points for the backend, in client coordinates; handlers run through the dispatcher.
  void PointerMove(int x, int y);
  void PointerLeft();
  void PointerClick(int x, int y);

  // The picture the pointer is over, or nullptr.
  TImage* HoveredImage() const { return hovered_; }
  // The topmost visible, enabled picture at (x, y), or nullptr.
  TImage* ImageAt(int x, int y) const;
  // Looks up the picture under the pointer again (see the rule above): at once outside a handler, else once the
  // running handler has returned. Controls call it after changes.
  void UpdateHover();
  // Runs the look-ups that handlers left pending, each through the dispatcher; called by the application when
  // its outermost handler returns.
  static void FlushPendingHover();

 private:
  TSize Frame() const;
  void ClientResized(int old_cw, int old_ch);
  // Takes the pointer's place from the backend, when it can tell.
  void RefreshPointer();
  // The look-up itself: sends leave and enter to the pictures concerned.
  void LookUpHover();

  std::vector<TControl*> controls_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::string caption_;
  TColor color_ = clBtnFace;
  TBorderStyle border_style_ = bsSingle;
  bool transparent_color_ = false;
  TColor transparent_color_value_ = clBlack;
  TFont font_;
  bool visible_ = false;
  bool closed_ = false;

  bool pointer_inside_ = false;
  int pointer_x_ = 0, pointer_y_ = 0;
  TImage* hovered_ = nullptr;
  bool hover_pending_ = false;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_FORM_H_
