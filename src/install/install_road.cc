// The install road, run by a click on Install's hover picture: the models phase (models into the host's
// "dodatki" folder, the package folder's add-on database rebuilt from the package's and the previous one),
// the materials phase, then the finish. Each phase runs only when its archive lies in the work folder.
//
// During the models phase a package folder holds up to three databases: dodatki.mdb (the installed one, and
// the name under which the new one is built), dodatki_old.mdb (the previous one, moved aside) and
// dodatki_new.mdb (the package's, moved aside). The installed database must survive every failure: a failed
// phase puts the previous one back.
//
// Each phase's closing steps run after its block also when an exception leaves it; the exception then goes on
// to the application's dispatcher, which shows it, and the rest of the road does not run.
#include "common/checkpoint.h"
#include "platform/sys/sysutils.h"
#include "platform/sys/windows.h"
#include "window/main.h"

namespace quillark {

namespace {

constexpr const char* kMaterialsFolder = "Pracownia Cad Fenwright";

// The models phase. `res` is the road's outcome flag; the phase sets it.
class ModelsPhase {
 public:
  ModelsPhase(TForm1& form, bool& res)
      : f_(form),
        res_(res),
        destinationDir_(Trim(form.Edit1.Text()) + "dodatki" + "\\"),
        packageDir_(destinationDir_ + packageName + "\\"),
        installed_(packageDir_ + "dodatki.mdb"),
        old_(packageDir_ + "dodatki_old.mdb"),
        new_(packageDir_ + "dodatki_new.mdb") {}

  void Run() {
    try {
      Block();
    } catch (...) {
      Closing();
      throw;
    }
    Closing();
  }

 private:
  void Block() {
    f_.bnCloseSetDisable();
    f_.info(2, "Trwa instalowanie modeli z pakietu...");
    f_.info(2, "MDB: " + installed_);
    if (FileExists(installed_)) {
      f_.info(2, "zmieniamy " + installed_ + " na dodatki_old.mdb");
      if (MoveFileW(installed_, old_)) {
        moved_aside_ = true;
        Checkpoint(kCheckpointMovedAside);
      } else {
        f_.info(1, "Błąd zmiany nazwy pliku dodatki.mdb na dodatki_old.mdb");
      }
    }
    f_.info(2, "Zaczynamy rozpakowywanie pliku ZIP do: " + destinationDir_);
    res_ = f_.ExtractFilesFromZip(f_.tmpDir + fileModelsZip, destinationDir_);
    if (res_) {
      f_.info(2, "Zaczynamy obsługę bazy dodatki.mdb");
      res_ = false;
      // dodatki_new.mdb only ever holds a copy of a package database. One left by a run that was cut off
      // would make the move below fail, and the merge would then build on the raw package database just
      // extracted, its "DELETE" rows included.
      if (FileExists(new_)) {
        f_.info(2, "Kasujemy pozostawiony plik dodatki_new.mdb");
        DeleteFile(new_);
      }
      MoveFileW(installed_, new_);
      Checkpoint(kCheckpointPackageAside);
      res_ = f_.CopyMdb(new_, old_, installed_);
      Checkpoint(kCheckpointMerged);
    }
    if (FileExists(new_)) DeleteFile(new_);
    if (res_) {
      f_.info(2, "Poprawnie zakończono instalację modeli.");
    } else {
      f_.info(1, "Wystąpił błąd instalacji modeli. Spróbuj ponownie.");
      if (FileExists(old_)) PutBack();
    }
    put_back_settled_ = true;
  }

  // The previous database back under its own name; whatever stands there was written by this run.
  void PutBack() {
    if (FileExists(installed_)) {
      f_.info(2, "Kasujemy uszkodzony plik dodatki.mdb");
      DeleteFile(installed_);
    }
    MoveFileW(old_, installed_);
    f_.info(2, "Zmiana nazwy pliku z dodatki_old.mdb na dodatki.mdb");
  }

