#include "platform/fltk/fltk_folder_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/drive_sandbox.h"

namespace quillark::fltk {
namespace {

using test_support::DriveSandbox;
using Names = std::vector<std::string>;

// Drives C: and D: in a sandbox; the current directory is C:\Pobrane.
class FolderPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"c/Velbrook/CAD Demo/dodatki", "c/Velbrook/cad 2", "c/Velbrook/.ukryty",
                               "c/Velbrook/Archiwum", "c/Velbrook/z\\ukośnikiem", "d/Dane"}) {
      std::filesystem::create_directories(drives_.Host(folder));
    }
    std::ofstream(drives_.Host("c/Velbrook/plik.txt")) << "x";
    std::filesystem::create_directory_symlink(drives_.Host("d/Dane"), drives_.Host("c/Velbrook/Łącze"));
  }

  DriveSandbox drives_{"folder-place", {{'C', "c"}, {'D', "d"}}, "c/Pobrane"};
};

TEST_F(FolderPlaceTest, OpensInTheCleanFormOfAnExistingFolderElseInTheCurrentDirectory) {
  struct Case {
    const char* asked;
    const char* opened;
  };
  const Case cases[] = {
      {"C:\\Velbrook\\CAD Demo\\", "C:\\Velbrook\\CAD Demo\\"},
      {"C:\\Velbrook\\CAD Demo", "C:\\Velbrook\\CAD Demo\\"},
      {"c:\\VELBROOK\\cad demo\\", "C:\\Velbrook\\CAD Demo\\"},  // spelt as on disk
      {"C:\\Velbrook\\..\\Velbrook\\.\\CAD Demo\\dodatki\\..\\", "C:\\Velbrook\\CAD Demo\\"},
      {"C:\\..\\..\\Velbrook\\", "C:\\Velbrook\\"},  // ".." stops at the drive's root
      {"C:/Velbrook/", "C:\\Velbrook\\"},
      {"..\\Velbrook", "C:\\Velbrook\\"},  // relative to the current directory
      {"C:\\", "C:\\"},
      {"D:\\", "D:\\"},
      {"C:\\Velbrook\\.ukryty\\", "C:\\Velbrook\\.ukryty\\"},  // hidden, but asked for
      // No such folder: the current directory.
      {"", "C:\\Pobrane\\"},
      {"C:\\nie ma\\", "C:\\Pobrane\\"},
      {"C:\\Velbrook\\plik.txt", "C:\\Pobrane\\"},
      {"Q:\\", "C:\\Pobrane\\"},
      {"\\\\serwer\\udział\\", "C:\\Pobrane\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    FolderPlace place = FolderPlace::Open(c.asked);
    EXPECT_FALSE(place.AtDrives());
    EXPECT_EQ(place.Path(), c.opened);
  }
}

TEST(FolderPlaceOffDrivesTest, OpensAtTheDrivesWhenNeitherFolderNorCurrentDirectoryLieOnOne) {
  DriveSandbox drives("folder-place-off", {{'C', "c"}}, "poza");
  FolderPlace place = FolderPlace::Open("Q:\\x\\");
  EXPECT_TRUE(place.AtDrives());
  EXPECT_EQ(place.Path(), "");
  EXPECT_EQ(place.Entries(), (Names{"C:"}));
}

TEST_F(FolderPlaceTest, ListsSubFoldersByNameWithoutHiddenOnesOrFilesAndTheDrivesAtTheTop) {
  FolderPlace place = FolderPlace::Open("C:\\Velbrook\\");
  // Case does not order; a linked folder counts; ".ukryty" is hidden, "plik.txt" a file, and a name with "\"
  // in it cannot be written in a Windows path.
  EXPECT_EQ(place.Entries(), (Names{"Archiwum", "cad 2", "CAD Demo", "Łącze"}));
  EXPECT_EQ(FolderPlace::Open("C:\\Velbrook\\CAD Demo\\dodatki\\").Entries(), Names{});
  EXPECT_EQ(FolderPlace().Entries(), (Names{"C:", "D:"}));
}

TEST_F(FolderPlaceTest, MovesThroughFoldersAndDrivesAndNeverAboveThem) {
  FolderPlace place = FolderPlace::Open("C:\\Velbrook\\");
  ASSERT_TRUE(place.Enter("cad demo"));  // found without regard to case, kept as spelt on disk
  EXPECT_EQ(place.Path(), "C:\\Velbrook\\CAD Demo\\");
  ASSERT_TRUE(place.Enter("dodatki"));
  EXPECT_EQ(place.Path(), "C:\\Velbrook\\CAD Demo\\dodatki\\");

  // Nothing that is no sub-folder here moves the place, and no "." or ".." ever gets into it.
  for (const char* name : {"..", ".", "", "nie ma", "CAD Demo", "..\\..", "a\\b", "C:"}) {
    SCOPED_TRACE(name);
    FolderPlace before = place;
    EXPECT_FALSE(place.Enter(name));
    EXPECT_EQ(place, before);
  }

  for (const char* parent : {"C:\\Velbrook\\CAD Demo\\", "C:\\Velbrook\\", "C:\\", ""}) {
    ASSERT_TRUE(place.Up());
    EXPECT_EQ(place.Path(), parent);
  }
  EXPECT_TRUE(place.AtDrives());
  EXPECT_FALSE(place.Up());
  EXPECT_TRUE(place.AtDrives());

  // At the drives only a drive of the table opens, at its root.
  for (const char* name : {"E:", "Dane", "D", "..", "C:\\"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(place.Enter(name));
    EXPECT_TRUE(place.AtDrives());
  }
  ASSERT_TRUE(place.Enter("d:"));
  EXPECT_EQ(place.Path(), "D:\\");
  EXPECT_EQ(place.Entries(), Names{"Dane"});
}

TEST(FolderPlaceMissingDriveTest, ADriveWhoseFolderIsGoneDoesNotOpen) {
  DriveSandbox drives("folder-place-gone", {{'C', "c"}, {'E', "e"}}, "c");
  std::filesystem::remove(drives.Host("e"));
  FolderPlace place;
  EXPECT_EQ(place.Entries(), (Names{"C:", "E:"}));
  EXPECT_FALSE(place.Enter("E:"));
  EXPECT_TRUE(place.AtDrives());
}

}  // namespace
}  // namespace quillark::fltk
