#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "platform/picture/bitmap.h"
#include "platform/picture/jpeg_image.h"
#include "platform/sys/win_path.h"
#include "platform/vcl/application.h"
#include "platform/vcl/fake_backend.h"
#include "tests/common/drive_sandbox.h"
#include "tests/platform/picture/jpeg_samples.h"
#include "window/main.h"

namespace quillark {
namespace {

using Lines = std::vector<std::string>;

// JPEG bytes of a flat w x h picture, through our own encoder.
std::vector<uint8_t> FlatJpeg(int w, int h) {
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  TJPEGImage jpg;
  jpg.Assign(bitmap);
  jpg.JPEGNeeded();
  return jpg.jpeg_data();
}

// A window in debug mode on a fake screen, with drive C: on a temporary folder.
class CoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("cover", std::vector<test_support::DriveSandbox::DriveFolder>{{'C', ""}}, "");
    root_ = sandbox_->root().string();
    SetBackend(&fake_);
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    log_level = 2;
    form_->InfoLabel.SetCaption("");  // as the creation leaves it
  }

  void TearDown() override {
    form_.reset();
    Form1 = nullptr;
    SetBackend(nullptr);
    sandbox_.reset();
  }

  // Writes the bytes as C:\<name> and returns that Windows path.
  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(root_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return "C:\\" + name;
  }

  void SetWindow(int w, int h) {
    form_->SetWidth(w);
    form_->SetHeight(h);
  }

  Lines Log() const { return form_->infoBox.Lines().Lines(); }

  const TJPEGImage& Shown() const {
    const auto* jpg = dynamic_cast<const TJPEGImage*>(form_->BG.Picture().Graphic());
    EXPECT_NE(jpg, nullptr);
    return *jpg;
  }

