#include <gtest/gtest.h>

#include <cstdlib>

#include "common/error.h"
#include "platform/vcl/timer.h"
#include "vcl_test_util.h"

namespace quillark {
namespace {

// A form that records what its construction could see, and a timer like the main window's.
class ProbeForm;
ProbeForm* probe = nullptr;
std::vector<std::string>* probe_events = nullptr;

class ProbeForm : public TForm {
 public:
  ProbeForm() : TForm("Probe") {
    probe_events->push_back(probe == this ? "constructed, reference set" : "constructed, reference not set");
    OnCreate = [](TObject*) { probe_events->push_back("OnCreate"); };
    timer.SetOnTimer([this](TObject*) {
      probe_events->push_back("tick");
      timer.SetEnabled(false);
      Close();
    });
  }
  TTimer timer{this, "Timer1"};
};

class ThrowingForm : public TForm {
 public:
  ThrowingForm() : TForm("Bad") { throw std::runtime_error("no resource"); }
};

using ApplicationTest = VclTest;

TEST_F(ApplicationTest, CreateFormSetsTheReferenceFirstRunsOnCreateLastAndRunEndsWhenTheMainFormCloses) {
  probe_events = &events_;
  Application->Initialize();
  Application->CreateForm(probe);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(Application->MainForm(), probe);
  EXPECT_EQ(events_, (std::vector<std::string>{"constructed, reference set", "OnCreate"}));

  Application->Run();
  EXPECT_EQ(events_.back(), "tick");
  EXPECT_TRUE(probe->Closed());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(backend_.ShownForms(), std::vector<TForm*>{probe});
  EXPECT_EQ(backend_.ClosedForms(), std::vector<TForm*>{probe});
  probe = nullptr;
}

TEST_F(ApplicationTest, AnErrorInOnCreateIsShownAndTheFormStays) {
  probe_events = &events_;
  Application->CreateForm(probe);
  probe->OnCreate = [](TObject*) { throw MakeError(ErrorKind::kIo, "C:\\tmp\\", "cannot create"); };
  probe->DoCreate();
  ASSERT_EQ(backend_.MessageBoxes().size(), 1u);
  EXPECT_EQ(backend_.MessageBoxes()[0].text, "C:\\tmp\\: cannot create");
  probe = nullptr;
}

TEST_F(ApplicationTest, AConstructorErrorResetsTheReference) {
  ThrowingForm* bad = reinterpret_cast<ThrowingForm*>(&events_);  // any non-null value
  EXPECT_THROW(Application->CreateForm(bad), std::runtime_error);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationTest, DispatchShowsEveryKindOfErrorAndReturns) {
  Application->SetTitle("Instalator pakietów CAD");
  Application->Dispatch([] { throw MakeError(ErrorKind::kNotFound, "models.zip", "no such file"); });
  Application->Dispatch([] { throw std::runtime_error("plain"); });
  Application->Dispatch([] { throw 42; });
  bool ran = false;
  Application->Dispatch([&] { ran = true; });
  EXPECT_TRUE(ran);
  ASSERT_EQ(backend_.MessageBoxes().size(), 3u);
  EXPECT_EQ(backend_.MessageBoxes()[0].title, "Instalator pakietów CAD");
  EXPECT_EQ(backend_.MessageBoxes()[0].text, "models.zip: no such file");
  EXPECT_EQ(backend_.MessageBoxes()[1].text, "plain");
  EXPECT_FALSE(backend_.MessageBoxes()[2].text.empty());
}

TEST_F(ApplicationTest, ExeNameCanBeSetForTestsAndGoesBackWhenCleared) {
  const std::string real = Application->ExeName();
  Application->SetExeNameForTesting("C:\\inst\\setup.exe");
  EXPECT_EQ(Application->ExeName(), "C:\\inst\\setup.exe");
  Application->SetExeNameForTesting("");
  EXPECT_EQ(Application->ExeName(), real);
}

TEST_F(ApplicationTest, ScreenSizeComesFromTheBackend) {
  backend_.SetScreenSize(1366, 768);
  EXPECT_EQ(Screen->Width(), 1366);
  EXPECT_EQ(Screen->Height(), 768);
}

// A process that exits with its forms alive (the display lost, exit() from a library) destroys the
// application object among the static objects, after the list of live forms and the silent backend that were
// made after it. Its forms' destructors must find both still there; a sanitizer build reports any read of
// freed memory.
TEST(ApplicationExitTest, FormsAliveAtExitAreDestroyedSafely) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetBackend(nullptr);
        probe_events = new std::vector<std::string>;
        Application->CreateForm(probe);  // its timer runs on the silent backend
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace quillark
