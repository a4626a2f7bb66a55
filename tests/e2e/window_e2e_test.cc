// The real window on a display of its own: each test starts an Xvfb, maps a blue window of ours over the whole
// screen (the "window below"), starts the test variant of the program in a temporary folder and drives it
// through its control channel, the pointer (xdotool) and screenshots (XGetImage of the root window).
// gtest before Xlib, whose macros (None, Bool, ...) would break its headers.
#include <gtest/gtest.h>

#include "tests/e2e/hooked_program.h"
#include "tests/e2e/x_session.h"

// clang-format off
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
// clang-format on

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quillark::e2e {
namespace {

constexpr unsigned long kBelowColor = 0x0000FF;

// A cursor as the server shows it at the pointer.
struct PointerShape {
  int width = 0, height = 0, xhot = 0, yhot = 0;
  std::vector<unsigned long> pixels;
  bool operator==(const PointerShape&) const = default;
};

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(x_.Start(), "");
    // The window below, blue and as large as the screen, recording clicks.
    below_ = x_.MapBelow(kBelowColor, ButtonPressMask);
    ASSERT_EQ(x_.Pixel(5, 5), kBelowColor);

    // The program, in a work folder of its own.
    ASSERT_FALSE(work_.path().empty());
    setenv("QUILLARK_DRIVES", ("C=" + work_.path().string()).c_str(), 1);
    std::vector<std::string> argv = {QUILLARK_TEST_PROGRAM};
    for (const std::string& a : Arguments()) argv.push_back(a);
    ASSERT_TRUE(program_.Start(argv, work_.path().string()));

    std::istringstream geometry(Ask("geometry"));
    geometry >> window_.x >> window_.y >> window_.w >> window_.h;
    ASSERT_GT(window_.w, 0) << "no window";
  }

  // The program's command line after its name.
  virtual std::vector<std::string> Arguments() const { return {}; }

  std::string Ask(const std::string& command) { return program_.Ask(command); }

  // A pixel of the window's client area.
  unsigned long WindowPixel(int x, int y) { return x_.Pixel(window_.x + x, window_.y + y); }

  void MovePointer(int client_x, int client_y) { x_.MovePointer(window_.x + client_x, window_.y + client_y); }

  bool BelowGotClick() {
    XEvent event;
    return WaitFor([&] { return XCheckWindowEvent(x_.display(), below_, ButtonPressMask, &event) == True; },
                   3);
  }

  unsigned long PictureColor(const std::string& name, int x, int y) {
    return std::stoul(Ask("pixel " + name + " " + std::to_string(x) + " " + std::to_string(y)), nullptr, 16);
  }

  PointerShape CursorNow() {
    PointerShape shape;
    if (XFixesCursorImage* image = XFixesGetCursorImage(x_.display())) {
      shape = {image->width, image->height, image->xhot, image->yhot,
               std::vector<unsigned long>(image->pixels, image->pixels + image->width * image->height)};
      XFree(image);
    }
    return shape;
  }

  // The shape of `cursor`, shown over the window below, off the program's window.
  PointerShape ShapeOf(Cursor cursor) {
    XDefineCursor(x_.display(), below_, cursor);
    XSync(x_.display(), False);
    x_.MovePointer(5, 5);
    PointerShape shape;
    WaitFor([&] { return !(shape = CursorNow()).pixels.empty(); });
    XUndefineCursor(x_.display(), below_);
    return shape;
  }

  // In this order, so that the program ends before its folder and its display go.
  XSession x_;
  TempDir work_{"quillark_e2e_"};
  HookedProgram program_;
  Window below_ = 0;
  Rect window_{};
};

// The form's layout: the activity indicator, and a white spot far from every control.
constexpr Rect kIndicator{503, 228, 64, 64};
constexpr int kWhiteX = 250, kWhiteY = 250;