  std::optional<test_support::DriveSandbox> sandbox_;
  std::string root_;  // drive C:
  FakeBackend fake_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(CoverTest, LargePictureOnSmallScreenLogsEveryStep) {
  fake_.SetScreenSize(1366, 768);
  const std::vector<uint8_t> file = FlatJpeg(1920, 1080);
  form_->setCover(Put("install.jpg", file));

  EXPECT_EQ(Log(), (Lines{
                       "JPG: [1920x1080]",
                       "FormBorder: [0x0]",
                       "Reskalujemy okładkę do małego ekranu : [1366x768]",
                       "scaleWidth x scaleHeight : [888x500]",
                       "Form: [888x500]",
                       "FormClient: [0x0]",
                       "Pic  [888 x 500]",
                       "BG.Picture  [888 x 500]",
                       "Centrujemy  [ 239 - 134 ]",
                   }));
  EXPECT_EQ(form_->InfoLabel.Caption(), "") << "setCover never speaks to the user";
  EXPECT_EQ(form_->Width(), 888);
  EXPECT_EQ(form_->Height(), 500);
  EXPECT_EQ(form_->Left(), 239);
  EXPECT_EQ(form_->Top(), 134);
  EXPECT_TRUE(form_->BG.Visible());
  EXPECT_FALSE(form_->BG.Stretch());
  EXPECT_EQ(form_->BG.Width(), 888);
  EXPECT_EQ(form_->BG.Height(), 500);

  // The cover shows the scaled pixels encoded again, not the file.
  const TJPEGImage& shown = Shown();
  EXPECT_FALSE(shown.jpeg_data().empty());
  EXPECT_NE(shown.jpeg_data(), file);
  TJPEGImage reread;
  reread.LoadFromBytes(shown.jpeg_data(), "shown");
  EXPECT_EQ(reread.Width(), 888);
  EXPECT_EQ(reread.Height(), 500);
}

TEST_F(CoverTest, ScaledSizesRoundInExtendedPrecision) {
  struct Case {
    int screen_w, screen_h, pic_w, pic_h, want_w, want_h;
  };
  const Case cases[] = {
      {1290, 720, 1920, 1080, 839, 472},     // 838.5000...03: above the half in extended precision
      {1350, 768, 1920, 1080, 878, 494},     // 877.5000...03
      {1366, 768, 1920, 1080, 888, 500},     // height 499.5 goes to the even 500
      {1440, 900, 1920, 1080, 936, 526},     // height 526.5 goes to the even 526
      {1920, 1080, 1000, 1200, 1248, 1498},  // too high only: enlarged, and not tested again
  };
  for (const Case& c : cases) {
    fake_.SetScreenSize(c.screen_w, c.screen_h);
    SetWindow(1040, 585);
    form_->setCover(Put("cover.jpg", FlatJpeg(c.pic_w, c.pic_h)));
    EXPECT_EQ(form_->Width(), c.want_w) << c.screen_w << " " << c.pic_w << "x" << c.pic_h;
    EXPECT_EQ(form_->Height(), c.want_h) << c.screen_w << " " << c.pic_w << "x" << c.pic_h;
    EXPECT_EQ(Shown().Width(), c.want_w);
    EXPECT_EQ(Shown().Height(), c.want_h);
  }
}

TEST_F(CoverTest, FitTestCountsTheFrameAndEqualityFits) {
  fake_.SetScreenSize(1366, 768);
  fake_.SetFrameSize(bsSingle, 16, 39);
  struct Case {
    bool framed;
    int pic_w, pic_h;
    bool fits;
  };
  const Case cases[] = {
      {false, 1366, 768, true}, {false, 1367, 768, false}, {false, 1366, 769, false},
      {true, 1350, 729, true},  {true, 1351, 729, false},  {true, 1350, 730, false},
  };
  for (const Case& c : cases) {
    form_->SetBorderStyle(c.framed ? bsSingle : bsNone);
    SetWindow(1040 + (c.framed ? 16 : 0), 585 + (c.framed ? 39 : 0));
    form_->infoBox.Lines().Clear();
    const std::vector<uint8_t> file = FlatJpeg(c.pic_w, c.pic_h);
    form_->setCover(Put("cover.jpg", file));
    const std::string what =
        std::to_string(c.pic_w) + "x" + std::to_string(c.pic_h) + (c.framed ? " framed" : "");
    ASSERT_GE(Log().size(), 3u) << what;
    EXPECT_EQ(Log()[1], c.framed ? "FormBorder: [16x39]" : "FormBorder: [0x0]") << what;
    if (c.fits) {
      EXPECT_EQ(Log()[2], "Nowy Form: [" + std::to_string(c.pic_w + (c.framed ? 16 : 0)) + "x" +
                              std::to_string(c.pic_h + (c.framed ? 39 : 0)) + "]")
          << what;
      EXPECT_EQ(form_->ClientWidth(), c.pic_w) << what;
      EXPECT_EQ(form_->ClientHeight(), c.pic_h) << what;
      EXPECT_EQ(Shown().jpeg_data(), file) << what << ": a fitting picture is shown as the file has it";
    } else {
      EXPECT_EQ(Log()[2], "Reskalujemy okładkę do małego ekranu : [1366x768]") << what;
      EXPECT_EQ(Log()[5], c.framed ? "FormClient: [16x39]" : "FormClient: [0x0]") << what;
      EXPECT_EQ(form_->ClientWidth(), 888) << what;
      EXPECT_EQ(Shown().Width(), 888) << what << ": the picture takes the client size, not the outer one";
      EXPECT_NE(Shown().jpeg_data(), file) << what;
    }
    EXPECT_EQ(form_->BG.Width(), form_->ClientWidth()) << what;
    EXPECT_EQ(form_->BG.Height(), form_->ClientHeight()) << what;
  }
}

TEST_F(CoverTest, WindowAlreadyAtTargetSizeIsNotCentred) {
  fake_.SetScreenSize(1366, 768);
  form_->SetLeft(7);
  form_->SetTop(9);

  // Fitted: no resize, no "Nowy Form" line, no centring.
  SetWindow(800, 600);
  form_->setCover(Put("fit.jpg", FlatJpeg(800, 600)));
  EXPECT_EQ(Log(),
            (Lines{"JPG: [800x600]", "FormBorder: [0x0]", "Pic  [800 x 600]", "BG.Picture  [800 x 600]"}));
  EXPECT_EQ(form_->Left(), 7);
  EXPECT_EQ(form_->Top(), 9);

  // Scaled twice: the second call sets the same size again, scales and encodes again, and does not centre.
  const std::string big = Put("big.jpg", FlatJpeg(1920, 1080));
  form_->setCover(big);
  const int left = form_->Left(), top = form_->Top();
  form_->SetLeft(left + 3);
  form_->infoBox.Lines().Clear();
  form_->setCover(big);
  EXPECT_EQ(Log(), (Lines{"JPG: [1920x1080]", "FormBorder: [0x0]",
                          "Reskalujemy okładkę do małego ekranu : [1366x768]",
                          "scaleWidth x scaleHeight : [888x500]", "Form: [888x500]", "FormClient: [0x0]",
                          "Pic  [888 x 500]", "BG.Picture  [888 x 500]"}));
  EXPECT_EQ(form_->Left(), left + 3);
  EXPECT_EQ(form_->Top(), top);
  EXPECT_EQ(Shown().Width(), 888);
}

TEST_F(CoverTest, MissingFileDoesNothing) {
  form_->setCover("C:\\none.jpg");
  std::filesystem::create_directory(root_ + "/folder.jpg");
  form_->setCover("C:\\folder.jpg");
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(form_->BG.Visible());
  EXPECT_EQ(form_->BG.Picture().Graphic(), nullptr);
  EXPECT_EQ(form_->Width(), 1040);
  EXPECT_EQ(form_->Height(), 585);
}

// The picture's errors name the cover as the logic does, by its Windows path, as the platform's own would.
TEST_F(CoverTest, ErrorsNameTheWindowsPath) {
  std::filesystem::create_directory(root_ + "/tmp");
  Put("tmp/install.jpg", {'n', 'o', 't', ' ', 'j', 'p', 'g'});
  const std::string cover = "C:\\tmp\\install.jpg";
  try {
    form_->setCover(cover);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("C:\\tmp\\install.jpg: not a JPEG picture", 0), 0u) << what;
    EXPECT_EQ(what.find(root_), std::string::npos) << what;
  }
}

