// Small value types shared by every component: the root object, the notification event, colours, cursors,
// anchors, border styles and fonts. Names are the class library's, because the window's logic uses them.
#ifndef QUILLARK_PLATFORM_VCL_VCL_TYPES_H_
#define QUILLARK_PLATFORM_VCL_VCL_TYPES_H_

#include <cstdint>
#include <functional>
#include <string>

namespace quillark {

// Root of every component, so that an event can name its sender.
class TObject {
 public:
  virtual ~TObject() = default;
};

// An event handler; `Sender` is the component that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// 0x00BBGGRR for a plain colour. Values with the top byte 0xFF are system colours, resolved by ColorToRGB.
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);      // the system's window colour
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);  // the system's text colour
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);

// A system colour in the standard scheme as a plain 0x00BBGGRR colour; a plain colour unchanged.
TColor ColorToRGB(TColor color);

enum TCursor : int {
  crDefault = 0,
  crArrow = -2,
  crNo = -18,
  crHandPoint = -21,
};

// The client-area edges to which a control keeps its distance when its form is resized.
using TAnchors = unsigned;
inline constexpr TAnchors akLeft = 1;
inline constexpr TAnchors akTop = 2;
inline constexpr TAnchors akRight = 4;
inline constexpr TAnchors akBottom = 8;
inline constexpr TAnchors kAnchorsAll = akLeft | akTop | akRight | akBottom;

enum TBorderStyle { bsNone, bsSingle };

// A font as the real window draws it; only data here.
struct TFont {
  std::string Name = "Tahoma";
  int Height = 11;  // character height in pixels
  bool Bold = false;
  TColor Color = clWindowText;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_VCL_TYPES_H_
