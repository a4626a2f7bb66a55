// One form on the screen. The pictures, the gauge, the labels and the activity indicator are drawn by the window
// itself, in stacking order, into an off-screen pixmap that is copied to the window; the edit field, the memo and
// the static text are FLTK widgets on top. Drawing everything that overlaps in one place avoids FLTK redrawing
// one widget over another, and deciding hover in the components avoids FLTK's enter/leave bookkeeping, which
// does not follow widgets that are hidden or shown.
//
// While the form's TransparentColor is on, the window is shaped (X SHAPE, bounding and input) to the pixels that
// are not the transparent colour, the FLTK widgets' own pixels included (they are drawn into the pixmap too
// then), so that the see-through parts also let clicks through to the window below.
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_FORM_WINDOW_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_FORM_WINDOW_H_

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <map>
#include <memory>
#include <optional>

#include "platform/fltk/fltk_compose.h"
#include "platform/vcl/form.h"
#include "platform/vcl/gauge.h"

namespace quillark {
class TImage;
class TActivityIndicator;
}  // namespace quillark

namespace quillark::fltk {

class FormWindow : public Fl_Window {
 public:
  explicit FormWindow(TForm& form);
  ~FormWindow() override;

  TForm& form() { return form_; }

  // Mirrors the form's state: place and size, frame, caption, transparency.
  void SyncBounds();
  void SyncBorder();
  void SyncCaption();
  void SyncTransparency();
  // `control` changed in a way that shows.
  void ControlChanged(TControl& control);
  // Draws the gauge at once, inside a running handler, without handling any event.
  void RepaintGaugeNow(TGauge& gauge);

  // Pointer events as FLTK delivers them to this window, before its widgets see them.
  void PointerEvent(int event);
  // Where the pointer is now, asked of the X server: inside only when the server routes it to this window (not
  // to a see-through part or to a window above) and it is not over one of the FLTK widgets. nullopt while a
  // modal dialog of ours holds the input. REQUIRES: shown.
  std::optional<TPointerState> PointerNow() const;

  void draw() override;
  void show() override;
  void hide() override;

 private:
  struct CachedPicture {
    const TGraphic* graphic = nullptr;  // what the raster was made from
    Raster raster;                      // at its drawn size
  };

  static void SpinTick(void* self);
  static void OnWindowCallback(Fl_Widget* w, void* self);

  Rect Client() const { return {0, 0, w(), h()}; }
  // Renders `region` of the client area into the off-screen pixmap and, while shaped, renews the mask there.
  void Render(const Rect& region);
  void DrawPicture(RgbFrame& frame, TImage& image, const Rect& region);
  void DrawGauge(const TGauge& gauge);
  void DrawLabel(const TControl& label);
  void DrawSpinner(const TActivityIndicator& indicator);
  void ApplyShape();
  void UpdateSpinTimer();
  bool NativeAt(int x, int y) const;
  void Damage(const Rect& r);

  TForm& form_;
  std::map<TControl*, Fl_Widget*> natives_;  // children of this window
  std::map<const TImage*, CachedPicture> pictures_;
  Fl_Offscreen offscreen_ = 0;
  int off_w_ = 0, off_h_ = 0;
  Rect pending_;  // needs rendering before the next copy
  std::unique_ptr<ShapeMask> mask_;
  bool shaped_ = false;
  int spin_step_ = 0;
  bool spinning_ = false;
  bool pressed_on_form_ = false;
};

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_FORM_WINDOW_H_