TEST_F(CoverTest, UnreadablePictureRaisesAndKeepsTheCover) {
  fake_.SetScreenSize(1366, 768);
  form_->setCover(Put("good.jpg", FlatJpeg(640, 480)));
  const TGraphic* before = form_->BG.Picture().Graphic();
  form_->infoBox.Lines().Clear();

  // Not a JPEG at all: raised while loading, before any line.
  EXPECT_THROW(form_->setCover(Put("text.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'g'})), Error);
  EXPECT_TRUE(Log().empty());

  // A header that reads but pixels too many for the scaled bitmap: the lines and the window size already set
  // stay; the cover and the position do not change.
  form_->SetLeft(5);
  try {
    form_->setCover(Put("tall.jpg", FlatJpeg(1, 4000)));
    ADD_FAILURE() << "a 888 x 3552000 bitmap was made";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kUnsupported) << e.what();
  }
  EXPECT_EQ(Log(),
            (Lines{"JPG: [1x4000]", "FormBorder: [0x0]", "Reskalujemy okładkę do małego ekranu : [1366x768]",
                   "scaleWidth x scaleHeight : [888x3552000]", "Form: [888x3552000]", "FormClient: [0x0]"}));
  EXPECT_EQ(form_->Height(), 3552000);
  EXPECT_EQ(form_->Left(), 5);
  EXPECT_EQ(form_->BG.Picture().Graphic(), before);
  EXPECT_TRUE(form_->BG.Visible());
}

TEST_F(CoverTest, PicturesMadeForPrintAreShownInTheirColours) {
  // Red ink over the left half, nothing on the right: red and white on the screen, fitted and scaled alike.
  fake_.SetScreenSize(1366, 768);
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}}) {
    std::vector<uint8_t> ink(static_cast<size_t>(w) * h * 4, 0);
    for (size_t i = 0; i < ink.size(); i += 4) {
      if (static_cast<int>(i / 4 % w) < w / 2) ink[i + 1] = ink[i + 2] = 255;
    }
    form_->setCover(
        Put("install.jpg", test_support::EncodeCmykJpeg(w, h, ink, test_support::CmykLayout::kYcckAdobe)));
    const Raster shown = Shown().ToRaster();
    const auto rgb = [&](int x, int y) {
      const uint8_t* p = &shown.rgba[(static_cast<size_t>(y) * shown.width + x) * 4];
      return std::vector<int>{p[0], p[1], p[2]};
    };
    const auto near = [](std::vector<int> got, std::vector<int> want) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(got[c] - want[c]) > 6) return false;
      }
      return true;
    };
    EXPECT_TRUE(near(rgb(shown.width / 4, shown.height / 2), {255, 0, 0})) << w;
    EXPECT_TRUE(near(rgb(shown.width * 3 / 4, shown.height / 2), {255, 255, 255})) << w;
  }
}

