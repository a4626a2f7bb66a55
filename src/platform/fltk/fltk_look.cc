#include "platform/fltk/fltk_look.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <deque>
#include <map>
#include <utility>

#include "platform/sys/sysutils.h"

namespace quillark::fltk {

namespace {

// Where Debian's fonts-wine puts the free Windows faces it ships, metric-compatible with the originals.
constexpr const char* kWineFontFolder = "/usr/share/wine/fonts/";

// The files of fonts-wine that carry a family the components may name.
struct WineFace {
  const char* family;
  const char* files[2];
};
constexpr WineFace kWineFaces[] = {
    {"tahoma", {"tahoma.ttf", "tahomabd.ttf"}},
};

bool Listed(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool listed = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return listed;
}

// Adds the fonts-wine files of `family` to this program's fonts; false when there are none.
bool AddWineFace(const std::string& family) {
  bool added = false;
  for (const WineFace& face : kWineFaces) {
    if (face.family != LowerCase(family)) continue;
    for (const char* file : face.files) {
      const std::string path = std::string(kWineFontFolder) + file;
      struct stat st;
      if (::stat(path.c_str(), &st) == 0 &&
          FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue) {
        added = true;
      }
    }
  }
  return added;
}

}  // namespace

bool FontFamilyAvailable(const std::string& family) {
  static std::map<std::string, bool> known;
  const std::string key = LowerCase(family);
  auto it = known.find(key);
  if (it != known.end()) return it->second;
  const bool available = !family.empty() && (Listed(family) || (AddWineFace(family) && Listed(family)));
  known.emplace(key, available);
  return available;
}

Fl_Font FlFontFor(const TFont& font) {
  // FLTK keeps the name's pointer: the names live as long as the program.
  static std::deque<std::string> names;
  static std::map<std::pair<std::string, bool>, Fl_Font> slots;
  static Fl_Font next_free = FL_FREE_FONT;
  const auto key = std::make_pair(LowerCase(font.Name), font.Bold);
  auto it = slots.find(key);
  if (it != slots.end()) return it->second;
  Fl_Font f = font.Bold ? FL_HELVETICA_BOLD : FL_HELVETICA;
  if (FontFamilyAvailable(font.Name)) {
    // FLTK's names start with the style: ' ' regular, 'B' bold.
    names.push_back((font.Bold ? "B" : " ") + font.Name);
    f = next_free++;
    Fl::set_font(f, names.back().c_str());
  }
  slots.emplace(key, f);
  return f;
}

uint32_t RgbOf(TColor color) {
  auto c = static_cast<uint32_t>(ColorToRGB(color));
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

Fl_Color FlColorFor(TColor color) {
  const uint32_t rgb = RgbOf(color);
  return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8), static_cast<uchar>(rgb));
}

}  // namespace quillark::fltk
