// The installer's one window, TForm1: its components (built in main.cc as the form resource lays them out), its
// fields and its operations, which are spread over the source files of window/, addon_db/ and install/. Beside
// it stand the module-level values the operations share and the few plain routines.
#ifndef QUILLARK_WINDOW_MAIN_H_
#define QUILLARK_WINDOW_MAIN_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/ado.h"
#include "platform/vcl/application.h"
#include "platform/vcl/form.h"
#include "platform/vcl/gauge.h"
#include "platform/vcl/image.h"
#include "platform/vcl/std_controls.h"
#include "platform/vcl/timer.h"

namespace quillark {

class TForm1 : public TForm {
 public:
  // Builds the window and its components with their places, anchors, first state, stacking order and event
  // bindings. Timer1 starts counting here. FormCreate is bound to OnCreate and run by Application->CreateForm.
  TForm1();

  // --- components, in declaration order
  TEdit Edit1;                            // the destination field
  TStaticText StaticText1;                // its caption
  TMemo infoBox;                          // the log memo, shown in debug mode
  TLabel InfoLabel;                       // the red status line
  TImage BG;                              // the cover picture
  TActivityIndicator ActivityIndicator;
  TTimer Timer1;                          // one tick, about a second after creation
  TImage bnCloseDisable;
  TImage bnCloseActive;
  TImage bnCloseHover;
  TImage bnCloseNormal;
  TImage bnInstallActive;
  TImage bnInstallDisable;
  TImage bnInstallHover;
  TImage bnInstallNormal;
  TGauge gauge;
  // Held by pointer so that the merge can destroy them before the window goes.
  std::unique_ptr<TADOConnection> NWconnection;  // the package's database
  std::unique_ptr<TADOTable> NWTable;
  std::unique_ptr<TADOConnection> DNconnection;  // the database being built
  std::unique_ptr<TADOTable> DNTable;
  std::unique_ptr<TADOConnection> ODConnection;  // the previous database
  std::unique_ptr<TADOTable> ODTable;
  TImage MasterError;                     // the error picture

  // --- fields, in declaration order
  std::string strFolder;   // the folder last confirmed in the folder chooser
  std::string tmpDir;      // the work folder, ending in "\"
  std::string picCover;
  std::string picInstall;
  std::string picFinish;
  OleVariant mdbBase;      // the catalogue while MDBCreate runs

  // --- operations, in declaration order
  void CloseClick(TObject* Sender);
  void CheckInstallationEnabled();
  bool CheckDestination();
  void Edit1Click(TObject* Sender);
  void CheckEdit(TObject* Sender);
  void CenterForm();
  void setCover(const std::string& cover);
  void AfterShow();
  void FormCreate(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  bool ExtractFilesFromZip(const std::string& SourceFile, const std::string& DestinationDir);
  std::vector<std::string> GetSubFoldersListFromZip(const std::string& SourceFile);
  bool searchInstallationPath();
  bool searchPackages();
  void ButtonInstallClick(TObject* Sender);
  // The log: a line whose level is above log_level is dropped; any other is added to infoBox, and a level-1
  // line also becomes InfoLabel's caption.
  void info(int32_t lvl, const std::string& txt);
  void bnCloseEnter(TObject* Sender);
  void bnCloseLeave(TObject* Sender);
  void bnCloseSetEnable();
  void bnCloseSetDisable();
  void bnInstallEnter(TObject* Sender);
  void bnInstallLeave(TObject* Sender);
  void bnInstallSetDisable();
  void bnInstallSetEnable();
  void bnInstallSetHover();
  void bnInstallSetActive();
  void SetFinish();
  OleVariant createCol(const std::string& Name, int32_t Typ, int32_t Size);
  OleVariant createTableDodatki();
  OleVariant createTableProducent();
  bool MDBCreate(const std::string& Name);
  bool CopyMdb(const std::string& nw, const std::string& od, const std::string& dn);
};

// --- module-level values, in declaration order; zeroed at start, live for the whole run
extern TForm1* Form1;
extern bool pack;                     // the appended package lies in the work folder
extern bool destination;              // a host folder has been found or accepted
extern std::string sourceZip;
extern std::string filePackageZip;    // "packages.zip"
extern std::string fileModelsZip;     // "models.zip"
extern std::string fileMaterialsZip;  // "db_materials.zip"
extern std::string packageName;       // the package folder of models.zip; empty until found
extern int32_t log_level;             // 1, or 2 in debug mode; 0 before FormCreate

// --- plain routines
// 1-based position of the first `cSubStr` in `cString`, ASCII letters compared without case; 0 when none.
int32_t XPos(const std::string& cSubStr, const std::string& cString);
// True when no conflicting process runs.
bool CheckRunApp();
// Merge the package's and the previous info_producent / Dodatki rows into the destination; errors pass on.
void mergeInfoProducent();
void mergeDodatki();

}  // namespace quillark

#endif  // QUILLARK_WINDOW_MAIN_H_