TEST_F(RealWindowTest, FirstFrameIsSeeThroughButForTheIndicator) {
  // Every white pixel shows the window below; samples over the whole client area, off the indicator.
  for (int y = 2; y < window_.h; y += 37) {
    for (int x = 2; x < window_.w; x += 41) {
      bool on_indicator = x >= kIndicator.x && x < kIndicator.x + kIndicator.w && y >= kIndicator.y &&
                          y < kIndicator.y + kIndicator.h;
      if (!on_indicator) {
        ASSERT_EQ(WindowPixel(x, y), kBelowColor) << "at " << x << "," << y;
      }
    }
  }
  // The indicator's dots are drawn; it turns, so its pixels change.
  auto indicator_pixels = [&] {
    return x_.Pixels({window_.x + kIndicator.x, window_.y + kIndicator.y, kIndicator.w, kIndicator.h});
  };
  std::vector<unsigned long> first = indicator_pixels();
  int drawn = 0;
  for (unsigned long p : first) drawn += p != kBelowColor && p != 0xFFFFFF;
  EXPECT_GT(drawn, 50);
  EXPECT_TRUE(WaitFor([&] { return indicator_pixels() != first; }, 2)) << "the indicator does not turn";
}

// An error's message box: wrapped so that it fits on the screen, its button included; its title written into
// WM_NAME as X encodes text (Latin-1 here) and into _NET_WM_NAME as UTF-8; Return closes it, and the program
// goes on.
TEST_F(RealWindowTest, MessageBoxFitsTheScreenAndNamesItsTitleProperly) {
  const std::string title = "Instalator pakietów CAD";
  std::string text = "C:\\Users\\Jan\\Pobrane\\tmp\\" + std::string(300, 'x') + ".jpg:";
  for (int i = 0; i < 60; ++i) text += " słowo " + std::to_string(i);
  Ask("raise " + text);
  Window box = 0;
  ASSERT_TRUE(WaitFor([&] { return (box = x_.TopLevel(title)) != 0; }, 5)) << "no message box";
  Rect area{};
  ASSERT_TRUE(x_.ClientArea(box, area));
  EXPECT_GE(area.x, 0);
  EXPECT_GE(area.y, 0);
  EXPECT_LE(area.x + area.w, kScreenW);
  EXPECT_LE(area.y + area.h, kScreenH);
  EXPECT_GT(area.h, 100) << "the text is not wrapped";

  auto property = [&](const char* name, Atom& type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(x_.display(), box, XInternAtom(x_.display(), name, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
      value.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    return value;
  };
  Atom type = 0;
  EXPECT_EQ(property("WM_NAME", type), "Instalator pakiet\xF3w CAD");
  EXPECT_EQ(type, XA_STRING);
  EXPECT_EQ(property("_NET_WM_NAME", type), title);
  EXPECT_EQ(type, XInternAtom(x_.display(), "UTF8_STRING", False));

  XSetInputFocus(x_.display(), box, RevertToParent, CurrentTime);
  XSync(x_.display(), False);
  ASSERT_EQ(RunAndWait({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(WaitFor([&] { return x_.TopLevel(title) == 0; }, 5)) << "the box is still there";
  EXPECT_EQ(Ask("sync"), "ok");
}

// The width of `text` in Tahoma from the font files of fonts-wine at `pixels`, measured by Xft itself.
int TahomaWidth(Display* display, bool bold, double pixels, const std::string& text) {
  for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file));
  }
  XftFont* font = XftFontOpen(display, DefaultScreen(display), XFT_FAMILY, XftTypeString, "Tahoma",
                              XFT_WEIGHT, XftTypeInteger, bold ? XFT_WEIGHT_BOLD : XFT_WEIGHT_MEDIUM,
                              XFT_PIXEL_SIZE, XftTypeDouble, pixels, nullptr);
  if (font == nullptr) return -1;
  FcChar8* family = nullptr;
  const bool tahoma = FcPatternGetString(font->pattern, FC_FAMILY, 0, &family) == FcResultMatch &&
                      std::string(reinterpret_cast<const char*>(family)) == "Tahoma";
  XGlyphInfo extents{};
  XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(text.data()),
                     static_cast<int>(text.size()), &extents);
  XftFontClose(display, font);
  return tahoma ? extents.xOff : -1;
}

// The form names Tahoma, 11 pixels, and bold 12 pixels for the status label: with fonts-wine installed, those
// faces are what the window measures and draws with, and the destination field's caption takes the 230 pixels
// the form lays out for it (228 for the text, a pixel either side).
TEST_F(RealWindowTest, FormFontsAreTheTahomaOfFontsWine) {
  ASSERT_TRUE(std::ifstream("/usr/share/wine/fonts/tahoma.ttf").good() &&
              std::ifstream("/usr/share/wine/fonts/tahomabd.ttf").good())
      << "fonts-wine is not installed (scripts/setup.sh installs it)";
  const std::string caption = "Miejsce instalacji pakietu, zmień jeśli konieczne.";
  const int caption_width = std::stoi(Ask("textwidth StaticText1 " + caption));
  EXPECT_EQ(caption_width, TahomaWidth(x_.display(), false, 11, caption));
  EXPECT_NEAR(caption_width + 2, 230, 2);
  const std::string status = "Brak danych pakietu ! [packages.zip]";
  EXPECT_EQ(std::stoi(Ask("textwidth InfoLabel " + status)), TahomaWidth(x_.display(), true, 12, status));
}

// In debug mode the log memo is visible from the start; while the window is see-through, only its text,
// border and scroll bar show, and its white ground lets clicks through.
class DebugWindowTest : public RealWindowTest {
 protected:
  std::vector<std::string> Arguments() const override { return {"/d"}; }
};

TEST_F(DebugWindowTest, MemoShowsOnlyItsTextBorderAndScrollBarWhileSeeThrough) {
  constexpr Rect kMemo{397, 63, 635, 87};
  auto memo_pixels = [&](int x, int y, int w, int h) {
    return x_.Pixels({window_.x + kMemo.x + x, window_.y + kMemo.y + y, w, h});
  };
  auto count = [](const std::vector<unsigned long>& pixels, auto match) {
    int n = 0;
    for (unsigned long p : pixels) n += match(p);
    return n;
  };
  auto below = [](unsigned long p) { return p == kBelowColor; };
  auto dark = [](unsigned long p) {
    return (p >> 16 & 0xFF) < 0x80 && (p >> 8 & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
  };

  // Most of it is the window below; none of it is the memo's white.
  const std::vector<unsigned long> all = memo_pixels(0, 0, kMemo.w, kMemo.h);
  EXPECT_GT(count(all, below), kMemo.w * kMemo.h * 3 / 4);
  EXPECT_EQ(count(all, [](unsigned long p) { return p == 0xFFFFFF; }), 0);
  // The border all round, the scroll bar at the right, and the first lines' text in the top left.
  EXPECT_EQ(count(memo_pixels(0, 0, kMemo.w, 1), below), 0) << "top border";
  EXPECT_EQ(count(memo_pixels(0, 0, 1, kMemo.h), below), 0) << "left border";
  EXPECT_LT(count(memo_pixels(kMemo.w - 15, 1, 14, kMemo.h - 2), below), 14 * (kMemo.h - 2) / 10)
      << "scroll bar";
  EXPECT_GT(count(memo_pixels(1, 1, 200, 40), dark), 50) << "no text";

  // A click on its white reaches the window below.
  MovePointer(kMemo.x + 450, kMemo.y + 45);
  EXPECT_EQ(x_.WindowUnderPointer(), below_);
  x_.Click();
  EXPECT_TRUE(BelowGotClick());
}

TEST_F(RealWindowTest, ClickOnWhiteReachesTheWindowBelow) {
  MovePointer(kWhiteX, kWhiteY);
  EXPECT_EQ(x_.WindowUnderPointer(), below_);
  x_.Click();
  EXPECT_TRUE(BelowGotClick());
}

TEST_F(RealWindowTest, OpaqueOnceTransparentColorIsOff) {
  Ask("opaque");
  for (auto [x, y] : {std::pair{kWhiteX, kWhiteY}, {2, 2}, {window_.w - 3, window_.h - 3}}) {
    EXPECT_EQ(WindowPixel(x, y), 0xFFFFFFu) << "at " << x << "," << y;
  }
  MovePointer(kWhiteX, kWhiteY);
  EXPECT_NE(x_.WindowUnderPointer(), below_);
}

TEST_F(RealWindowTest, PointerEnteringAndLeavingAButtonSwitchesItsPicture) {
  Ask("opaque");
  Ask("buttons");
  struct Button {
    const char* normal;
    const char* hover;
    int left;  // the pictures' place on the form: left, 527, 151 x 50
  };
  for (const Button& b : {Button{"bnCloseNormal", "bnCloseHover", 874}, Button{"bnInstallNormal", "bnInstallHover", 698}}) {
    SCOPED_TRACE(b.normal);
    std::istringstream point(Ask(std::string("diffpoint ") + b.normal + " " + b.hover));
    int px = 0, py = 0;
    point >> px >> py;
    unsigned long normal = PictureColor(b.normal, px, py), hover = PictureColor(b.hover, px, py);
    auto shows = [&](unsigned long color) {
      return WaitFor([&] { return WindowPixel(b.left + px, 527 + py) == color; });
    };
    ASSERT_TRUE(shows(normal));

    // In, then off the window in one jump.
    MovePointer(b.left + 75, 527 + 25);
    EXPECT_TRUE(shows(hover));
    EXPECT_EQ(Ask(std::string("visible ") + b.hover), "1");
    x_.MovePointer(1, 1);
    EXPECT_TRUE(shows(normal));

    // In, then to a white spot of the window in one jump.
    MovePointer(b.left + 75, 527 + 25);
    EXPECT_TRUE(shows(hover));
    MovePointer(kWhiteX, kWhiteY);
    EXPECT_TRUE(shows(normal));
    EXPECT_EQ(Ask(std::string("visible ") + b.normal), "1");
  }
}

// The hand over the Normal and Hover pictures of both buttons, "not allowed" over the disabled Close, the
// window's own cursor on its white.
TEST_F(RealWindowTest, CursorFollowsThePictureUnderThePointer) {
  Ask("opaque");
  Ask("buttons");
  const PointerShape hand = ShapeOf(XCreateFontCursor(x_.display(), XC_hand2));
  const Cursor theme_no = XcursorLibraryLoadCursor(x_.display(), "not-allowed");
  const PointerShape no = theme_no != 0 ? ShapeOf(theme_no) : PointerShape{};
  MovePointer(kWhiteX, kWhiteY);
  PointerShape plain;
  ASSERT_TRUE(WaitFor([&] { return (plain = CursorNow()) != hand && !plain.pixels.empty(); }));
  auto shows = [&](const PointerShape& want) { return WaitFor([&] { return CursorNow() == want; }); };

  for (int left : {698, 874}) {
    MovePointer(left + 75, 527 + 25);
    EXPECT_TRUE(shows(hand)) << "over the button at " << left;
    MovePointer(kWhiteX, kWhiteY);
    EXPECT_TRUE(shows(plain));
  }
  Ask("closedisable");
  MovePointer(874 + 75, 527 + 25);
  EXPECT_TRUE(WaitFor([&] { return CursorNow() != hand && CursorNow() != plain; })) << "no other shape";
  if (theme_no != 0) {
    EXPECT_TRUE(shows(no)) << "not the theme's not-allowed shape";
  }
}

}  // namespace
}  // namespace quillark::e2e
