#include "platform/fltk/fltk_settings.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace quillark::fltk {
namespace {

namespace fs = std::filesystem;

// FLTK writes its preference file when an option is first read; with the settings in memory the home folder
// stays as it was. (The folder dialog needs a display: its end-to-end test checks the home folder too.)
TEST(FltkSettings, NothingIsWrittenToTheHomeFolder) {
  std::string pattern = (fs::temp_directory_path() / "quillark_home_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path home = pattern;
  const std::string old_home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);

  KeepFltkSettingsInMemory();
  EXPECT_FALSE(Fl::option(Fl::OPTION_ARROW_FOCUS));
  EXPECT_TRUE(Fl::option(Fl::OPTION_VISIBLE_FOCUS));
  EXPECT_TRUE(Fl::option(Fl::OPTION_DND_TEXT));
  EXPECT_TRUE(Fl::option(Fl::OPTION_SHOW_TOOLTIPS));

  EXPECT_TRUE(fs::is_empty(home)) << "FLTK wrote under the home folder";
  setenv("HOME", old_home.c_str(), 1);
  fs::remove_all(home);
}

}  // namespace
}  // namespace quillark::fltk
