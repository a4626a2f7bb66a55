// The start-up sequence: a second after the window appears, the package appended to our own executable is
// copied into the work folder, unpacked there, and the package, host and readiness searches run.
//
// Layout of the executable (S bytes):
//   0 .. P-1        the program image (never read here)
//   P .. S-21       the package: a ZIP archive whose offsets count from P, then filler (EF BB BF)
//   S-20 .. S-1     the trailer: P as decimal text, right-aligned with blanks
// The trailer goes through a scratch file and the text reader, so that it is decoded as the package tool
// wrote it: UTF-8, a leading signature skipped.
#include <exception>
#include <memory>

#include "platform/sys/int64_helper.h"
#include "platform/sys/streams.h"
#include "platform/sys/sysutils.h"
#include "window/main.h"

namespace quillark {

namespace {

constexpr int64_t kTrailerSize = 20;
constexpr int64_t kCopyBlockSize = 1048576;  // 1 MiB

void DeleteIfExists(const std::string& path) {
  if (FileExists(path)) DeleteFile(path);
}

}  // namespace

void TForm1::Timer1Timer(TObject* /*Sender*/) {
  // Stopped first, so that the sequence runs once even when it fails.
  Timer1.SetEnabled(false);
  AfterShow();
}

void TForm1::AfterShow() {
  int64_t OffsetEXE = 0;
  const std::string exeName = Application->ExeName();
  info(2, "Plik EXE z archiwum: " + exeName);
  const std::string tmpName = tmpDir + "zip-offset.txt";
  filePackageZip = "packages.zip";
  fileModelsZip = "models.zip";
  fileMaterialsZip = "db_materials.zip";

  // The trailer. Errors other than an unreadable text pass on to the dispatcher, but the scratch file goes
  // in every case.
  std::unique_ptr<TFileStream> InStream;
  int64_t FileSize = 0;
  try {
    for (const std::string& name : {picCover, picInstall, picFinish}) {
      if (FileExists(tmpDir + name) && DeleteFile(tmpDir + name)) {
        info(2, "Usunięto stary plik okładki. [" + name + "]");
      }
    }
    InStream = std::make_unique<TFileStream>(exeName, fmOpenRead | fmShareDenyWrite);
    FileSize = InStream->Size();
    InStream->Seek(FileSize - kTrailerSize, soBeginning);
    {
      TFileStream Target(tmpName, fmCreate);
      Target.CopyFrom(*InStream, kTrailerSize, kCopyBlockSize);
    }
    try {
      TStreamReader SepFile(tmpName, TEncoding::UTF8(), false, 4096);
      const std::string lns = SepFile.ReadToEnd();
      OffsetEXE = TInt64Helper::Parse(lns);
      info(2, "Offset EXE: " + IntToStr(OffsetEXE));
    } catch (const std::exception&) {
      info(1, "Brak zawartego pakietu!");
    }
  } catch (...) {
    DeleteIfExists(tmpName);
    throw;
  }
  DeleteIfExists(tmpName);

  if (OffsetEXE > 0) {
    TFileStream Target(tmpDir + filePackageZip, fmCreate);
    // Everything between the offset and the trailer; an offset at or past the trailer leaves the copy empty.
    // The count cannot overflow: FileSize >= 20 once the trailer was read, and OffsetEXE > 0.
    const int64_t count = FileSize - OffsetEXE - kTrailerSize;
    if (count > 0) {
      InStream->Seek(OffsetEXE, soBeginning);
      Target.CopyFrom(*InStream, count, kCopyBlockSize);
    }
  }
  InStream.reset();

  // A copy left by an earlier run counts as well.
  if (FileExists(tmpDir + filePackageZip)) {
    info(2, "Znaleziono: `" + filePackageZip + "`");
    ExtractFilesFromZip(tmpDir + filePackageZip, tmpDir);
    SetTransparentColor(false);
    setCover(tmpDir + picInstall);
    if (searchPackages()) {
      if (searchInstallationPath()) CheckInstallationEnabled();
    }
  } else {
    SetTransparentColor(false);
    MasterError.Show();
    SetBorderStyle(bsSingle);
    info(1, "Brak danych pakietu ! [" + filePackageZip + "]");
  }
  ActivityIndicator.Hide();
  bnCloseSetEnable();
}

}  // namespace quillark
