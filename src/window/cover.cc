// setCover: a JPEG file from the work folder becomes the window's background, and the window takes its size;
// a picture too large for the screen is scaled to 65 % of the screen width and encoded again.
#include <cmath>

#include "platform/picture/bitmap.h"
#include "platform/picture/jpeg_image.h"
#include "platform/sys/sysutils.h"
#include "platform/sys/win_path.h"
#include "window/main.h"

namespace quillark {

namespace {

// Round of an extended-precision value: to the nearest integer, an exact half to the even one (the default
// rounding mode). long double is the x87 80-bit format here, whose 64-bit significand the sizes depend on:
// 1290 * 0.65 is 838.50000000000003 in it (839) but exactly 838.5 in double (838).
int32_t RoundExtended(long double v) { return static_cast<int32_t>(std::nearbyintl(v)); }

}  // namespace

void TForm1::setCover(const std::string& cover) {
  if (!FileExists(cover)) return;

  bool center = false;
  TJPEGImage jpg;
  // Pictures read host files; the cover's name is a Windows path like every path of the logic, and the
  // picture's errors name it so.
  jpg.LoadFromFile(HostPath(cover).value_or(cover), cover);
  info(2, "JPG: [" + IntToStr(jpg.Width()) + "x" + IntToStr(jpg.Height()) + "]");

  // The frame, taken once: unchanged by the resizing below.
  const int32_t FormClientWidth = Width() - ClientWidth();
  const int32_t FormClientHeight = Height() - ClientHeight();
  info(2, "FormBorder: [" + IntToStr(FormClientWidth) + "x" + IntToStr(FormClientHeight) + "]");

  int32_t scaleWidth = 0;
  int32_t scaleHeight = 0;
  if (jpg.Width() + FormClientWidth <= Screen->Width() &&
      jpg.Height() + FormClientHeight <= Screen->Height()) {
    scaleWidth = jpg.Width() + FormClientWidth;
    scaleHeight = jpg.Height() + FormClientHeight;
    if (Width() != scaleWidth || Height() != scaleHeight) {
      center = true;
      SetWidth(scaleWidth);
      SetHeight(scaleHeight);
      info(2, "Nowy Form: [" + IntToStr(Width()) + "x" + IntToStr(Height()) + "]");
    }
  } else {
    info(2, "Reskalujemy okładkę do małego ekranu : [" + IntToStr(Screen->Width()) + "x" +
                IntToStr(Screen->Height()) + "]");
    const double scale = 0.65;
    jpg.DIBNeeded();
    scaleWidth = RoundExtended(static_cast<long double>(Screen->Width()) * scale);
    scaleHeight = RoundExtended(static_cast<long double>(scaleWidth) / jpg.Width() * jpg.Height());
    info(2, "scaleWidth x scaleHeight : [" + IntToStr(scaleWidth) + "x" + IntToStr(scaleHeight) + "]");
    center = scaleWidth + FormClientWidth != Width() || scaleHeight + FormClientHeight != Height();
    // Set in every scaled call, also when the size stays.
    SetWidth(scaleWidth + FormClientWidth);
    SetHeight(scaleHeight + FormClientHeight);
    info(2, "Form: [" + IntToStr(Width()) + "x" + IntToStr(Height()) + "]");
    info(2, "FormClient: [" + IntToStr(FormClientWidth) + "x" + IntToStr(FormClientHeight) + "]");

    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(ClientWidth(), ClientHeight());
    bitmap.Canvas().StretchDraw(Rect(0, 0, ClientWidth(), ClientHeight()), jpg);
    jpg.Assign(bitmap);
  }
  info(2, "Pic  [" + IntToStr(jpg.Width()) + " x " + IntToStr(jpg.Height()) + "]");

  BG.SetWidth(ClientWidth());
  BG.SetHeight(ClientHeight());
  // Encodes only the scaled pixels; a fitted picture keeps the file's own JPEG data.
  jpg.JPEGNeeded();
  // A fitted picture is decoded here, inside the handler, so that a file the decoder refuses is reported like
  // any error of this call (and BG keeps its picture), not when the window is next painted.
  jpg.DIBNeeded();
  BG.Picture().Assign(jpg);
  BG.SetStretch(false);
  BG.SetVisible(true);
  info(2, "BG.Picture  [" + IntToStr(BG.Picture().Width()) + " x " + IntToStr(BG.Picture().Height()) + "]");

  if (center) CenterForm();
}

}  // namespace quillark