TEST_F(CoverTest, PictureTheDecoderRefusesRaisesInsideTheCallAndKeepsTheCover) {
  fake_.SetScreenSize(1366, 768);
  form_->setCover(Put("good.jpg", FlatJpeg(640, 480)));
  const TGraphic* before = form_->BG.Picture().Graphic();
  const std::vector<uint8_t> progressive =
      test_support::EncodeRgbJpeg(Raster{600, 400, std::vector<uint8_t>(600 * 400 * 4, 200)}, true);
  const std::vector<uint8_t> broken = test_support::BreakScan(progressive, 5);

  // Fitted: the header reads and the window takes its size; the later scan fails before BG takes the picture.
  form_->infoBox.Lines().Clear();
  form_->SetLeft(5);
  EXPECT_THROW(form_->setCover(Put("install.jpg", broken)), Error);
  EXPECT_EQ(Log(),
            (Lines{"JPG: [600x400]", "FormBorder: [0x0]", "Nowy Form: [600x400]", "Pic  [600 x 400]"}));
  EXPECT_EQ(form_->BG.Picture().Graphic(), before);
  EXPECT_EQ(form_->Left(), 5) << "not centred";

  // Through the dispatcher, as a handler meets it: one message box, and the program goes on.
  fake_.ClearRecords();
  Application->Dispatch([&] { form_->setCover("C:\\install.jpg"); });
  ASSERT_EQ(fake_.MessageBoxes().size(), 1u);
  EXPECT_NE(fake_.MessageBoxes()[0].text.find("cannot decode JPEG picture"), std::string::npos)
      << fake_.MessageBoxes()[0].text;

  // Scaled: the full decode comes first, right after the scaling line.
  form_->infoBox.Lines().Clear();
  const std::vector<uint8_t> big =
      test_support::EncodeRgbJpeg(Raster{1400, 300, std::vector<uint8_t>(1400 * 300 * 4, 200)}, true);
  EXPECT_THROW(form_->setCover(Put("install.jpg", test_support::BreakScan(big, 5))), Error);
  EXPECT_EQ(Log(), (Lines{"JPG: [1400x300]", "FormBorder: [0x0]",
                          "Reskalujemy okładkę do małego ekranu : [1366x768]"}));
  EXPECT_EQ(form_->BG.Picture().Graphic(), before);
}

}  // namespace
}  // namespace quillark