  void Closing() {
    f_.info(2, "FINALLY kończymy instalację modeli.");
    if (res_) {
      f_.SetFinish();
    } else {
      f_.gauge.Hide();
    }
    // An exception between the move aside and the put-back would leave the host without its database: the
    // previous one would wait under dodatki_old.mdb for a next install that may never come. Only a database
    // this run moved aside is put back; one that was already there stays, as after a failed put-back.
    if (!res_ && moved_aside_ && !put_back_settled_ && FileExists(old_)) PutBack();
    if (res_ && FileExists(old_)) {
      // The merged database, and the folder's names after the moves, reach the disk before the previous
      // database goes, so that a power cut in between leaves one of the two. When they cannot be flushed,
      // the previous one stays and serves the next install as its previous database.
      if (FlushToDisk(installed_) && FlushToDisk(packageDir_)) {
        f_.info(2, "Kasujemy niepotrzebny plik dodatki_old.mdb");
        DeleteFile(old_);
      } else {
        f_.info(2, "Nie można zapisać na dysk pliku dodatki.mdb. Zostawiamy plik dodatki_old.mdb");
      }
    }
    if (FileExists(new_)) {
      f_.info(2, "Kasujemy niepotrzebny plik dodatki_new.mdb");
      DeleteFile(new_);
    }
    DeleteFile(f_.tmpDir + fileModelsZip);
    Checkpoint(kCheckpointModelsClosed);
  }

  TForm1& f_;
  bool& res_;
  const std::string destinationDir_;
  const std::string packageDir_;
  const std::string installed_;    // dodatki.mdb of the package folder
  const std::string old_;          // dodatki_old.mdb
  const std::string new_;          // dodatki_new.mdb
  bool moved_aside_ = false;       // this run moved the installed database to dodatki_old.mdb
  bool put_back_settled_ = false;  // the block reached its own put-back decision
};

void MaterialsPhase(TForm1& f, bool& res) {
  auto closing = [&] {
    f.info(2, "FINALLY kończymy instalację.");
    if (res) {
      f.SetFinish();
    } else {
      f.gauge.Hide();
    }
    DeleteFile(f.tmpDir + fileMaterialsZip);
  };
  try {
    f.bnCloseSetDisable();
    f.info(2, "Trwa instalowanie materiałów z pakietu...");
    const std::string destinationDir = Trim(f.Edit1.Text()) + "DB_MATERIALS" + "\\" + kMaterialsFolder + "\\";
    f.info(2, "Zaczynamy rozpakowywanie pliku ZIP do: " + destinationDir);
    res = f.ExtractFilesFromZip(f.tmpDir + fileMaterialsZip, destinationDir);
    if (res) {
      f.info(2, "Poprawnie zakończono instalację materiałów.");
    } else {
      f.info(1, "Wystąpił błąd instalacji materiałów z pakietu. Spróbuj ponownie.");
    }
  } catch (...) {
    closing();
    throw;
  }
  closing();
}

}  // namespace

void TForm1::ButtonInstallClick(TObject* /*Sender*/) {
  gauge.Show();
  gauge.SetProgress(0);
  bool res = false;
  StaticText1.Hide();
  Edit1.Hide();
  InfoLabel.SetCaption("");
  bnInstallSetActive();

  if (FileExists(tmpDir + fileModelsZip)) ModelsPhase(*this, res).Run();
  if (FileExists(tmpDir + fileMaterialsZip)) MaterialsPhase(*this, res);

  SetFinish();
  // A finish.jpg that is no picture raises here; the package copy and the pictures then stay.
  setCover(tmpDir + picFinish);
  DeleteFile(tmpDir + filePackageZip);
  bnCloseSetEnable();
  bnInstallSetDisable();
  bnInstallActive.Hide();
  bnInstallDisable.Hide();
  for (const std::string& name : {picCover, picInstall, picFinish}) {
    if (FileExists(tmpDir + name)) DeleteFile(tmpDir + name);
  }
  RemoveDir(tmpDir);
}

}  // namespace quillark
